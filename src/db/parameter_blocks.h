// The parameter blocks qelt sends: the connection's and the transaction's.
//
// Without options, the connection's block holds the user name and the
// password, and the transaction's is read committed, record version, no
// wait: the blocks every run sent before the options existed.
//
// Connection block, in this order: version 1; the user name
// (isc_dpb_user_name) and the password (isc_dpb_password), each left out
// when it is empty, so that the client library takes ISC_USER and
// ISC_PASSWORD from the environment; then the options that are set: the role
// (isc_dpb_sql_role_name) and the character set (isc_dpb_lc_ctype).
//
// Transaction block: version 3; read committed and record version
// (isc_tpb_read_committed, isc_tpb_rec_version), or a snapshot
// (isc_tpb_concurrency); no wait (isc_tpb_nowait); read-only (isc_tpb_read)
// when asked for.
//
// Errors: each value has a one-byte length, so a value over 255 bytes raises
// EIBClientError "{what} is longer than 255 bytes" ("User name", "Password",
// "Role", "Charset") instead of sending a corrupted block.
#ifndef QELT_DB_PARAMETER_BLOCKS_H_
#define QELT_DB_PARAMETER_BLOCKS_H_

#include <optional>
#include <string>

// What a connection sends besides the user name and password; an empty
// value is not sent.
struct ConnectionOptions {
  std::string role;
  std::string charset;
  std::optional<int> connect_timeout_seconds;
};

struct TransactionOptions {
  bool snapshot = false;
  bool read_only = false;
};

std::string ConnectionParameterBlock(const std::string& user_name, const std::string& password,
                                     const ConnectionOptions& options);

// Without options the four bytes 3 15 17 7.
std::string TransactionParameterBlock(const TransactionOptions& options);

#endif  // QELT_DB_PARAMETER_BLOCKS_H_
