/*
 * Builds the connection's and the transaction's parameter blocks as byte strings, each starting
 * with a version byte. Connection values go through AppendItem as tag, one-byte length, then the
 * value; the transaction block is a run of one-byte flags chosen by the options.
 */
#include "db/parameter_blocks.h"

#include <ibase.h>

#include <cstdint>

#include "db/ib_errors.h"

namespace {

constexpr size_t kMaxValueLength = 255;

// An empty value is left out.
void AppendItem(char item, const std::string& value, const char* what, std::string* block) {
  if (value.empty()) return;
  if (value.size() > kMaxValueLength) {
    throw EIBClientError(std::string(what) + " is longer than 255 bytes");
  }
  block->push_back(item);
  // The check above keeps the size within 1..255, so this single byte holds it exactly.
  block->push_back(static_cast<char>(value.size()));
  block->append(value);
}

}  // namespace

std::string ConnectionParameterBlock(const std::string& user_name, const std::string& password,
                                     const ConnectionOptions& options) {
  std::string block(1, isc_dpb_version1);
  AppendItem(isc_dpb_user_name, user_name, "User name", &block);
  AppendItem(isc_dpb_password, password, "Password", &block);
  AppendItem(isc_dpb_sql_role_name, options.role, "Role", &block);
  AppendItem(isc_dpb_lc_ctype, options.charset, "Charset", &block);
  if (options.connect_timeout_seconds) {
    std::string value;
    // The timeout goes as four bytes, least significant first: 30 seconds gives 30 0 0 0, sent
    // with length 4.
    for (int shift = 0; shift < 32; shift += 8) {
      value.push_back(static_cast<char>(
          (static_cast<uint32_t>(*options.connect_timeout_seconds) >> shift) & 0xff));
    }
    AppendItem(isc_dpb_connect_timeout, value, "Connect timeout", &block);
  }
  return block;
}

std::string TransactionParameterBlock(const TransactionOptions& options) {
  std::string block(1, isc_tpb_version3);
  if (options.snapshot) {
    block += isc_tpb_concurrency;
  } else {
    block += {isc_tpb_read_committed, isc_tpb_rec_version};
  }
  block += isc_tpb_nowait;
  if (options.read_only) block += isc_tpb_read;
  return block;
}
