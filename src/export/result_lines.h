// Every fetched row's line of the result file, formed before the file is
// touched.
//
// FormResultLines() forms the lines of rows 0 to rows - 1 of a query whose
// rows are all fetched, each line followed by CR LF, and returns them in
// order as blocks of about 1 MiB, ready to be written one after the other.
// Each row's memory in the record cache is given back once its line is
// formed. A result without blob columns is formed by several threads, each
// taking one stretch of rows, when the machine has the cores and the result
// has the rows for it; blob content is read in the calling thread, row by row,
// since every client call belongs there.
//
// Errors: what forming a line raises (the database error of a blob read,
// std::bad_alloc), the first stretch's first; the lines formed so far are
// dropped.
#ifndef QELT_EXPORT_RESULT_LINES_H_
#define QELT_EXPORT_RESULT_LINES_H_

#include <cstddef>
#include <string>
#include <vector>

class Query;
class RowFormatter;

std::vector<std::string> FormResultLines(Query& query, size_t rows,
                                         const RowFormatter& formatter);

#endif  // QELT_EXPORT_RESULT_LINES_H_
