/*
 * Streams the result file's bytes into it, unchanged when there is no compressor or else through
 * one, whose output gathers in compressed_ and is handed on to the file after each Append() and at
 * Finish().
 */
#include "export/compressed_output.h"

#include "export/result_file.h"

CompressedOutput::CompressedOutput(Compression compression, int level, ResultFile* file)
    : file_(file),
      compressor_(compression == Compression::kNone ? nullptr
                                                    : MakeCompressor(compression, level)) {}

void CompressedOutput::Append(std::string_view bytes) {
  if (!compressor_) {
    file_->Append(bytes);
    return;
  }
  compressor_->Compress(bytes, &compressed_);
  HandOn();
}

void CompressedOutput::Finish() {
  if (!compressor_) return;
  compressor_->End(&compressed_);
  HandOn();
}

void CompressedOutput::HandOn() {
  // Skipped when the compressor gave nothing for this call.
  if (compressed_.empty()) return;
  file_->Append(compressed_);
  // Cleared, not given back: the room is used again by the next call.
  compressed_.clear();
}
