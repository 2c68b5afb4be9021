#include "export/result_file.h"

#include "base/console.h"
#include "base/errors.h"
#include "export/result_road.h"

namespace {

using platform::FileStatus;
using platform::FileStep;

// ". " and the run-time's text for the system's error; empty without one.
std::string Cause(const FileStatus& status) {
  return status.error == 0 ? "" : ". " + EInOutError::MessageFor(status.error);
}

// The error of a step after the commit: the work stands, the file is what
// is uncertain.
std::string AfterCommit(const FileStatus& status) {
  const std::string cause = EInOutError::MessageFor(status.error);
  switch (status.step) {
    case FileStep::kSyncDirectory:
      return "ersetzt, aber nicht sicher auf dem Datenträger (" + cause + ")";
    case FileStep::kWriteTarget: return "unvollständig geschrieben (" + cause + ")";
    default: return "nicht ersetzt, das frühere Ergebnis ist unverändert (" + cause + ")";
  }
}

}  // namespace

void ResultFile::CheckTarget(const std::string& path) {
  if (platform::NamesForeignStream(path)) {
    throw EFCreateError("Datei " + path + " kann nicht erstellt werden");
  }
}

void ResultFile::Begin(const std::string& path) {
  path_ = path;
  FileStatus status = file_.Create(path);
  if (!status.ok()) Raise(status);
}

void ResultFile::Append(std::string_view bytes) {
  if (write_failure_.ok()) write_failure_ = file_.Write(bytes.data(), bytes.size());
  if (!write_failure_.ok()) Raise(write_failure_);
}

void ResultFile::Finish(const std::string& path, const std::string& database) {
  if (!write_failure_.ok()) Raise(write_failure_);
  path_ = path;
  platform::TargetFacts facts;
  FileStatus status = file_.Examine(path, &facts);
  platform::Road road = platform::Road::kNone;
  if (status.ok()) road = ChooseRoad(facts, &status);
  // The run's own database, named another way than by its file, is refused
  // like any database file.
  if (status.ok() && platform::SameFile(path, database)) status = {FileStep::kCreate, 0};
  if (status.ok()) status = file_.Prepare(road, path);
  if (!status.ok()) Raise(status);
  finished_ = true;
}

void ResultFile::Publish() {
  if (!finished_) return;
  finished_ = false;
  // The target may be standard output itself: the lines before come first.
  FlushConsole();
  FileStatus status = file_.Publish();
  if (!status.ok()) {
    throw EWriteError("Die Arbeit ist übernommen; " + path_ + ": " + AfterCommit(status));
  }
}

void ResultFile::Raise(const FileStatus& status) const {
  switch (status.step) {
    case FileStep::kWrite:
    case FileStep::kMove:
    case FileStep::kSync: throw EWriteError("Stream-Write-Fehler" + Cause(status));
    default: throw EFCreateError("Datei " + path_ + " kann nicht erstellt werden" + Cause(status));
  }
}
