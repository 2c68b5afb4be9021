#include "export/hex_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Appends the digits of `bytes` to *out, as the blob reader's taker does.
void AppendHex(const std::string& bytes, std::string* out) {
  const size_t start = out->size();
  out->resize(start + 2 * bytes.size());
  char* end = WriteHexBytes(bytes.data(), bytes.size(), &(*out)[start]);
  EXPECT_EQ(end, out->data() + out->size());
}

TEST(HexTextTest, EveryByteAsTwoLowercaseDigits) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  std::string out = "before";
  AppendHex(bytes, &out);
  ASSERT_EQ(out.size(), 6 + 512u);
  EXPECT_EQ(out.substr(0, 6 + 8), "before00010203");
  EXPECT_EQ(out.substr(6 + 2 * 0x5c, 4), "5c5d");
  EXPECT_EQ(out.substr(out.size() - 6), "fdfeff");
  // Read back, each pair is its byte.
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(std::stoi(out.substr(6 + 2 * byte, 2), nullptr, 16), byte);
  }
}

TEST(HexTextTest, PiecesJoinAndNothingIsNothing) {
  std::string out = kByteaHexPrefix;
  AppendHex("\\N", &out);
  AppendHex("", &out);
  AppendHex("\xff", &out);
  EXPECT_EQ(out, "\\x5c4eff");
}

// The bytes read into the last third of the room for their digits become
// the digits in place, whatever the bytes are.
TEST(HexTextTest, InPlaceFromTheLastThirdOfItsRoom) {
  std::string bytes;
  for (int byte = 255; byte >= 0; --byte) bytes += static_cast<char>(byte);
  std::string expected;
  AppendHex(bytes, &expected);
  std::string room(3 * bytes.size(), '?');
  room.replace(2 * bytes.size(), bytes.size(), bytes);
  char* end = WriteHexBytes(&room[2 * bytes.size()], bytes.size(), &room[0]);
  EXPECT_EQ(std::string(&room[0], end), expected);
}

}  // namespace
