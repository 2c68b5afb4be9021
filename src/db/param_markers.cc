#include "db/param_markers.h"

#include "base/ascii.h"
#include "base/text_lines.h"
#include "db/ib_errors.h"
#include "platform/platform.h"

namespace {

// Letters, digits, "_" and "$": the bytes of a marker's name and of a word.
bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

bool StartsDoubleByteCharacter(const std::string& text, size_t i) {
  return platform::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
}

[[noreturn]] void FailParse(const char* reason) {
  throw EIBClientError(std::string("SQL Parse Error:") + "\r\n\r\n" + reason);
}

// How far the text has shown itself to be an EXECUTE BLOCK: only blanks and
// comments so far, the word EXECUTE, then BLOCK (its parameter list and
// RETURNS follow), then the AS that opens its body. kOther: anything else.
enum class Head { kStart, kExecute, kBlockHeader, kBlockBody, kOther };

Head AfterWord(Head head, const std::string& word) {
  switch (head) {
    case Head::kStart:
      return EqualsIgnoringAsciiCase(word, "EXECUTE") ? Head::kExecute : Head::kOther;
    case Head::kExecute:
      return EqualsIgnoringAsciiCase(word, "BLOCK") ? Head::kBlockHeader : Head::kOther;
    case Head::kBlockHeader:
      return EqualsIgnoringAsciiCase(word, "AS") ? Head::kBlockBody : Head::kBlockHeader;
    default: return head;
  }
}

// Anything but a blank, a comment or a word ends the chance of EXECUTE BLOCK.
Head AfterOther(Head head) {
  return head == Head::kStart || head == Head::kExecute ? Head::kOther : head;
}

}  // namespace

MarkerScan ScanMarkers(const std::string& sql_text) {
  enum class State { kNormal, kQuoted, kComment, kMarker };
  const size_t size = sql_text.size();
  MarkerScan scan;
  std::string written;
  State state = State::kNormal;
  Head head = Head::kStart;
  char closing_quote = '\0';
  bool colon_marker = false;
  size_t comment_end = std::string::npos;  // the "/" that closed the last comment
  size_t i = 0;
  while (i < size) {
    const char c = sql_text[i];
    const bool last = i + 1 == size;
    switch (state) {
      case State::kNormal:
        if (c == '\'' || c == '"') {
          written += c;
          closing_quote = c;
          state = State::kQuoted;
          head = AfterOther(head);
        } else if (c == '/' && !last && sql_text[i + 1] == '*') {
          written += "/*";
          state = State::kComment;
          ++i;
        } else if ((c == ':' || c == '?') && head != Head::kBlockBody) {
          written += '?';
          colon_marker = c == ':';
          state = State::kMarker;
          head = AfterOther(head);
        } else if (IsNameByte(c)) {
          size_t end = i + 1;
          while (end < size && IsNameByte(sql_text[end])) ++end;
          const std::string word = sql_text.substr(i, end - i);
          written += word;
          head = AfterWord(head, word);
          i = end - 1;
        } else if (StartsDoubleByteCharacter(sql_text, i)) {
          // Its second byte may be a letter, which begins no word.
          written.append(sql_text, i, 2);
          head = AfterOther(head);
          ++i;
        } else {
          written += c;
          if (!IsBlank(c) && i != comment_end) head = AfterOther(head);
        }
        ++i;
        break;

      case State::kQuoted:
        if (last) FailParse("EOF in string detected");
        written += c;
        if (c == closing_quote) {
          if (sql_text[i + 1] == closing_quote) {
            written += c;
            ++i;
          } else {
            state = State::kNormal;
          }
        }
        ++i;
        break;

      case State::kComment:
        if (last) FailParse("EOF in comment detected");
        written += c;
        // Only the "*" is taken here; the "/" is read again in Normal.
        if (c == '*' && sql_text[i + 1] == '/') {
          state = State::kNormal;
          comment_end = i + 1;
        }
        ++i;
        break;

      case State::kMarker: {
        size_t end = i;
        std::string name;
        if (c == '"') {
          end = sql_text.find('"', i + 1);
          if (end == std::string::npos) FailParse("EOF in string detected");
          name = sql_text.substr(i + 1, end - i - 1);
          ++end;  // the closing quote
        } else if (IsNameByte(c)) {
          while (end < size && IsNameByte(sql_text[end])) ++end;
          name = sql_text.substr(i, end - i);
        } else {
          FailParse("Parameter name expected");
        }
        if (colon_marker) scan.parameters.push_back(name);
        scan.marker_names.push_back(std::move(name));
        // The byte after the name is taken as it stands: it opens no quoted
        // section, comment or marker.
        if (end < size) written += sql_text[end++];
        i = end;
        state = State::kNormal;
        break;
      }
    }
  }
  // The text ended right after an opening quote, "/*", or a marker.
  switch (state) {
    case State::kQuoted: FailParse("EOF in string detected");
    case State::kComment: FailParse("EOF in comment detected");
    case State::kMarker: FailParse("Parameter name expected");
    case State::kNormal: break;
  }
  scan.sent_text = JoinSqlLines(SplitAtLineBreaks(written));
  return scan;
}
