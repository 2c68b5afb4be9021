// The parameter blocks qelt sends: the connection's (user name and password,
// and the connect timeout when one is set) and the transaction's (read
// committed, record version, no wait).
#ifndef QELT_DB_PARAMETER_BLOCKS_H_
#define QELT_DB_PARAMETER_BLOCKS_H_

#include <optional>
#include <string>

// The connection parameter block: version, user name, password, and with
// `connect_timeout_seconds` the item isc_dpb_connect_timeout (57) with a
// 4-byte little-endian value. Each text has a one-byte length, so a value
// over 255 bytes raises EIBClientError instead of sending a corrupted block.
std::string ConnectionParameterBlock(const std::string& user_name, const std::string& password,
                                     std::optional<int> connect_timeout_seconds = std::nullopt);

// The four bytes 3 15 17 7.
std::string TransactionParameterBlock();

#endif  // QELT_DB_PARAMETER_BLOCKS_H_
