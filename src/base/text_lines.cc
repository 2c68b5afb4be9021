/*
 * Splits text byte by byte at CR, LF or CR LF; the SQL split first cuts the content at its first
 * NUL, and the join puts CR LF after each line.
 */
#include "base/text_lines.h"

std::vector<std::string> SplitAtLineBreaks(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.push_back(text.substr(start, i - start));
    // CR directly followed by LF is one break skipped as a pair; any other break byte is skipped
    // alone.
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> SplitSqlLines(const std::string& content) {
  return SplitAtLineBreaks(content.substr(0, content.find('\0')));
}

std::string JoinSqlLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}
