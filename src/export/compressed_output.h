// The result file's bytes on their way into the file: as they are, or
// compressed while they stream.
//
//   CompressedOutput output(compression, level, &file);   after file.Begin()
//   output.Append(bytes) ...   the file's bytes in order
//   output.Finish();           the compressed stream's end; before file.Finish()
//
// Without compression every call passes the bytes on to ResultFile::Append()
// unchanged. With it they go through the format's compressor
// (compression.h), and the compressed bytes go on to ResultFile::Append() as
// the compressor gives them, so the file holds the whole stream once
// Finish() has returned and nothing is held back beyond the compressor's own
// window. The compressing runs in the thread that calls Append(): the
// result's line former calls it from a thread of its own, so it does not
// hold up the fetching.
//
// Threads: one at a time, Finish() after the last Append() has returned.
//
// Errors: what ResultFile::Append() raises (EWriteError for a full disk),
// and what the compressor raises (std::bad_alloc, EWriteError "Stream-Write-
// Fehler. {format}: ..."); a compression that fails is a write that fails.
// After a failure the output is of no further use.
#ifndef QELT_EXPORT_COMPRESSED_OUTPUT_H_
#define QELT_EXPORT_COMPRESSED_OUTPUT_H_

#include <memory>
#include <string>
#include <string_view>

#include "export/compression.h"

class ResultFile;

class CompressedOutput {
 public:
  // `level` counts only with a compression.
  CompressedOutput(Compression compression, int level, ResultFile* file);

  void Append(std::string_view bytes);
  void Finish();

 private:
  void HandOn();

  ResultFile* file_;
  std::unique_ptr<Compressor> compressor_;  // null without compression
  std::string compressed_;                  // what the compressor gave, not yet written
};

#endif  // QELT_EXPORT_COMPRESSED_OUTPUT_H_
