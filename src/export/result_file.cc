#include "export/result_file.h"

#include "base/console.h"
#include "base/errors.h"

void ResultFile::Begin(const std::string& path) { begun_ = file_.Create(path); }

void ResultFile::Append(std::string_view bytes) {
  if (!begun_ || write_failed_) return;
  if (!file_.Write(bytes.data(), bytes.size())) write_failed_ = true;
}

void ResultFile::Finish(const std::string& path, const std::string& database) {
  path_ = path;
  // Replacing the database file with its own rows would destroy it.
  if (!begun_ || platform::SameFile(path, database)) RaiseFor(platform::FileOutcome::kCantCreate);
  platform::FileOutcome outcome = file_.Finish(path);
  if (outcome == platform::FileOutcome::kDone && write_failed_) {
    outcome = platform::FileOutcome::kWriteFailed;
  }
  if (outcome != platform::FileOutcome::kDone) RaiseFor(outcome);
  finished_ = true;
}

void ResultFile::Publish() {
  if (!finished_) return;
  finished_ = false;
  // The target may be standard output itself: the lines before come first.
  FlushConsole();
  platform::FileOutcome outcome = file_.Publish();
  if (outcome != platform::FileOutcome::kDone) RaiseFor(outcome);
}

void ResultFile::RaiseFor(platform::FileOutcome outcome) const {
  if (outcome == platform::FileOutcome::kWriteFailed) throw EWriteError("Stream-Write-Fehler");
  throw EFCreateError("Datei " + path_ + " kann nicht erstellt werden");
}
