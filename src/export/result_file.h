// The result file of a run: the bytes of a query's lines streamed into a new
// file, which takes the target's place only once the run's work is committed.
//
// Order of calls:
//   ResultFile file;
//   file.Begin(path);               the new file starts beside `path`
//   file.Append(bytes) ...          from one thread at a time
//   file.Finish(path, database);    readied for `path`, the target at the end
//   ... the commit ...
//   file.Publish();                 the content takes the target's place
// A file that is never published leaves nothing behind, and the target
// stays as it was. Publish() does nothing when nothing was finished.
//
// Errors: Begin() and Append() raise nothing; a write that fails is kept
// and raised by Finish(). Finish() raises EFCreateError "Datei {path} kann
// nicht erstellt werden" when the target can't be created or replaced, or is
// the file `database` names (the run's own database), and EWriteError
// "Stream-Write-Fehler" when the content can't be written out. Publish()
// raises the same two when putting the content in place fails.
#ifndef QELT_EXPORT_RESULT_FILE_H_
#define QELT_EXPORT_RESULT_FILE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

class ResultFile {
 public:
  void Begin(const std::string& path);
  void Append(std::string_view bytes);
  void Finish(const std::string& path, const std::string& database);
  void Publish();

 private:
  [[noreturn]] void RaiseFor(platform::FileOutcome outcome) const;

  platform::ReplacementFile file_;
  bool begun_ = false;
  bool write_failed_ = false;
  bool finished_ = false;
  std::string path_;
};

#endif  // QELT_EXPORT_RESULT_FILE_H_
