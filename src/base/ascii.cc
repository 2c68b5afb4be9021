/*
 * Compares names byte by byte after folding each one with AsciiLower or AsciiUpper.
 */
#include "base/ascii.h"

std::string AsciiUpperCase(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool MatchesAsciiWordAt(std::string_view text, size_t pos, std::string_view lower_word) {
  // Written as a subtraction so pos plus the word's size can't overflow; a pos past the end
  // returns false first.
  if (pos > text.size() || text.size() - pos < lower_word.size()) return false;
  for (size_t i = 0; i < lower_word.size(); ++i) {
    if (AsciiLower(text[pos + i]) != lower_word[i]) return false;
  }
  return true;
}
