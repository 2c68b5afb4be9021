// Real Firebird databases for the end-to-end tests, made and read with the
// engine's own console tool in embedded mode (a local path, no server).
#ifndef QELT_TESTS_SUPPORT_FIREBIRD_H_
#define QELT_TESTS_SUPPORT_FIREBIRD_H_

#include <optional>
#include <string>

// Creates the database `path` with the given SQL dialect and default
// character set, and runs `script` (statements ending with ";") in it, then
// commits. Throws on failure. The tool's connection has the character set
// NONE, so the script's text is stored as its bytes are.
void CreateDatabase(const std::string& path, const std::string& script, int dialect = 3,
                    const std::string& character_set = "NONE");

// Runs `sql` in the database and returns what the tool printed. `path` may
// be a server's connection string; `password` is SYSDBA's.
std::string Isql(const std::string& path, const std::string& sql,
                 const std::string& password = "masterkey");

// The single value a one-row, one-column query gives, trimmed.
std::string QueryValue(const std::string& path, const std::string& sql,
                       const std::string& password = "masterkey");

// The SYSDBA password of the Firebird server on loopback that the test
// script starts (QELT_SERVER_PASSWORD); empty when there is none, and the
// tests that need the server skip.
std::string ServerPassword();

// CreateDatabase, and the file handed to the server's own user, so that the
// server can open it as "localhost:{path}".
void CreateServerDatabase(const std::string& path, const std::string& script);

// An SQL expression that gives these bytes in a Firebird statement:
// printable runs quoted, every other byte through ASCII_CHAR; NULL for none.
std::string FirebirdText(const std::optional<std::string>& value);

// The bytes as two lowercase hex digits each, to compare bytes in a message
// or to write them as a bytea literal.
std::string Hex(const std::string& bytes);

#endif  // QELT_TESTS_SUPPORT_FIREBIRD_H_
