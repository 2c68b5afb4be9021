// Letter case of ASCII letters, the same under every locale.
//
// Names (columns, INI sections and keys), the query test and the pattern
// letters of dates are compared by their ASCII letters only: the C library's
// toupper/tolower follow the process's locale, under which (Turkish) "i" does
// not fold to "I". Bytes outside A-Z and a-z never change. Nothing here fails.
#ifndef QELT_BASE_ASCII_H_
#define QELT_BASE_ASCII_H_

#include <cstddef>
#include <string>
#include <string_view>

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiUpperCase(std::string text);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// True when `text` holds `lower_word` (lower-case letters) at `pos`, letter
// case ignored; false when it runs past the end.
bool MatchesAsciiWordAt(std::string_view text, size_t pos, std::string_view lower_word);

#endif  // QELT_BASE_ASCII_H_
