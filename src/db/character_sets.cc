#include "db/character_sets.h"

namespace {

// The ids of the sets as Firebird numbers them (RDB$CHARACTER_SETS).
constexpr int kUnicodeFss = 3;
constexpr int kUtf8 = 4;
constexpr int kSjis0208 = 5;
constexpr int kEucj0208 = 6;
constexpr int kKsc5601 = 44;
constexpr int kBig5 = 56;
constexpr int kGb2312 = 57;
constexpr int kGbk = 67;
constexpr int kCp943c = 68;
constexpr int kGb18030 = 69;

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The length of the character that begins at `data[0]`, `left` bytes being
// left; never more than `left`.
size_t CharacterLength(const unsigned char* data, size_t left, int id) {
  const unsigned char lead = data[0];
  size_t length = 1;
  switch (id) {
    case kUnicodeFss:
    case kUtf8:
      // The bytes that follow a lead byte are 10xxxxxx.
      while (length < left && (data[length] & 0xC0) == 0x80) ++length;
      return length;
    case kSjis0208:
    case kCp943c:
      // 0xA1 to 0xDF are the one-byte half-width katakana.
      length = InRange(lead, 0x81, 0x9F) || InRange(lead, 0xE0, 0xFC) ? 2 : 1;
      break;
    case kGb18030:
      if (InRange(lead, 0x81, 0xFE)) {
        length = left >= 4 && InRange(data[1], 0x30, 0x39) ? 4 : 2;
      }
      break;
    default:  // EUC-JP, KSC 5601, Big5, GB 2312, GBK: a byte from 0x81 on leads two
      length = InRange(lead, 0x81, 0xFE) ? 2 : 1;
      break;
  }
  return length < left ? length : left;
}

}  // namespace

int BytesPerCharacter(int id) {
  switch (id) {
    case kUtf8:
    case kGb18030: return 4;
    case kUnicodeFss: return 3;
    case kSjis0208:
    case kEucj0208:
    case kKsc5601:
    case kBig5:
    case kGb2312:
    case kGbk:
    case kCp943c: return 2;
    default: return 1;
  }
}

size_t CharactersPrefix(const char* data, size_t size, size_t characters, int id) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  size_t at = 0;
  for (size_t counted = 0; counted < characters && at < size; ++counted) {
    at += CharacterLength(bytes + at, size - at, id);
  }
  return at;
}
