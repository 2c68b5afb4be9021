// zstd through libzstd's streaming compression.
#include <zstd.h>
#include <zstd_errors.h>

#include <new>

#include "base/errors.h"
#include "export/compression.h"

namespace {

class ZstdCompressor : public Compressor {
 public:
  explicit ZstdCompressor(int level) : context_(ZSTD_createCCtx(), &ZSTD_freeCCtx) {
    if (context_ == nullptr) throw std::bad_alloc();
    Check(ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_compressionLevel, level));
    // zstd -d checks it, as it does for the zstd tool's own files.
    Check(ZSTD_CCtx_setParameter(context_.get(), ZSTD_c_checksumFlag, 1));
  }

  void Compress(std::string_view bytes, std::string* out) override {
    ZSTD_inBuffer input{bytes.data(), bytes.size(), 0};
    while (input.pos < input.size) Step(&input, ZSTD_e_continue, out);
  }

  void End(std::string* out) override {
    ZSTD_inBuffer input{nullptr, 0, 0};
    while (Step(&input, ZSTD_e_end, out) != 0) {
    }
  }

 private:
  // One call of ZSTD_compressStream2() into new room at the end of *out;
  // returns what it returns, for ZSTD_e_end the bytes still to be written.
  size_t Step(ZSTD_inBuffer* input, ZSTD_EndDirective directive, std::string* out) {
    const size_t start = out->size();
    const size_t room = ZSTD_CStreamOutSize();
    out->resize(start + room);
    ZSTD_outBuffer output{&(*out)[start], room, 0};
    const size_t result = ZSTD_compressStream2(context_.get(), &output, input, directive);
    out->resize(start + output.pos);
    Check(result);
    return result;
  }

  static void Check(size_t result) {
    if (!ZSTD_isError(result)) return;
    if (ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation) throw std::bad_alloc();
    throw EWriteError(std::string("Stream-Write-Fehler. zstd: ") + ZSTD_getErrorName(result));
  }

  std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)> context_;
};

}  // namespace

std::unique_ptr<Compressor> MakeZstdCompressor(int level) {
  return std::make_unique<ZstdCompressor>(level);
}

bool ZstdBuiltIn() { return true; }
