/*
 * Dispatches each format to the functions of its own file; kNone counts as built in and yields a
 * null compressor.
 */
#include "export/compression.h"

bool CompressionBuiltIn(Compression format) {
  switch (format) {
    case Compression::kGzip: return GzipBuiltIn();
    case Compression::kZstd: return ZstdBuiltIn();
    case Compression::kNone: break;
  }
  return true;
}

std::unique_ptr<Compressor> MakeCompressor(Compression format, int level) {
  switch (format) {
    case Compression::kGzip: return MakeGzipCompressor(level);
    case Compression::kZstd: return MakeZstdCompressor(level);
    case Compression::kNone: break;
  }
  // A null compressor for kNone is what makes CompressedOutput write its bytes unchanged.
  return nullptr;
}
