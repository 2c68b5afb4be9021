// The export step: a query's rows streamed to the result file while they are
// fetched.
//
//   ResultExport step(query, settings, output, &file);
//   step.FetchRows();
//   ... "> Found SQL Result: {n} rows" ...
//   step.Write();
//   ... the commit, then file.Publish() ...
//
// The rows go to the output settings' result path, read with every other
// key when the run started: the new file grows beside it while the rows are
// fetched, compressed on the way when the settings ask for it, Write() shows
// it ("> Writing Result to: "{path}"") and finishes the file for it.
//
// A UTF-8 byte-order mark comes first when the output settings ask for one,
// then the line of the columns' names when they ask for a header; every line
// ends with their line end. FetchRows() fetches the remaining rows of the query, which is
// open with row 1 fetched (or found none; then Write() alone writes a file of
// no rows). The lines of a result without blob columns are formed and
// written while the rows are fetched; a result with blob columns is fetched
// whole first, and Write() forms its lines, reading each blob as its row's
// line is formed, so every client call stays in the calling thread and in
// its order.
//
// Errors: the first failure of forming a line (the database error of a blob
// read, std::bad_alloc) or of writing the lines (ResultFile::Append(), and
// the compression on the way, compressed_output.h) is raised as soon as the
// calling thread meets it: by FetchRows() while the rows of a result without
// blob columns are fetched, so the fetching stops there, or else by Write().
// Beside it FetchRows() raises what fetching raises (Query); Write() raises
// the console's errors first and ResultFile::Finish()'s errors last.
#ifndef QELT_EXPORT_RESULT_EXPORT_H_
#define QELT_EXPORT_RESULT_EXPORT_H_

#include <string>

#include "export/compressed_output.h"
#include "export/result_lines.h"
#include "export/row_text.h"

class Query;
class ResultFile;
struct FormatSettings;
struct OutputSettings;

class ResultExport {
 public:
  ResultExport(Query& query, const FormatSettings& settings, const OutputSettings& output,
               ResultFile* file);

  void FetchRows();
  void Write();

 private:
  LineFormer MakeFormer(const std::string& line_end);

  Query& query_;
  const std::string path_;
  ResultFile* file_;
  const bool reads_blobs_;
  CompressedOutput output_;
  RowFormatter formatter_;
  LineFormer former_;
};

#endif  // QELT_EXPORT_RESULT_EXPORT_H_
