// A build without zlib: no gzip.
#include "export/compression.h"

std::unique_ptr<Compressor> MakeGzipCompressor(int) { return nullptr; }

bool GzipBuiltIn() { return false; }
