/*
 * Writes each byte as two lowercase hex digits, high nibble first, so 0x5c becomes "5c".
 */
#include "export/hex_text.h"

char* WriteHexBytes(const char* data, size_t size, char* at) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    *at++ = kDigits[byte >> 4];
    *at++ = kDigits[byte & 15];
  }
  return at;
}
