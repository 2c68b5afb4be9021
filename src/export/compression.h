// The compressed forms of the result file, gzip and zstd, behind one
// interface.
//
//   std::unique_ptr<Compressor> c = MakeCompressor(Compression::kZstd, 1);
//   c->Compress(bytes, &out) ...   appends what the stream has ready so far
//   c->End(&out);                  appends the rest, up to the stream's end
//
// Each format is there only when the build found its library (zlib, libzstd):
// the build picks gzip_compressor.cc or gzip_compressor_absent.cc, and
// zstd_compressor.cc or zstd_compressor_absent.cc. CompressionBuiltIn() tells
// which a build has, so that the settings can refuse the others before
// connecting; MakeCompressor() is asked only for those.
//
// A compressor belongs to one thread at a time. Its output is the format's
// standard stream, which gzip -d (zcat) and zstd -d read: one gzip member, or
// one zstd frame with its checksum.
//
// Errors: Compress() and End() raise std::bad_alloc when the library finds no
// memory, and EWriteError "Stream-Write-Fehler. {format}: {the library's
// text}" for any other failure of the library; the stream is of no use
// after either.
#ifndef QELT_EXPORT_COMPRESSION_H_
#define QELT_EXPORT_COMPRESSION_H_

#include <memory>
#include <string>
#include <string_view>

enum class Compression { kNone, kGzip, kZstd };

// The levels a format takes, from fast to small; the default is the fastest.
constexpr int kLowestCompressLevel = 1;
constexpr int kHighestGzipLevel = 9;
constexpr int kHighestZstdLevel = 19;

class Compressor {
 public:
  virtual ~Compressor() = default;
  virtual void Compress(std::string_view bytes, std::string* out) = 0;
  virtual void End(std::string* out) = 0;
};

// Whether this build has `format`; kNone it always has.
bool CompressionBuiltIn(Compression format);

// The compressor for `format` (built in, not kNone) at `level`.
std::unique_ptr<Compressor> MakeCompressor(Compression format, int level);

// The formats' own files; null, and false, in a build without the library.
std::unique_ptr<Compressor> MakeGzipCompressor(int level);
bool GzipBuiltIn();
std::unique_ptr<Compressor> MakeZstdCompressor(int level);
bool ZstdBuiltIn();

#endif  // QELT_EXPORT_COMPRESSION_H_
