// The parameter markers of a SQL text: a ":" or "?" followed by a name.
//
// The query runs ScanMarkers on its SQL text before it prepares the
// statement: the server gets the scan's sent text, and binding pairs the
// scan's parameters with its markers by position. One scan decides both, so
// whatever is no marker (a ":" inside a block comment, a quoted text, a
// quoted identifier or the body of an EXECUTE BLOCK) is no parameter either,
// and the parameters never outnumber the markers.
//
// ScanMarkers throws EIBClientError with "SQL Parse Error:", CR LF twice and
// the reason when the text can't be scanned; then nothing may be prepared.
#ifndef QELT_DB_PARAM_MARKERS_H_
#define QELT_DB_PARAM_MARKERS_H_

#include <string>
#include <vector>

struct MarkerScan {
  // The text with every marker replaced by "?", its line breaks (CR LF, lone
  // CR, lone LF) made CR LF and a CR LF after the last line.
  std::string sent_text;
  // The name of marker 0, 1, 2, ... in the order the markers stand.
  std::vector<std::string> marker_names;
  // The names of the ":" markers, in the same order: the parameters that
  // binding walks. A "?" marker is a marker but no parameter.
  std::vector<std::string> parameters;
};

// Scans `sql_text` in four states. Normal: ' or " opens a quoted text or
// quoted identifier closed by the same quote (doubled, it stays open), "/*"
// opens a comment closed by "*/", and ":" or "?" is a marker, written as "?".
// A marker's name is either a run of letters, digits, "_" and "$", or every
// byte up to the next double quote when it begins with one. The byte right
// after the name is written as it is, without being looked at: ":a:b" gives
// "?:b" with the one marker "a". There are no "--" comments.
//
// A text that begins with the words EXECUTE BLOCK (blanks and block comments
// before and between them) has a body: everything after the first word AS
// outside quotes and comments. A ":" or "?" in the body names a variable of
// the block and is written as it is; markers in the block's parameter list
// before the AS stay markers. Quotes and comments count in the body as
// everywhere.
//
// Fails with "EOF in string detected" when a quoted section is open at the
// last byte of the text or a quoted marker name has no closing quote; "EOF in
// comment detected" when a comment is open at the last byte; "Parameter name
// expected" when a marker has no name. A quoted section counts as open at the
// last byte even when that byte closes it ("'x'" fails); the CR LF that ends
// every SQL text keeps this from mattering.
MarkerScan ScanMarkers(const std::string& sql_text);

#endif  // QELT_DB_PARAM_MARKERS_H_
