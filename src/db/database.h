// The run's database connection and its transaction.
//
// Database: Open() attaches with the connection parameter block
// (parameter_blocks.h: the credentials and the connection options) and reads
// the database's SQL dialect; the connection's dialect is 3, lowered to the
// database's when that is lower; the signals that stop a run keep their
// start-up handling whatever the attach installs. Detach() ends the
// attachment. CancelOperation() may be called from any thread, also while
// Open() or another call is in progress: it asks the client call in progress
// on the attachment to stop with an error ("operation was cancelled"), or
// the next one when none is.
// Transaction: Start() starts the one transaction on a database with the
// transaction parameter block of its options; Commit() is a full commit;
// Rollback().
//
// Every failed client call raises the database error (client_library.h) and
// leaves the handle as the library left it; nothing is undone on the way out.
#ifndef QELT_DB_DATABASE_H_
#define QELT_DB_DATABASE_H_

#include <ibase.h>

#include <atomic>
#include <optional>
#include <string>

#include "db/parameter_blocks.h"

class Database {
 public:
  // EIBClientError "Database name is missing" for an empty name, without any
  // client call. `options` go into the connection parameter block.
  void Open(const std::string& database_name, const std::string& user_name,
            const std::string& password, const ConnectionOptions& options);
  void Detach();

  // Sends the cancel request (fb_cancel_operation, fb_cancel_raise), unless
  // there is nothing to ask: not attached, or a library without the call.
  // Its own failure is not raised: the call it meant goes on, or fails by
  // itself. Must not overlap Detach().
  void CancelOperation();

  // The name it was opened with: a local path, or a server's connection string.
  const std::string& name() const { return name_; }
  isc_db_handle* handle() { return &handle_; }
  unsigned short dialect() const { return dialect_; }

 private:
  std::string name_;
  isc_db_handle handle_ = 0;
  // The handle once the attach has returned it, for CancelOperation(): the
  // library writes handle_ itself while it attaches.
  std::atomic<isc_db_handle> attached_{0};
  unsigned short dialect_ = 3;
};

class Transaction {
 public:
  void Start(Database* database, const TransactionOptions& options);
  void Commit();
  void Rollback();

  bool active() const { return handle_ != 0; }
  // Forgets the handle: the transaction has ended whatever the server said.
  void MarkEnded() { handle_ = 0; }
  isc_tr_handle* handle() { return &handle_; }

 private:
  isc_tr_handle handle_ = 0;
};

#endif  // QELT_DB_DATABASE_H_
