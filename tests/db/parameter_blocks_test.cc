/*
 * Checks the byte strings built for attaching to a database and for starting a transaction.
 * ConnectionParameterBlock writes a leading byte, then the user and password, then the role,
 * charset and connect timeout options; each value is written as a tag byte, a length byte and the
 * value. TransactionParameterBlock writes a byte sequence chosen by the snapshot and read-only
 * options. Values too long for a length byte raise EIBClientError.
 */
#include "db/parameter_blocks.h"

#include <gtest/gtest.h>

#include "db/ib_errors.h"

namespace {

// Values from 128 up, such as 0x80, go through char and keep their low byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(ConnectionParameterBlockTest, WithoutOptionsHoldsVersionUserAndPasswordOnly) {
  struct Case {
    std::string user, password, expected;
  };
  // Each value takes a tag byte, a length byte and its bytes: SYSDBA/masterkey is 1 + (2 + 6) + (2
  // + 9) = 20 bytes. 255 is the longest length the byte can carry.
  const Case cases[] = {
      {"SYSDBA", "masterkey",
       Bytes({1, 28, 6}) + "SYSDBA" + Bytes({29, 9}) + "masterkey"},  // 20 bytes
      {"a=bc", "p", Bytes({1, 28, 4}) + "a=bc" + Bytes({29, 1}) + "p"},
      {"MiXeD", "Case Pw", Bytes({1, 28, 5}) + "MiXeD" + Bytes({29, 7}) + "Case Pw"},
      {std::string(255, 'u'), std::string(255, 'p'),
       Bytes({1, 28, 255}) + std::string(255, 'u') + Bytes({29, 255}) + std::string(255, 'p')},
      // An empty value is left out: the client library takes ISC_USER and
      // ISC_PASSWORD from the environment then.
      {"SYSDBA", "", Bytes({1, 28, 6}) + "SYSDBA"},
      {"", "pw", Bytes({1, 29, 2}) + "pw"},
      {"", "", Bytes({1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + "/" + c.password);
    EXPECT_EQ(ConnectionParameterBlock(c.user, c.password, {}), c.expected);
  }
  EXPECT_EQ(ConnectionParameterBlock("SYSDBA", "masterkey", {}).size(), 20u);
}

TEST(ConnectionParameterBlockTest, TheOptionsFollowTheCredentials) {
  const std::string credentials = Bytes({1, 28, 1}) + "u" + Bytes({29, 1}) + "p";
  struct Case {
    const char* name;
    ConnectionOptions options;
    std::string expected;
  };
  // The options follow the credentials in the order role, charset, timeout, each only when set.
  // The timeout has a length of 4 and is stored little-endian: 86400 is 0x00015180, written as
  // 0x80 0x51 0x01 0x00.
  const Case cases[] = {
      {"role", {"READER", "", std::nullopt}, credentials + Bytes({60, 6}) + "READER"},
      {"character set", {"", "UTF8", std::nullopt}, credentials + Bytes({48, 4}) + "UTF8"},
      {"both", {"r", "WIN1252", std::nullopt},
       credentials + Bytes({60, 1}) + "r" + Bytes({48, 7}) + "WIN1252"},
      {"a connect timeout", {"", "", 20}, credentials + Bytes({57, 4, 20, 0, 0, 0})},
      {"a day's connect timeout", {"", "", 86400},
       credentials + Bytes({57, 4, 0x80, 0x51, 0x01, 0})},
      {"all", {"r", "UTF8", 5},
       credentials + Bytes({60, 1}) + "r" + Bytes({48, 4}) + "UTF8" + Bytes({57, 4, 5, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConnectionParameterBlock("u", "p", c.options), c.expected);
  }
  // When both credentials are empty they drop out, and the options follow the leading byte
  // directly.
  EXPECT_EQ(ConnectionParameterBlock("", "", {"R", "UTF8", std::nullopt}),
            Bytes({1, 60, 1}) + "R" + Bytes({48, 4}) + "UTF8");
}

TEST(ConnectionParameterBlockTest, RefusesValuesTheLengthByteCantCarry) {
  struct Case {
    std::string user, password;
    ConnectionOptions options;
    std::string message;
  };
  // 256 bytes is one more than a length byte can hold; each field is named in its own message.
  const std::string long_value(256, 'x');
  const Case cases[] = {
      {long_value, "p", {}, "User name is longer than 255 bytes"},
      {"u", long_value, {}, "Password is longer than 255 bytes"},
      {"u", "p", {long_value, "", std::nullopt}, "Role is longer than 255 bytes"},
      {"u", "p", {"", long_value, std::nullopt}, "Charset is longer than 255 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ConnectionParameterBlock(c.user, c.password, c.options);
      ADD_FAILURE() << "no error";
    } catch (const EIBClientError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST(TransactionParameterBlockTest, IsolationAndAccessFollowTheOptions) {
  struct Case {
    const char* name;
    TransactionOptions options;
    std::string expected;
  };
  // The options are {snapshot, read-only} in that order. Snapshot replaces 15, 17 with 2,
  // read-only appends 8, and 3 and 7 are present in every case.
  const Case cases[] = {
      {"default: read committed, record version, no wait", {}, Bytes({3, 15, 17, 7})},
      {"snapshot", {true, false}, Bytes({3, 2, 7})},
      {"read-only", {false, true}, Bytes({3, 15, 17, 7, 8})},
      {"read-only snapshot", {true, true}, Bytes({3, 2, 7, 8})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TransactionParameterBlock(c.options), c.expected);
  }
}

}  // namespace
