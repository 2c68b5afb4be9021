// The run's query object: its SQL lines, preparing, opening a result set or
// executing a command, fetching every row into the record cache, stepping
// through the rows and closing.
//
// Order of calls in a run:
//   Close(); ClearSql(); optionally SetExactNumbers(); AddSqlLine() or
//     SetSqlLines();
//   optionally ServerReportsQuery() (prepares, and tells which of the two
//     next calls the statement is for);
//   Open() (prepares, binds the markers, opens the cursor and fetches row 1)
//     or Execute() (prepares, binds, executes without a cursor);
//   FetchAll() (every complete block of rows handed to a taker as it fills,
//     or all rows kept, those beyond a few MiB in a temporary file);
//     RowCount(); TakeBlock() for kept rows, oldest first;
//   Close() and ReleaseStatement() at the tear-down.
// The query never starts, commits or rolls back its transaction.
//
// Errors: EIBClientError for the query's own checks ("Empty SQL Statement",
// "Not permitted", "Unknown error", "use Open for a Select Statement",
// "XSQLDA index out of range", "SQL Parse Error: ..."; from Open(), before
// anything is executed, "Column {name} has the type {type}, which qelt can't
// write; ..." for a result column that has no text form), the database error
// for every failed client call, and EInOutError from fetching and TakeBlock()
// when kept rows can't be written to or read from their temporary file
// (RecordCache). Column names are never checked: they may repeat or be empty.
#ifndef QELT_DB_QUERY_H_
#define QELT_DB_QUERY_H_

#include <ibase.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/descriptor.h"
#include "db/fields.h"
#include "db/record_cache.h"

class Database;
class Transaction;

class Query {
 public:
  Query(Database* database, Transaction* transaction)
      : database_(database), transaction_(transaction) {}

  // Setting the lines closes the query and releases a prepared statement.
  // Preparing scans the text for its markers and parameters.
  void ClearSql();
  void AddSqlLine(std::string line);
  void SetSqlLines(std::vector<std::string> lines);
  // Every line followed by CR LF.
  std::string SqlText() const;

  // Exact numerics of any scale as scaled decimals, their stored integers
  // captured as they are; without it those with more than 4 decimals are
  // floats. Counts from the next prepare on: set it before the SQL.
  void SetExactNumbers(bool exact) { exact_numbers_ = exact; }

  // Prepares the statement unless it is prepared, and tells whether the
  // server reports it as a kind that delivers rows through a cursor (a
  // select, a select for update): those are for Open(), all others for
  // Execute(), which then go on from the prepared statement.
  bool ServerReportsQuery();

  // Takes the rows of one block: every row of it has been fetched.
  using BlockTaker = std::function<void(std::unique_ptr<RowBlock>)>;

  void Open();
  void Execute();
  // Fetches every remaining row. With a taker, each block of rows is handed
  // to it once it is full, and the last one after the last row, row 1's
  // block included; the cache keeps none of them. Without one, the rows stay
  // in the cache. Either way RowCount() counts them all.
  void FetchAll(const BlockTaker& taker = nullptr);
  void Close();
  // Closes the query and releases the prepared statement: the transaction
  // it works in is ending. An invalid statement handle is not an error.
  void ReleaseStatement();

  int RowCount() const { return open_ ? static_cast<int>(cache_.row_count()) : 0; }
  // True after Open(), also when it found no rows; false after Execute().
  bool IsOpen() const { return open_; }

  // The fields, in the order of every row's values.
  const std::vector<Field>& fields() const { return fields_; }
  // The oldest block of rows the cache keeps, which it gives up; null when
  // it keeps none.
  std::unique_ptr<RowBlock> TakeBlock() { return cache_.TakeBlock(); }

  Database* database() const { return database_; }
  Transaction* transaction() const { return transaction_; }

 private:
  void SqlChanged();
  void Prepare();
  void MakeColumnDefinitions();
  void CreateFields();
  void BindMarkers();
  bool HasCursor() const;
  void OpenCursor();
  void AskRecordsAffected();
  // The fetch of the next row, its failure put into `status`.
  RowFetch NextRowFetch(ISC_STATUS* status);
  // Fetches the first row into the cache, if there is one.
  void FetchFirstRow();
  // Whether a fetch that answered `answer`, not 0, delivered its row all the
  // same: false at the end of the rows; raises the fetch's failure.
  bool AnswerHasRow(ISC_STATUS answer, const ISC_STATUS* status, bool fetching_all);
  // Takes the row fetched into the cache and fetches and takes up to `most`
  // rows in all while there is room (RowCapture::CaptureRows()).
  ISC_STATUS CaptureRows(const RowFetch& fetch, size_t most);
  void FreeStatement(unsigned short option, ISC_STATUS* status);
  void CloseCursor(bool raise);

  Database* database_;
  Transaction* transaction_;

  std::vector<std::string> sql_;
  bool exact_numbers_ = false;

  isc_stmt_handle statement_ = 0;
  int kind_ = 0;
  std::vector<std::string> marker_names_;
  std::vector<std::string> parameters_;
  std::string sent_text_;
  Descriptor inputs_;
  Descriptor outputs_;
  std::vector<Field> column_definitions_;
  int refused_column_ = -1;  // the first output column with no text form

  bool open_ = false;
  bool cursor_open_ = false;
  bool cursor_at_end_ = false;
  std::vector<Field> fields_;
  // Planned when the query opens.
  RowCapture capture_;
  decltype(&::isc_dsql_fetch) fetch_ = nullptr;
  RecordCache cache_;
};

#endif  // QELT_DB_QUERY_H_
