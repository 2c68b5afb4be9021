#include "db/connection.h"

#include <exception>

#include "base/console.h"
#include "base/errors.h"
#include "db/client_library.h"

Connection& RunConnection() {
  // Created once and never destroyed: the process's end is what ends them.
  static Connection* connection = new Connection;
  return *connection;
}

void OpenDatabase(Connection& connection, const std::string& database_path,
                  const std::string& user_name, const std::string& password,
                  const DatabaseSettings& settings) {
  ConsoleLine("> Init IBDatabase");
  ClientLibrary();
  connection.MainDatabase.Open(database_path, user_name, password, settings.connection);

  ConsoleLine("> Init Transaction");
  connection.MainTransaction.Start(&connection.MainDatabase, settings.transaction);

  ConsoleLine("> Init SQL-Engine");
}

void CloseDatabase(Connection& connection, const std::function<void()>& before_commit,
                   const std::function<void()>& after_commit) {
  connection.MainQuery.Close();

  std::exception_ptr failure;
  if (connection.MainTransaction.active()) {
    connection.MainQuery.ReleaseStatement();
    before_commit();
    try {
      connection.MainTransaction.Commit();
    } catch (const Error&) {
      failure = std::current_exception();
      try {
        connection.MainTransaction.Rollback();
      } catch (const Error&) {
        // The commit's failure is the one to report.
      }
    }
    connection.MainTransaction.MarkEnded();
  }
  if (!failure) {
    try {
      after_commit();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!failure) {
    connection.MainDatabase.Detach();
    return;
  }
  try {
    connection.MainDatabase.Detach();
  } catch (const Error&) {
    // The failure of the commit or of the result file is the one to report.
  }
  std::rethrow_exception(failure);
}
