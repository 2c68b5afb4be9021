// A build without libzstd: no zstd.
#include "export/compression.h"

std::unique_ptr<Compressor> MakeZstdCompressor(int) { return nullptr; }

bool ZstdBuiltIn() { return false; }
