// gzip through zlib's deflate.
#include <zlib.h>

#include <algorithm>
#include <new>

#include "base/errors.h"
#include "export/compression.h"

namespace {

// The room added to the output for each call of deflate().
constexpr size_t kOutputStep = size_t{256} << 10;
// deflate() counts its input in an unsigned int: a longer input goes in parts.
constexpr size_t kMaxInputPart = size_t{1} << 30;
// 15 bits of window, plus 16 for the gzip header and trailer instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

class GzipCompressor : public Compressor {
 public:
  explicit GzipCompressor(int level) {
    const int result = deflateInit2(&stream_, level, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                                    Z_DEFAULT_STRATEGY);
    if (result != Z_OK) Raise(result);
  }
  ~GzipCompressor() override { deflateEnd(&stream_); }
  GzipCompressor(const GzipCompressor&) = delete;
  GzipCompressor& operator=(const GzipCompressor&) = delete;

  void Compress(std::string_view bytes, std::string* out) override {
    while (!bytes.empty()) {
      const size_t part = std::min(bytes.size(), kMaxInputPart);
      Deflate(bytes.substr(0, part), Z_NO_FLUSH, out);
      bytes.remove_prefix(part);
    }
  }

  void End(std::string* out) override { Deflate({}, Z_FINISH, out); }

 private:
  // Runs deflate() on `bytes` until it has taken them all and, with
  // Z_FINISH, written the stream's end.
  void Deflate(std::string_view bytes, int flush, std::string* out) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream_.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
      const size_t start = out->size();
      out->resize(start + kOutputStep);
      stream_.next_out = reinterpret_cast<Bytef*>(&(*out)[start]);
      stream_.avail_out = static_cast<uInt>(kOutputStep);
      const int result = deflate(&stream_, flush);
      out->resize(out->size() - stream_.avail_out);
      if (result == Z_STREAM_END) return;
      // Z_BUF_ERROR only says that no progress was possible, which a full
      // output buffer explains; the loop gives it new room.
      if (result != Z_OK && result != Z_BUF_ERROR) Raise(result);
      if (flush != Z_FINISH && stream_.avail_in == 0 && stream_.avail_out != 0) return;
    }
  }

  [[noreturn]] void Raise(int result) const {
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    const char* text = stream_.msg != nullptr ? stream_.msg : zError(result);
    throw EWriteError(std::string("Stream-Write-Fehler. gzip: ") + text);
  }

  z_stream stream_{};
};

}  // namespace

std::unique_ptr<Compressor> MakeGzipCompressor(int level) {
  return std::make_unique<GzipCompressor>(level);
}

bool GzipBuiltIn() { return true; }
