// The run's connection set-up and tear-down.
//
// RunConnection() gives the run's three objects, made on the first call
// without any client call; they live until the process ends, and nothing
// ties a commit, rollback or detach to their destruction. Another thread may
// ask the call in progress to stop through MainDatabase.CancelOperation().
//
// OpenDatabase() writes "> Init IBDatabase", loads the client library and
// attaches with the credentials and the settings' connection options (role,
// character set, connect timeout); writes "> Init Transaction" and starts the
// one transaction with the settings' transaction options; writes "> Init
// SQL-Engine". The query is bound to both.
//
// CloseDatabase() closes the query, releases the prepared statement, calls
// `before_commit`, commits the still-active transaction, calls
// `after_commit` and detaches. What `before_commit` raises ends the tear-down
// there: nothing is committed, rolled back or detached. A failed commit is
// followed by a rollback and the detach, and is then raised, so a run whose
// work was not committed never ends as a success; `after_commit` is not
// called then. A failure of `after_commit` is raised after the detach. While
// either failure is pending, a failed detach is not reported: the first
// failure is.
//
// Both raise the error of the failing step and catch nothing else.
#ifndef QELT_DB_CONNECTION_H_
#define QELT_DB_CONNECTION_H_

#include <functional>
#include <string>

#include "db/database.h"
#include "db/database_settings.h"
#include "db/query.h"

struct Connection {
  Database MainDatabase;
  Transaction MainTransaction;
  Query MainQuery{&MainDatabase, &MainTransaction};
};

Connection& RunConnection();

void OpenDatabase(Connection& connection, const std::string& database_path,
                  const std::string& user_name, const std::string& password,
                  const DatabaseSettings& settings);

void CloseDatabase(Connection& connection, const std::function<void()>& before_commit,
                   const std::function<void()>& after_commit);

#endif  // QELT_DB_CONNECTION_H_
