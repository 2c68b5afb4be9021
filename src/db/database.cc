/*
 * Wraps the client library's attach, detach, cancel and transaction calls; each method fills a
 * fresh status array, makes one library call and hands the status to CheckStatus(), which raises
 * on failure. Open() must come first: it fills handle_, which Transaction::Start() reads through
 * handle(). It publishes that handle in attached_ only once the attach has succeeded, so
 * CancelOperation() on another thread sees either zero or a working attachment.
 */
#include "db/database.h"

#include "db/client_library.h"
#include "db/ib_errors.h"
#include "platform/platform.h"

namespace {

constexpr short kDialectInfoBufferSize = 512;

// One database's entry for isc_start_multiple, as the library reads it.
struct TransactionEntry {
  isc_db_handle* database;
  int tpb_length;
  const char* tpb;
};

}  // namespace

void Database::Open(const std::string& database_name, const std::string& user_name,
                    const std::string& password, const ConnectionOptions& options) {
  const ClientCalls& c = ClientLibrary();
  if (database_name.empty()) throw EIBClientError("Database name is missing");
  name_ = database_name;
  std::string dpb = ConnectionParameterBlock(user_name, password, options);

  ISC_STATUS_ARRAY status;
  // The library installs signal handlers of its own on its first attach.
  platform::HoldStopSignals();
  c.attach_database(status, static_cast<short>(database_name.size()), database_name.data(),
                    &handle_, static_cast<short>(dpb.size()), dpb.data());
  // Restored before CheckStatus() so that a failed attach, which throws, still gives the stop
  // signals back their handling.
  platform::RestoreStopSignals();
  CheckStatus(status);
  // Set only after CheckStatus() has passed, so a failed attach leaves it 0 and CancelOperation()
  // does nothing.
  attached_ = handle_;

  const char items[] = {isc_info_db_sql_dialect};
  char answer[kDialectInfoBufferSize] = {};
  c.database_info(status, &handle_, sizeof items, items, sizeof answer, answer);
  CheckStatus(status);
  unsigned short database_dialect = 1;
  // The answer is the item code, a 2-byte length and the value; for example the bytes item, 2, 0,
  // 3, 0 give length 2 and dialect 3. Without the item the database counts as dialect 1.
  if (answer[0] == isc_info_db_sql_dialect) {
    auto length = static_cast<short>(c.vax_integer(answer + 1, 2));
    database_dialect = static_cast<unsigned short>(c.vax_integer(answer + 3, length));
  }
  // Only lowered: a dialect 1 database turns the connection's 3 into 1.
  if (database_dialect < dialect_) dialect_ = database_dialect;
}

void Database::Detach() {
  ISC_STATUS_ARRAY status;
  ClientLibrary().detach_database(status, &handle_);
  CheckStatus(status);
  // Zeroed only after CheckStatus(), so a failed detach throws first and leaves both handles as
  // they were.
  handle_ = 0;
  attached_ = 0;
}

void Database::CancelOperation() {
  // cancel_operation takes a handle pointer, which the atomic can't give, so the value is copied
  // out.
  isc_db_handle handle = attached_;
  // Attached means loaded: the library is never loaded from here.
  if (handle == 0) return;
  const ClientCalls& c = ClientLibrary();
  // A null entry means the loaded library lacks the call, and nothing is sent.
  if (!c.cancel_operation) return;
  ISC_STATUS_ARRAY status;
  c.cancel_operation(status, &handle, fb_cancel_raise);
}

void Transaction::Start(Database* database, const TransactionOptions& options) {
  std::string tpb = TransactionParameterBlock(options);
  // One entry for one database; it only points at tpb's bytes, which stay alive in this scope for
  // the whole call.
  TransactionEntry teb = {database->handle(), static_cast<int>(tpb.size()), tpb.data()};
  ISC_STATUS_ARRAY status;
  ClientLibrary().start_multiple(status, &handle_, 1, &teb);
  CheckStatus(status);
}

void Transaction::Commit() {
  ISC_STATUS_ARRAY status;
  ClientLibrary().commit_transaction(status, &handle_);
  CheckStatus(status);
}

void Transaction::Rollback() {
  ISC_STATUS_ARRAY status;
  ClientLibrary().rollback_transaction(status, &handle_);
  CheckStatus(status);
}
