#include "export/hex_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HexTextTest, EveryByteAsTwoLowercaseDigits) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  std::string out = "before";
  AppendHexBytes(bytes.data(), bytes.size(), &out);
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
  AppendHexBytes("\\N", 2, &out);
  AppendHexBytes("", 0, &out);
  AppendHexBytes("\xff", 1, &out);
  EXPECT_EQ(out, "\\x5c4eff");
}

}  // namespace
