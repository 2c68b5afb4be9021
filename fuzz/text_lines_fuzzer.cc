// The line splitter on arbitrary bytes, as a SQL file's content and as any
// other text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text_lines.h"
#include "fuzz_check.h"

namespace {

// The text with each CR and LF byte dropped, however they pair, which is what the lines joined
// without separators must equal.
std::string WithoutLineBreaks(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != '\r' && c != '\n') result += c;
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = InputText(data, size);
  const std::vector<std::string> lines = SplitAtLineBreaks(text);
  std::string joined;
  for (const std::string& line : lines) {
    Check(line.find_first_of("\r\n") == std::string::npos, "a line holds no break");
    joined += line;
  }
  Check(joined == WithoutLineBreaks(text), "every byte but the breaks is kept, in order");
  // A text of breaks alone is not empty, so it must still give at least one line, even if that
  // line is empty.
  Check(lines.empty() == text.empty(), "only empty text gives no lines");
  Check(SplitAtLineBreaks(JoinSqlLines(lines)) == lines, "joined lines split back alike");

  // Without a NUL, find gives npos and substr keeps the whole text, so both splits must then agree
  // on all of it.
  const std::string content = text.substr(0, text.find('\0'));
  Check(SplitSqlLines(text) == SplitAtLineBreaks(content), "a NUL byte ends a file");
  return 0;
}
