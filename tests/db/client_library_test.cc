/*
 * Checks StatusHolds, which walks a status vector entry by entry from the start up to isc_arg_end,
 * looking for an error code. Only codes that follow isc_arg_gds count. A number argument or a
 * counted string's length equal to the code does not, and nothing after the end is read.
 */
#include "db/client_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A status vector is a chain of entries: a kind, then one value, or two for
// isc_arg_cstring (length and text), up to isc_arg_end.
TEST(StatusHoldsTest, StepsOverEveryEntryKind) {
  static const char kText[] = "RDB$RELATIONS";
  // The string's address is stored as an ISC_STATUS value, the form in which string entries hold
  // it.
  const auto text = reinterpret_cast<ISC_STATUS>(kText);
  const ISC_STATUS wanted = isc_lock_conflict;
  const struct {
    const char* name;
    std::vector<ISC_STATUS> vector;
    bool holds;
  } cases[] = {
      {"first entry", {isc_arg_gds, wanted, isc_arg_end}, true},
      {"after a string",
       {isc_arg_gds, isc_deadlock, isc_arg_string, text, isc_arg_gds, wanted, isc_arg_end},
       true},
      {"after a counted string",
       {isc_arg_gds, isc_deadlock, isc_arg_cstring, 5, text, isc_arg_gds, wanted, isc_arg_end},
       true},
      {"after two counted strings",
       {isc_arg_gds, isc_deadlock, isc_arg_cstring, 5, text, isc_arg_cstring, 3, text,
        isc_arg_number, 7, isc_arg_gds, wanted, isc_arg_end},
       true},
      {"a number that equals the code",
       {isc_arg_gds, isc_deadlock, isc_arg_number, wanted, isc_arg_end},
       false},
      {"a counted string's length that equals the code",
       {isc_arg_gds, isc_deadlock, isc_arg_cstring, wanted, text, isc_arg_end},
       false},
      {"after the end", {isc_arg_gds, isc_deadlock, isc_arg_end, isc_arg_gds, wanted}, false},
      {"empty", {isc_arg_end}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The array starts zeroed and each case is copied to its front, so every vector shown fits in
    // it.
    ISC_STATUS_ARRAY status = {};
    std::copy(c.vector.begin(), c.vector.end(), status);
    EXPECT_EQ(StatusHolds(status, wanted), c.holds);
  }
}

}  // namespace
