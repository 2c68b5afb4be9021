#include "export/statement_run.h"

#include <string_view>

#include "base/ascii.h"
#include "base/console.h"
#include "base/errors.h"
#include "base/text_lines.h"
#include "db/query.h"
#include "export/output_settings.h"
#include "export/result_export.h"
#include "platform/platform.h"

namespace {

const std::string kRule(79, '-');

std::vector<std::string> LoadSqlFile(const std::string& name) {
  std::string content;
  if (platform::ReadWholeFile(name, &content) != 0) {
    throw EFOpenError("Datei " + name + " kann nicht geöffnet werden");
  }
  // An editor may save the file with a UTF-8 byte-order mark; it is no part
  // of the SQL.
  const std::string_view mark = kUtf8ByteOrderMark;
  if (content.compare(0, mark.size(), mark) == 0) content.erase(0, mark.size());
  return SplitSqlLines(content);
}

// The first six bytes of the text, blanks and control bytes trimmed from both
// ends and letters upper-cased, decide whether it is a query.
bool BeginsWithSelect(const std::string& text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && static_cast<unsigned char>(text[start]) <= 32) ++start;
  while (end > start && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return AsciiUpperCase(text.substr(start, std::min<size_t>(6, end - start))) == "SELECT";
}

// Fetches the remaining rows and exports them. Its failures end the run like
// every other error: a result that was not completely written must never be
// reported as a success. A command, or a query whose first fetch found no
// row, has nothing to fetch and leaves the result file alone, unless the
// output settings ask for a file of no rows.
void FetchAndExport(Query& query, const FormatSettings& settings, const OutputSettings& output,
                    ResultFile* result) {
  if (query.RowCount() <= 0) {
    // A loader must not take an earlier run's rows for this one's.
    if (output.write_empty_result && query.IsOpen()) {
      ResultExport(query, settings, output, result).Write();
    }
    return;
  }
  ResultExport step(query, settings, output, result);
  step.FetchRows();
  ConsoleLine("> Found SQL Result: " + std::to_string(query.RowCount()) + " rows");
  step.Write();
}

}  // namespace

void RunStatement(Query& query, const std::string& sql_source, const FormatSettings& settings,
                  const OutputSettings& output, ResultFile* result) {
  query.Close();
  query.ClearSql();
  query.SetExactNumbers(output.exact_numbers);

  if (platform::FindPlainFile(sql_source)) {
    ConsoleLine("> Loading SQL from File \"" + sql_source + "\"");
    query.SetSqlLines(LoadSqlFile(sql_source));
  } else {
    query.AddSqlLine(sql_source);
  }

  std::string text = query.SqlText();
  ConsoleLine("> Running SQL Command:");
  ConsoleLine(kRule);
  ConsoleLine(text);
  ConsoleLine(kRule);

  if (output.query_by_server ? query.ServerReportsQuery() : BeginsWithSelect(text)) {
    query.Open();
  } else {
    query.Execute();
  }

  FetchAndExport(query, settings, output, result);
  ConsoleLine("> Ready.");
}
