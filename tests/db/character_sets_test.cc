/*
 * Checks BytesPerCharacter, the width in bytes of a character set's widest character by set id,
 * and CharactersPrefix, the byte length of a value's first n characters. The data mimics CHAR
 * values as the server sends them: the characters, then blanks up to the characters times the
 * widest width.
 */
#include "db/character_sets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Character set ids, as both functions take them.
constexpr int kNone = 0;
constexpr int kOctets = 1;
constexpr int kUnicodeFss = 3;
constexpr int kUtf8 = 4;
constexpr int kSjis = 5;
constexpr int kEucj = 6;
constexpr int kWin1252 = 53;
constexpr int kBig5 = 56;
constexpr int kGbk = 67;
constexpr int kGb18030 = 69;

TEST(CharacterSetsTest, BytesPerCharacter) {
  struct Case {
    int id;
    int bytes;
  };
  const Case cases[] = {{kNone, 1},   {kOctets, 1}, {2, 1},    {kUnicodeFss, 3}, {kUtf8, 4},
                        {kSjis, 2},   {kEucj, 2},   {44, 2},   {kWin1252, 1},    {kBig5, 2},
                        {57, 2},      {kGbk, 2},    {68, 2},   {kGb18030, 4},    {21, 1},
                        {63, 1},      {127, 1},     {255, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(BytesPerCharacter(c.id), c.bytes);
  }
}

// The values as the server delivers them: the characters, then blanks up to
// the column's room.
TEST(CharacterSetsTest, APrefixTakesWholeCharacters) {
  struct Case {
    const char* name;
    int id;
    std::string data;
    size_t characters;
    std::string prefix;
  };
  // UTF8 CHAR(3) worked through: the room is 3 × 4 = 12 bytes, six of characters and six blanks,
  // and three characters take the first 6. For CHAR(10) the room is 40 bytes, and the ten
  // characters are abc and seven blanks.
  const Case cases[] = {
      {"UTF8 CHAR(3) of two-byte characters", kUtf8, "\xc3\xa4\xc3\xb6\xc3\xbc" + std::string(6, ' '),
       3, "\xc3\xa4\xc3\xb6\xc3\xbc"},
      {"UTF8 CHAR(10) of three letters", kUtf8, "abc" + std::string(37, ' '), 10,
       "abc" + std::string(7, ' ')},
      {"UTF8 three- and four-byte characters", kUtf8,
       "\xe2\x82\xac\xf0\x9f\x98\x80x" + std::string(5, ' '), 3, "\xe2\x82\xac\xf0\x9f\x98\x80x"},
      {"UTF8 blanks of the value itself", kUtf8, " a " + std::string(9, ' '), 3, " a "},
      {"UTF8 no characters", kUtf8, "    ", 0, ""},
      {"UNICODE_FSS", kUnicodeFss, "\xc3\xa4" + std::string(4, ' '), 2, "\xc3\xa4 "},
      {"SJIS two-byte and half-width katakana", kSjis, "\x82\xa0\xb1" "a" + std::string(4, ' '), 3,
       "\x82\xa0\xb1" "a"},
      {"EUC-JP", kEucj, "\xa4\xa2z" + std::string(3, ' '), 3, "\xa4\xa2z "},
      {"Big5 trail byte in the ASCII range", kBig5, "\xa4\x40" "a" + std::string(3, ' '), 2,
       "\xa4\x40" "a"},
      {"GB18030 four-byte character", kGb18030, "\x81\x30\x81\x30\xb0\xa1" + std::string(6, ' '),
       3, "\x81\x30\x81\x30\xb0\xa1 "},
      // A broken sequence at the end never takes bytes past the data.
      {"UTF8 cut sequence", kUtf8, "ab\xe2\x82", 5, "ab\xe2\x82"},
      {"GBK lead byte last", kGbk, "a\x81", 2, "a\x81"},
      {"GB18030 short four-byte form", kGb18030, "\x81\x30", 1, "\x81\x30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The returned length is used as a substr end, so each case checks both where the cut falls
    // and that it stays within the data.
    EXPECT_EQ(c.data.substr(0, CharactersPrefix(c.data.data(), c.data.size(), c.characters, c.id)),
              c.prefix);
  }
}

}  // namespace
