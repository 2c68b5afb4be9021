#include "db/query.h"

#include <algorithm>
#include <cstdint>

#include "base/errors.h"
#include "base/text_lines.h"
#include "db/client_library.h"
#include "db/database.h"
#include "db/ib_errors.h"
#include "db/param_markers.h"

namespace {

constexpr ISC_STATUS kNoMoreRows = 100;

constexpr short kStatementTypeAnswerSize = 8;
// The four counters of the records answer need a few dozen bytes; the size
// is the one this call has always been made with, so what a server sees
// stays the same.
constexpr short kRecordsAnswerSize = 1049;

// Statement kinds as the server reports them.
constexpr int kSelect = isc_info_sql_stmt_select;
constexpr int kExecProcedure = isc_info_sql_stmt_exec_procedure;
constexpr int kSelectForUpdate = isc_info_sql_stmt_select_for_upd;
constexpr int kLastKnownKind = isc_info_sql_stmt_set_generator;

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

bool IsBlankText(const std::string& text) {
  for (char c : text) {
    if (!IsBlankByte(c)) return false;
  }
  return true;
}

// Cursor names are 8 decimal digits from a generator that is never seeded,
// so every run names its cursor alike.
std::string NextCursorName() {
  static uint32_t seed = 0;
  std::string name(8, '0');
  for (char& digit : name) {
    seed = seed * 134775813u + 1u;
    digit = static_cast<char>('0' + (static_cast<uint64_t>(seed) * 10u >> 32));
  }
  return name;
}

// Describes the statement's inputs or outputs into `descriptor`, with room
// for `room` variables at first and for as many as the server reports when
// that is more.
void Describe(decltype(&::isc_dsql_describe) describe, isc_stmt_handle* statement, int room,
              Descriptor* descriptor) {
  ISC_STATUS_ARRAY status;
  descriptor->Resize(room);
  describe(status, statement, SQLDA_VERSION1, descriptor->get());
  CheckStatus(status);
  if (descriptor->get()->sqld > descriptor->get()->sqln) {
    descriptor->Resize(descriptor->get()->sqld);
    describe(status, statement, SQLDA_VERSION1, descriptor->get());
    CheckStatus(status);
  }
  descriptor->AllocateBuffers();
}

}  // namespace

// ---- SQL lines ----

void Query::ClearSql() {
  sql_.clear();
  SqlChanged();
}

void Query::AddSqlLine(std::string line) {
  sql_.push_back(std::move(line));
  SqlChanged();
}

void Query::SetSqlLines(std::vector<std::string> lines) {
  sql_ = std::move(lines);
  SqlChanged();
}

std::string Query::SqlText() const { return JoinSqlLines(sql_); }

void Query::SqlChanged() {
  Close();
  if (statement_ != 0) ReleaseStatement();
}

// ---- Preparing ----

void Query::FreeStatement(unsigned short option, ISC_STATUS* status) {
  ClientLibrary().dsql_free_statement(status, &statement_, option);
}

void Query::Prepare() {
  const ClientCalls& c = ClientLibrary();
  std::string text = SqlText();
  if (IsBlankText(text)) throw EIBClientError("Empty SQL Statement");
  MarkerScan scan = ScanMarkers(text);

  ISC_STATUS_ARRAY status;
  c.dsql_alloc_statement2(status, database_->handle(), &statement_);
  CheckStatus(status);
  try {
    c.dsql_prepare(status, transaction_->handle(), &statement_, 0, scan.sent_text.c_str(),
                   database_->dialect(), nullptr);
    CheckStatus(status);

    const char items[] = {isc_info_sql_stmt_type};
    char answer[kStatementTypeAnswerSize] = {};
    c.dsql_sql_info(status, &statement_, sizeof items, items, sizeof answer, answer);
    CheckStatus(status);
    if (answer[0] != isc_info_sql_stmt_type) throw EIBClientError("Unknown error");
    auto length = static_cast<short>(c.vax_integer(answer + 1, 2));
    kind_ = static_cast<int>(c.vax_integer(answer + 3, length));

    if (kind_ == isc_info_sql_stmt_get_segment || kind_ == isc_info_sql_stmt_put_segment ||
        kind_ == isc_info_sql_stmt_start_trans) {
      throw EIBClientError("Not permitted");
    }
    if (kind_ > 0 && kind_ <= kLastKnownKind) {
      if (!scan.marker_names.empty()) {
        Describe(c.dsql_describe_bind, &statement_, static_cast<int>(scan.marker_names.size()),
                 &inputs_);
      }
      if (kind_ == kSelect || kind_ == kExecProcedure || kind_ == kSelectForUpdate) {
        Describe(c.dsql_describe, &statement_, 1, &outputs_);
      }
    }
  } catch (...) {
    ISC_STATUS_ARRAY ignored;
    FreeStatement(DSQL_drop, ignored);
    statement_ = 0;
    inputs_.Clear();
    outputs_.Clear();
    throw;
  }
  marker_names_ = std::move(scan.marker_names);
  parameters_ = std::move(scan.parameters);
  sent_text_ = std::move(scan.sent_text);
  MakeColumnDefinitions();
}

void Query::MakeColumnDefinitions() {
  column_definitions_.clear();
  refused_column_ = -1;
  for (int i = 0; i < outputs_.count(); ++i) {
    Field field;
    const ColumnUse use = FieldForColumn(outputs_[i], i, exact_numbers_, &field);
    if (use == ColumnUse::kRefused && refused_column_ < 0) refused_column_ = i;
    // Names may repeat or be empty: the rows are written by position, and a
    // header gives each name as the server does.
    if (use == ColumnUse::kField) column_definitions_.push_back(std::move(field));
  }
}

void Query::CreateFields() {
  // A column without a text would leave the line a value short.
  if (refused_column_ >= 0) throw EIBClientError(RefusedColumnMessage(outputs_[refused_column_]));
  fields_ = column_definitions_;
}

// Every parameter (each ":" marker) sets the marker at its position to NULL,
// and every other nullable marker written with the same name. The server may
// still describe fewer inputs than the scan found markers, as for a ":" in a
// "--" comment, which the scan does not know.
void Query::BindMarkers() {
  for (size_t i = 0; i < parameters_.size(); ++i) {
    if (i >= marker_names_.size() || static_cast<int>(i) >= inputs_.count()) {
      throw EIBClientError("XSQLDA index out of range");
    }
    XSQLVAR& marker = inputs_[static_cast<int>(i)];
    marker.sqltype = static_cast<ISC_SHORT>(marker.sqltype | 1);
    *marker.sqlind = -1;
    for (size_t j = 0; j < marker_names_.size() && static_cast<int>(j) < inputs_.count(); ++j) {
      XSQLVAR& other = inputs_[static_cast<int>(j)];
      if (j != i && marker_names_[j] == marker_names_[i] && (other.sqltype & 1)) {
        *other.sqlind = -1;
      }
    }
  }
}

// ---- Opening and executing ----

bool Query::HasCursor() const { return kind_ == kSelect || kind_ == kSelectForUpdate; }

bool Query::ServerReportsQuery() {
  if (statement_ == 0) Prepare();
  return HasCursor();
}

void Query::Open() {
  if (statement_ == 0) Prepare();
  BindMarkers();
  CreateFields();
  if (HasCursor()) {
    OpenCursor();
  } else {
    ISC_STATUS_ARRAY status;
    ClientLibrary().dsql_execute(status, transaction_->handle(), &statement_, SQLDA_VERSION1,
                                 inputs_.get());
    CheckStatus(status);
  }
  AskRecordsAffected();
  capture_.Plan(&fields_, &outputs_, database_->dialect());
  fetch_ = ClientLibrary().dsql_fetch;
  cache_.Reset(fields_.size(), capture_.row_text());
  // From here the query is open, also when row 1 can't be fetched.
  open_ = true;
  if (cursor_open_) FetchFirstRow();
}

void Query::OpenCursor() {
  const ClientCalls& c = ClientLibrary();
  ISC_STATUS_ARRAY status;
  c.dsql_execute2(status, transaction_->handle(), &statement_, SQLDA_VERSION1, inputs_.get(),
                  nullptr);
  CheckStatus(status);
  std::string name = NextCursorName();
  c.dsql_set_cursor_name(status, &statement_, name.c_str(), 0);
  CheckStatus(status);
  cursor_open_ = true;
  cursor_at_end_ = false;
}

// Asked after every open, so that a statement the server can't account for
// fails the open; the run reports no count, so the answer is not read.
void Query::AskRecordsAffected() {
  ISC_STATUS_ARRAY status;
  const char items[] = {isc_info_sql_records};
  char answer[kRecordsAnswerSize];
  ClientLibrary().dsql_sql_info(status, &statement_, sizeof items, items, sizeof answer, answer);
  CheckStatus(status);
}

void Query::Execute() {
  const ClientCalls& c = ClientLibrary();
  if (sql_.empty()) throw EIBClientError("Empty SQL Statement");
  if (statement_ == 0) Prepare();
  if (!parameters_.empty()) BindMarkers();
  if (kind_ == kSelect) throw EIBClientError("use Open for a Select Statement");
  ISC_STATUS_ARRAY status;
  if (kind_ == kExecProcedure) {
    c.dsql_execute2(status, transaction_->handle(), &statement_, SQLDA_VERSION1, inputs_.get(),
                    outputs_.get());
    if (status[1] > 0 && !StatusHolds(status, isc_lock_conflict)) {
      // One more attempt, prepared afresh on the same handle; the second
      // execute's failure is the one reported.
      ISC_STATUS_ARRAY ignored;
      c.dsql_prepare(ignored, transaction_->handle(), &statement_, 0, sent_text_.c_str(),
                     database_->dialect(), nullptr);
      c.dsql_execute2(status, transaction_->handle(), &statement_, SQLDA_VERSION1, inputs_.get(),
                      outputs_.get());
    }
  } else {
    c.dsql_execute(status, transaction_->handle(), &statement_, SQLDA_VERSION1, inputs_.get());
  }
  CheckStatus(status);
}

// ---- Fetching ----

RowFetch Query::NextRowFetch(ISC_STATUS* status) {
  return {fetch_, status, &statement_, outputs_.get()};
}

void Query::FetchFirstRow() {
  ISC_STATUS_ARRAY status;
  const RowFetch fetch = NextRowFetch(status);
  const ISC_STATUS answer = fetch();
  // The status vector tells more only when the fetch did not deliver a row.
  if (answer != 0 && !AnswerHasRow(answer, status, false)) return;
  CaptureRows(fetch, 1);
}

bool Query::AnswerHasRow(ISC_STATUS answer, const ISC_STATUS* status, bool fetching_all) {
  if (answer == kNoMoreRows || (fetching_all && StatusHolds(status, isc_dsql_cursor_err))) {
    cursor_at_end_ = true;
    return false;
  }
  if (status[1] > 0) {
    // While fetching all, the server's cursor is closed before the failure
    // is raised; the close's own failure would only hide the fetch's.
    if (fetching_all) CloseCursor(false);
    RaiseDatabaseError(status);
  }
  return true;
}

ISC_STATUS Query::CaptureRows(const RowFetch& fetch, size_t most) {
  // The row count is a signed 32-bit number; a row beyond it can't be
  // counted, like one that finds no memory.
  const size_t counted = cache_.row_count();
  if (counted >= static_cast<size_t>(INT32_MAX)) throw EOutOfMemory();
  return capture_.CaptureRows(&cache_, fetch, std::min(most, INT32_MAX - counted));
}

void Query::FetchAll(const BlockTaker& taker) {
  if (cursor_open_ && !cursor_at_end_) {
    ISC_STATUS_ARRAY status;
    const RowFetch fetch = NextRowFetch(status);
    ISC_STATUS answer = fetch();
    while (answer == 0 || AnswerHasRow(answer, status, true)) {
      answer = CaptureRows(fetch, SIZE_MAX);
      if (taker && cache_.LastBlockFull()) taker(cache_.TakeBlock());
      // Stopped for room: the next row is still to be fetched.
      if (answer == 0) answer = fetch();
    }
  }
  if (!taker) return;
  while (std::unique_ptr<RowBlock> block = cache_.TakeBlock()) taker(std::move(block));
}

// ---- Closing ----

void Query::CloseCursor(bool raise) {
  if (!cursor_open_) return;
  cursor_open_ = false;
  cursor_at_end_ = false;
  ISC_STATUS_ARRAY status;
  FreeStatement(DSQL_close, status);
  if (raise && status[1] > 0 && !StatusHolds(status, isc_bad_stmt_handle) &&
      !StatusHolds(status, isc_dsql_cursor_close_err)) {
    RaiseDatabaseError(status);
  }
}

void Query::Close() {
  if (!open_) return;
  open_ = false;
  cache_.Reset(0, 0);
  capture_.Clear();
  fields_.clear();
  CloseCursor(true);
}

void Query::ReleaseStatement() {
  Close();
  if (statement_ == 0) return;
  ISC_STATUS_ARRAY status;
  FreeStatement(DSQL_drop, status);
  statement_ = 0;
  inputs_.Clear();
  outputs_.Clear();
  column_definitions_.clear();
  refused_column_ = -1;
  if (status[1] > 0 && !StatusHolds(status, isc_bad_stmt_handle)) RaiseDatabaseError(status);
}
