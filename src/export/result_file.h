// The result file of a run: the bytes of a query's lines streamed into a new
// file, which takes the target's place only once the run's work is committed.
//
// Order of calls:
//   ResultFile file;
//   file.Begin(path);               the new file starts beside `path`
//   file.Append(bytes) ...          from one thread at a time
//   file.Finish(path, database);    the road to `path` chosen and readied
//   ... the commit ...
//   file.Publish();                 the content takes the target's place
// A file that is never published leaves nothing behind, and the target
// stays as it was. Publish() does nothing when nothing was finished.
// Everything that can be decided about the target is decided by Finish(),
// before the commit; only what can't be undone is left for Publish().
//
// Errors, each carrying its cause (". " and the run-time's text for the
// system's error) where the system gave one:
// - Begin(): EFCreateError "Datei {path} kann nicht erstellt werden" when no
//   directory takes the new file.
// - Append(): EWriteError "Stream-Write-Fehler" when a write fails (a full
//   disk); it is raised at once, and again by every later call.
// - Finish(): EFCreateError "Datei {path} kann nicht erstellt werden" when
//   the target can't be written (see result_road.h; the run's own database
//   and any other database file included) or no room can be reserved in it;
//   EWriteError "Stream-Write-Fehler" when the content can't be moved beside
//   it or synced.
// - Publish(): the work is committed by then, so its error says so:
//   EWriteError "Die Arbeit ist übernommen; {path}: {what became of it}".
#ifndef QELT_EXPORT_RESULT_FILE_H_
#define QELT_EXPORT_RESULT_FILE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

class ResultFile {
 public:
  // Before connecting: raises EFCreateError "Datei {path} kann nicht
  // erstellt werden" when `path` names a descriptor the process was not
  // started with, which may later be a file the engine opened.
  static void CheckTarget(const std::string& path);

  void Begin(const std::string& path);
  void Append(std::string_view bytes);
  void Finish(const std::string& path, const std::string& database);
  void Publish();

 private:
  [[noreturn]] void Raise(const platform::FileStatus& status) const;

  platform::ReplacementFile file_;
  // The first failed write; every later call raises it again.
  platform::FileStatus write_failure_;
  bool finished_ = false;
  std::string path_;
};

#endif  // QELT_EXPORT_RESULT_FILE_H_
