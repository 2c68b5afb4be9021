// The statement run: SQL from a file or the argument, echoed, run as a query
// or a command, its rows fetched, counted and exported.
//
// RunStatement() is called once, between OpenDatabase() and CloseDatabase(),
// and returns after writing "> Ready.". If a file of exactly the name
// `sql_source` exists (see platform::FindPlainFile), its lines are the SQL,
// read to the file's end and without a UTF-8 byte-order mark before them;
// otherwise the text itself is. A text that begins with SELECT (after blanks,
// in any letter case) is opened, every other one executed; with the output
// settings' QueryBy=Server, the statement is prepared first and opened when
// the server reports it as a query. The rows of a query go to `result` (see
// ResultExport), which the caller publishes once the run's work is
// committed. A query without rows writes no result file unless the output
// settings ask for one.
//
// Every failure is raised to the caller, which reports it: EFOpenError
// "Datei {name} kann nicht geöffnet werden" for a file that can't be read,
// the query's errors for preparing, opening and executing, and the errors of
// fetching the rows and exporting them. None of them is caught here, so a
// run that did not write its whole result never ends as a success.
#ifndef QELT_EXPORT_STATEMENT_RUN_H_
#define QELT_EXPORT_STATEMENT_RUN_H_

#include <string>

class Query;
class ResultFile;
struct FormatSettings;
struct OutputSettings;

void RunStatement(Query& query, const std::string& sql_source, const FormatSettings& settings,
                  const OutputSettings& output, ResultFile* result);

#endif  // QELT_EXPORT_STATEMENT_RUN_H_
