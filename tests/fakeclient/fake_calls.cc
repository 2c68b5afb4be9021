// The recording fake of the Firebird client library libfbclient.so.2.
//
// Every exported isc_ call answers as Firebird 3's client library does for
// what qelt relies on (handles, status vectors, info answers, descriptors,
// cursors, segments, calendar and error texts), from a script (see
// fake_script.h, README.md), and appends one line to the trace
// (fake_trace.h). The first call reads QELT_FAKE_SCRIPT and QELT_FAKE_TRACE;
// a script that can't be read or parsed, or a trace that can't be opened,
// ends the process with exit status 86 after a message on standard error.
//
// Built three times: complete, with FAKECLIENT_LACKING_FETCH (no
// isc_dsql_fetch) and with FAKECLIENT_PRE6 (no isc_rollback_retaining and no
// fb_cancel_operation, like a library older than version 6).
//
// The calls may come from several threads: one call runs at a time, and a
// call that hangs (script: hang) lets others run while it waits, so that
// fb_cancel_operation from another thread can reach it.
#include <ibase.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_script.h"
#include "fake_trace.h"
#include "portability.h"

namespace {

using fake::Blob;
using fake::Failure;
using fake::Hang;
using fake::Hex;
using fake::Quoted;
using fake::Script;
using fake::Statement;
using fake::Value;
using fake::Variable;
using Vector = std::vector<ISC_STATUS>;

// Die uses this exit status for every setup error: a script that can't be read or parsed, or a
// trace that can't be opened.
constexpr int kExitBadSetup = 86;

// Error codes, as in ibase.h.
constexpr ISC_STATUS kBadDbHandle = 335544324;
constexpr ISC_STATUS kBadTransHandle = 335544332;
constexpr ISC_STATUS kBadStmtHandle = 335544485;
constexpr ISC_STATUS kBadBlobHandle = 335544328;
constexpr ISC_STATUS kBadBlobId = 335544329;
// isc_get_segment fails with kSegment when the caller's buffer ends inside a segment, and with
// kSegstrEof once the content is used up.
constexpr ISC_STATUS kSegment = 335544366;
constexpr ISC_STATUS kSegstrEof = 335544367;
constexpr ISC_STATUS kCursorCloseErr = 335544577;
constexpr ISC_STATUS kCursorErr = 335544572;
constexpr ISC_STATUS kCursorOpenErr = 335544576;
constexpr ISC_STATUS kCursorNotOpen = 336003095;
constexpr ISC_STATUS kOpenTrans = 335544357;
// isc_dsql_fetch answers with this when a fetch follows the one that already returned 100.
constexpr ISC_STATUS kReqSync = 335544364;
constexpr ISC_STATUS kInfoUnprepared = 335545071;
constexpr ISC_STATUS kExecUnprepared = 335544711;
constexpr ISC_STATUS kDsqlError = 335544569;
constexpr ISC_STATUS kSqldaErr = 335544583;
constexpr ISC_STATUS kSqldaValueErr = 335544713;
constexpr ISC_STATUS kDatatypeErr = 335544573;
constexpr ISC_STATUS kSqlvarIndex = 336003106;
constexpr ISC_STATUS kInvalidSqldaVersion = 336003105;
constexpr ISC_STATUS kNoOutputSqlda = 336003110;
constexpr ISC_STATUS kWrongParamNum = 336003111;
constexpr ISC_STATUS kSqlErr = 335544436;
constexpr ISC_STATUS kInfoUnknown = 335544341;
constexpr ISC_STATUS kBadTebForm = 335544885;
constexpr ISC_STATUS kDeclErr = 335544574;
constexpr ISC_STATUS kCursorRedefined = 336003090;
// A scripted hang fails with this after fb_cancel_operation wakes it.
constexpr ISC_STATUS kCancelled = 335544794;

// Tags of info answers: kInfoEnd closes an answer, kInfoTruncated marks one that didn't fit, and
// kInfoError opens the answer for an item the fake doesn't know.
constexpr unsigned char kInfoEnd = 1, kInfoTruncated = 2, kInfoError = 3;

// The fake's own texts and SQL codes, those of Firebird 3; "@N" is the N-th
// argument that follows the code in the vector.
struct Message {
  ISC_STATUS code;
  ISC_LONG sqlcode;
  const char* text;
};
// FindMessage looks codes up here. WalkMessage expands the texts for isc_interprete, and
// isc_sqlcode gives the SQL code of a vector's first code. For example, kWrongParamNum with the
// numbers 2 and 1 reads "Wrong number of parameters (expected 2, got 1)".
const Message kMessages[] = {
    {0, 0, "unknown ISC error 0"},
    {kBadDbHandle, -904, "invalid database handle (no active connection)"},
    {kBadTransHandle, -901, "invalid transaction handle (expecting explicit transaction start)"},
    {kBadStmtHandle, -901, "invalid statement handle"},
    {kBadBlobHandle, -901, "invalid BLOB handle"},
    {kBadBlobId, -901, "invalid BLOB ID"},
    {kSegment, 101, "segment buffer length shorter than expected"},
    {kSegstrEof, 100, "attempted retrieval of more segments than exist"},
    {kCursorCloseErr, -501, "Attempt to reclose a closed cursor"},
    {kCursorErr, -504, "Invalid cursor reference"},
    {kDatatypeErr, -204, "Data type unknown"},
    {kCursorOpenErr, -502, "Attempt to reopen an open cursor"},
    {kCursorNotOpen, -504, "Cursor is not open"},
    {335544345, -901, "lock conflict on no wait transaction"},
    {335544352, -551, "no permission for @1 access to @2 @3"},
    {kOpenTrans, -901, "cannot disconnect database with open transactions (@1 active)"},
    {kReqSync, -901, "request synchronization error"},
    {kInfoUnprepared, -901,
     "Attempt to get information about an unprepared dynamic SQL statement."},
    {kExecUnprepared, -901, "Attempt to execute an unprepared dynamic SQL statement."},
    {kDsqlError, -902, "Dynamic SQL Error"},
    {kSqldaErr, -804, "SQLDA error"},
    {kSqldaValueErr, -804, "Incorrect values within SQLDA structure"},
    {kInvalidSqldaVersion, -802, "SQLDA version expected between @1 and @2, found @3"},
    {kNoOutputSqlda, -802, "No SQLDA for output values provided"},
    {kWrongParamNum, -313, "Wrong number of parameters (expected @1, got @2)"},
    {kSqlvarIndex, -802, "at SQLVAR index @1"},
    {kSqlErr, 0, "SQL error code = @1"},
    {kInfoUnknown, -901, "unknown information item"},
    {kBadTebForm, -901, "Invalid TEB format"},
    {kDeclErr, -502, "Invalid cursor declaration"},
    {kCursorRedefined, -502, "Statement already has a cursor @1 assigned"},
    {kCancelled, -901, "operation was cancelled"},
    {335544344, -902, "I/O error during \"@1\" operation for file \"@2\""},
    {335544472, -902,
     "Your user name and password are not defined. Ask your database administrator to set up a "
     "Firebird login."},
    {335544326, -901, "unrecognized database parameter block"},
    {335544331, -901, "invalid format for transaction parameter block"},
    {335544321, -802, "arithmetic exception, numeric overflow, or string truncation"},
};

// A linear search that returns the first entry with the code. It returns null for a code not in
// the table; WalkMessage then words it as "unknown ISC error N", and isc_sqlcode leaves it at
// -999.
const Message* FindMessage(ISC_STATUS code) {
  for (const Message& m : kMessages) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

// Holds the database handles from the transaction's TEB entries. isc_detach_database counts how
// often its handle appears here across all transactions.
struct TransactionState {
  std::vector<unsigned> databases;
};

// Per-handle statement state. isc_dsql_alloc_statement2 creates it; a drop, or detaching its
// database, erases it.
struct StatementState {
  unsigned database = 0;
  bool prepared = false;
  // Points to the matched statement block of the script, or to the default statement. It is null
  // until prepared and null again after DSQL_unprepare.
  const Statement* def = nullptr;
  // The input variables: the script's own, or one nullable VARCHAR(32) per parameter marker.
  std::vector<Variable> params;
  bool cursor_open = false;
  // The transaction the cursor was opened in. Ending that transaction closes the cursor.
  unsigned cursor_transaction = 0;
  // The index of the next row to fetch. It also serves as the select count in the
  // isc_info_sql_records answer.
  size_t next_row = 0;
  // Once set, a further fetch fails with kReqSync.
  bool at_end = false;  // 100 answered
  // Set by isc_dsql_set_cursor_name and cleared by isc_dsql_prepare. While it is set, a different
  // name is refused.
  bool has_cursor_name = false;
  std::string cursor_name;
};

// A blob opened by isc_open_blob2. Its read position carries over between isc_get_segment calls.
struct BlobState {
  const Blob* def = nullptr;  // null: the all-zero id, an empty blob
  unsigned transaction = 0;
  // The number of content bytes already handed out.
  size_t position = 0;
  // The bytes still owed from the current segment. 0 means the next call starts a new segment.
  size_t segment_left = 0;
  // How many entries of the blob's empty_segments have been answered so far, in order.
  size_t empty_segments_read = 0;
};

// The last injected (or fake-made, with texts) failure, for isc_interprete
// and isc_sqlcode.
struct LastFailure {
  bool active = false;
  Vector vector;
  bool has_sqlcode = false;
  ISC_LONG sqlcode = 0;
  std::vector<std::string> messages;
  const ISC_STATUS* end = nullptr;  // where the caller's walk stands after text 1
  // The index into messages of the text isc_interprete gives next when it is called at end.
  size_t next = 0;
};

// All of the fake's state. It is reached through Get and used only while CallLock is held.
struct State {
  // Set before Init reads the environment, so Get runs Init only once.
  bool ready = false;
  Script script;
  Statement default_statement;
  // Counts every call, failing or not, including calls made with can_fail false. Failures that
  // name no function are matched against this count.
  uint64_t calls = 0;
  // Per-function counts, matched by failures and hangs that name a function.
  std::map<std::string, uint64_t> calls_by_name;
  // Each kind of handle starts in its own range, so a trace line's numbers show which kind they
  // are, as long as fewer than a thousand of a kind are made.
  unsigned next_db = 1001, next_tr = 2001, next_stmt = 3001, next_blob = 4001;
  // Live handles. An entry is erased when its handle is freed, so a stale handle is refused.
  std::map<unsigned, bool> databases;
  std::map<unsigned, TransactionState> transactions;
  std::map<unsigned, StatementState> statements;
  std::map<unsigned, BlobState> blobs;
  LastFailure last;
  // A deque keeps earlier elements in place when one is added at the back, so pointers already
  // placed in status vectors keep pointing at their text.
  std::deque<std::string> strings;  // texts that status vectors point to
  bool cancel_requested = false;    // for the call that hangs, or the next to
};

// One call at a time; `Cancelled` wakes a call that hangs.
std::mutex& CallLock() {
  // Both objects are made on the heap and never destroyed, so they still exist for calls made
  // while static objects are being torn down at exit.
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::condition_variable& Cancelled() {
  static std::condition_variable* cancelled = new std::condition_variable;
  return *cancelled;
}

// What a hanging call fails with once it is cancelled.
const Failure kCancelledFailure = [] {
  // Only the code is set. Call::Injected compares injected_ with this object's address to trace
  // "cancelled" instead of "injected".
  Failure f;
  f.code = kCancelled;
  return f;
}();

[[noreturn]] void Die(const std::string& what) {
  // The message goes to standard error through write, unbuffered, and then to the trace. _exit
  // ends the process without running exit handlers or destructors.
  std::string line = "fakeclient: " + what + "\n";
  ssize_t ignored = write(2, line.data(), line.size());
  (void)ignored;
  fake::WriteTraceLine("fakeclient_error " + Quoted(what));
  _exit(kExitBadSetup);
}

void Init(State* s) {
  s->ready = true;
  // The trace is opened before the script is read, so that Die can also write a script error found
  // next to the trace.
  if (const char* trace = std::getenv("QELT_FAKE_TRACE")) {
    if (*trace && !fake::OpenTrace(trace)) Die(std::string("can't open the trace file ") + trace);
  }
  const char* path = std::getenv("QELT_FAKE_SCRIPT");
  // An unset or empty QELT_FAKE_SCRIPT leaves the script empty. isc_dsql_prepare then answers
  // every text with the default statement.
  if (path && *path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Die(std::string("can't read the script ") + path);
    std::stringstream content;
    content << in.rdbuf();
    std::string error;
    if (!fake::ParseScript(content.str(), &s->script, &error)) {
      Die(std::string("script ") + path + ", " + error);
    }
  }
}

State& Get() {
  // The first call of any exported function runs Init here. Call's constructor takes CallLock
  // before it calls Get, so Init runs under the lock.
  static State* state = new State;  // made on the first call, never destroyed
  if (!state->ready) Init(state);
  return *state;
}

std::string Num(long long v) { return std::to_string(v); }

// Gives "null" for a null pointer, and otherwise the handle's value, which is 0 for a handle not
// yet set.
std::string HandleText(const FB_API_HANDLE* h) { return h ? Num(*h) : "null"; }

// Compares only the first v.size() entries, so p must have at least that many. It recognizes the
// vector that Remember kept.
bool Matches(const ISC_STATUS* p, const Vector& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (p[i] != v[i]) return false;
  }
  return true;
}

// The vector from p to its end, as "[1 335544345 0]".
std::string VectorText(const ISC_STATUS* p) {
  // Each entry kind is followed by its arguments: a text pointer for string and interpreted, a
  // length and a pointer for cstring, and one number for any other kind. The walk stops at
  // isc_arg_end or after ISC_STATUS_LENGTH entries.
  if (!p) return "null";
  std::string out = "[";
  for (int i = 0; i < ISC_STATUS_LENGTH;) {
    if (i) out += ' ';
    ISC_STATUS kind = p[i];
    out += Num(kind);
    if (kind == isc_arg_end) break;
    // A kind in the last slot has no room for its argument, so the walk stops before reading past
    // the array.
    if (i + 1 >= ISC_STATUS_LENGTH) break;
    if (kind == isc_arg_string || kind == isc_arg_interpreted) {
      const char* text = reinterpret_cast<const char*>(p[i + 1]);
      out += " " + (text ? Quoted(text, std::strlen(text)) : std::string("null"));
      i += 2;
    } else if (kind == isc_arg_cstring && i + 2 < ISC_STATUS_LENGTH) {
      out += " " + Num(p[i + 1]) + " " +
             Quoted(reinterpret_cast<const char*>(p[i + 2]), static_cast<size_t>(p[i + 1]));
      i += 3;
    } else {
      out += " " + Num(p[i + 1]);
      i += 2;
    }
  }
  return out + "]";
}

// One call: counts it, decides an injected failure, collects its trace line
// and writes it when the call ends.
class Call {
 public:
  // can_fail: the call returns a status (the others are never injected).
  Call(const char* name, ISC_STATUS* status, bool can_fail = true)
      : lock_(CallLock()), s_(Get()), line_(name), status_(status ? status : local_) {
    // Both counts grow before injection is decided. So a failure for the third isc_dsql_fetch hits
    // the third fetch made, counting fetches that failed.
    const uint64_t overall = ++s_.calls;
    const uint64_t own = ++s_.calls_by_name[name];
    if (!can_fail) return;
    // Failures are tried in script order, and the first that matches wins. With and_later, the
    // counted call and every later one fail: a failure with count 3 and and_later hits calls 3, 4,
    // 5 and onward.
    for (const Failure& f : s_.script.failures) {
      bool named = !f.function.empty();
      if (named && f.function != name) continue;
      uint64_t n = named ? own : overall;
      if (n == f.count || (f.and_later && n > f.count)) {
        injected_ = &f;
        break;
      }
    }
    // A call that already has an injected failure never hangs.
    if (!injected_) HangIfScripted(name, own);
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  State& state() { return s_; }
  bool injected() const { return injected_ != nullptr; }
  // Arguments go before the arrow of the trace line; outputs go after the status.
  void Arg(const char* key, const std::string& value) {
    line_ += std::string(" ") + key + "=" + value;
  }
  void Out(const char* key, const std::string& value) {
    outs_ += std::string(" ") + key + "=" + value;
  }
  void Note(const std::string& note) { Out("note", Quoted(note)); }

  // The vector is isc_arg_gds with the code, one more isc_arg_gds pair for each code in also, then
  // isc_arg_end. It is remembered so that isc_interprete and isc_sqlcode can give the script's
  // texts and SQL code. The scripted code is returned.
  ISC_STATUS Injected() {
    const Failure& f = *injected_;
    Vector v{isc_arg_gds, f.code};
    for (ISC_STATUS c : f.also) {
      v.push_back(isc_arg_gds);
      v.push_back(c);
    }
    v.push_back(isc_arg_end);
    Put(v);
    Remember(v, f.has_sqlcode, f.sqlcode, f.messages);
    outs_ += injected_ == &kCancelledFailure ? " cancelled" : " injected";
    return Finish(f.code);
  }
  // Success: the vector isc_arg_gds, 0, isc_arg_end, and status 0.
  ISC_STATUS Ok() {
    Put({isc_arg_gds, 0, isc_arg_end});
    return Finish(0);
  }
  // The same success vector, but with return value 100. A fetch past the last row returns this, as
  // does a singleton select without a row.
  ISC_STATUS NoMoreRows() {
    Put({isc_arg_gds, 0, isc_arg_end});
    return Finish(100);
  }
  // Returns the first code, v[1]. Nothing is remembered, so isc_interprete words this vector from
  // kMessages.
  ISC_STATUS Fail(const Vector& v) {
    Put(v);
    return Finish(v[1]);
  }
  // A failure with the fake's own texts.
  ISC_STATUS FailWithTexts(const Vector& v, const std::vector<std::string>& texts) {
    Put(v);
    Remember(v, false, 0, texts);
    return Finish(v[1]);
  }
  // Stores a text that a status vector entry points to.
  ISC_STATUS Text(const std::string& text) {
    // strings only grows, so the pointer cast into a status entry keeps pointing at this text
    // after the call returns.
    s_.strings.push_back(text);
    return reinterpret_cast<ISC_STATUS>(s_.strings.back().c_str());
  }
  // For the calls that return no status.
  void Plain(const std::string& result) { fake::WriteTraceLine(line_ + " -> " + result); }

 private:
  // Waits as the script says for the `own`-th call of `name`: until a cancel,
  // which makes the call fail, or for good.
  void HangIfScripted(const char* name, uint64_t own) {
    for (const Hang& h : s_.script.hangs) {
      // Only the own-th call of the named function hangs, since hang counts are per function.
      if (h.function != name || h.count != own) continue;
      // A deaf hang releases the lock so that other calls can go on, then sleeps forever. Not even
      // a cancel ends it.
      if (h.deaf) {
        lock_.unlock();
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
      }
      // wait releases CallLock while it blocks, which lets fb_cancel_operation run from another
      // thread. If a cancel was already requested, the predicate is already true and the call
      // doesn't wait.
      Cancelled().wait(lock_, [this] { return s_.cancel_requested; });
      // Clearing the flag makes the next scripted hang wait for a new cancel.
      s_.cancel_requested = false;
      // The call then fails as cancelled, with kCancelled.
      injected_ = &kCancelledFailure;
      return;
    }
  }

  // Copies at most ISC_STATUS_LENGTH entries, so a longer vector is cut short in the caller's
  // status.
  void Put(const Vector& v) {
    for (size_t i = 0; i < v.size() && i < ISC_STATUS_LENGTH; ++i) status_[i] = v[i];
  }
  // Resets end and next, so a text walk over an earlier failure doesn't carry over.
  void Remember(const Vector& v, bool has_sqlcode, ISC_LONG sqlcode,
                const std::vector<std::string>& messages) {
    LastFailure& last = s_.last;
    last.active = true;
    last.vector = v;
    last.has_sqlcode = has_sqlcode;
    last.sqlcode = sqlcode;
    last.messages = messages;
    last.end = nullptr;
    last.next = 0;
  }
  // Writes the trace line and passes the status through as the call's return value.
  ISC_STATUS Finish(ISC_STATUS rc) {
    fake::WriteTraceLine(line_ + " -> status=" + Num(rc) + outs_);
    return rc;
  }

  // Declared first, so the lock is taken before s_ is set from Get, and released last, after the
  // trace line is written.
  std::unique_lock<std::mutex> lock_;
  State& s_;
  std::string line_;
  std::string outs_;
  // Used when the caller passes no status vector, so Put always has somewhere to write.
  ISC_STATUS local_[ISC_STATUS_LENGTH] = {};
  ISC_STATUS* status_;
  // The failure this call answers with: one from the script, or kCancelledFailure. It is null for
  // a call that runs normally.
  const Failure* injected_ = nullptr;
};

Vector Simple(ISC_STATUS code) { return {isc_arg_gds, code, isc_arg_end}; }

// The three numbers fill the placeholders of kInvalidSqldaVersion: a descriptor of version 2 reads
// "SQLDA version expected between 1 and 1, found 2".
Vector SqldaVersionError(long version) {
  return {isc_arg_gds, kSqldaValueErr, isc_arg_gds, kInvalidSqldaVersion, isc_arg_number,
          1,           isc_arg_number, 1,           isc_arg_number,       version,
          isc_arg_end};
}

// With expected 2 and got 1, the third text reads "Wrong number of parameters (expected 2, got
// 1)".
Vector WrongCount(long expected, long got) {
  return {isc_arg_gds,    kDsqlError, isc_arg_gds,    kSqldaErr, isc_arg_gds, kWrongParamNum,
          isc_arg_number, expected,   isc_arg_number, got,       isc_arg_end};
}

// Marked [[maybe_unused]] because its only user, isc_dsql_fetch, is left out of the build with
// FAKECLIENT_LACKING_FETCH.
[[maybe_unused]] Vector CursorNotOpen() {
  return {isc_arg_gds, kSqlErr,     isc_arg_number, -504,       isc_arg_gds,
          kCursorErr,  isc_arg_gds, kCursorNotOpen, isc_arg_end};
}

// The number after kSqlErr, -502, is what isc_sqlcode returns for this vector.
Vector CursorAlreadyOpen() {
  return {isc_arg_gds, kSqlErr, isc_arg_number, -502, isc_arg_gds, kCursorOpenErr, isc_arg_end};
}

// In these four lookups, a null pointer, a zero handle or a handle not in its map counts as
// invalid.
bool ValidTransaction(State& s, const isc_tr_handle* tr) {
  return tr && *tr && s.transactions.count(*tr);
}
bool ValidDatabase(State& s, const isc_db_handle* db) {
  return db && *db && s.databases.count(*db);
}
StatementState* FindStatement(State& s, const isc_stmt_handle* h) {
  if (!h || !*h) return nullptr;
  auto it = s.statements.find(*h);
  return it == s.statements.end() ? nullptr : &it->second;
}
BlobState* FindBlob(State& s, const isc_blob_handle* h) {
  if (!h || !*h) return nullptr;
  auto it = s.blobs.find(*h);
  return it == s.blobs.end() ? nullptr : &it->second;
}

// Little-endian: n bytes, lowest first, taken from the value's two's complement form. Le(5, 2) is
// the bytes 05 00.
std::string Le(int64_t v, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    out += static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
  return out;
}

// The item byte, a two-byte length, then the value. A one-byte value gives four bytes in all.
std::string Clumplet(unsigned char item, const std::string& value) {
  return std::string(1, static_cast<char>(item)) + Le(static_cast<int64_t>(value.size()), 2) +
         value;
}

// Eight bytes: kInfoError, the length 5, the item, then the four bytes of kInfoUnknown.
std::string UnknownItem(unsigned char item) {
  return std::string(1, static_cast<char>(kInfoError)) + Le(5, 2) +
         std::string(1, static_cast<char>(item)) + Le(kInfoUnknown, 4);
}

// An info answer as the engine writes one for database_info and blob_info:
// an item fits only with room for one more byte after it and the end mark;
// what doesn't fit is marked truncated (and ended, when there is room).
// answer(item, &value) gives an item's value, or false for an unknown item.
template <typename Answer>
std::string EngineInfo(const char* items, short item_length, short buffer_length, Answer answer) {
  std::string out;
  const size_t size = buffer_length > 0 ? static_cast<size_t>(buffer_length) : 0;
  // An empty item list, or a buffer length of 0 or less, gives an empty answer without even an end
  // mark.
  if (item_length <= 0 || !items || size == 0) return out;
  for (short i = 0; i < item_length; ++i) {
    unsigned char item = static_cast<unsigned char>(items[i]);
    // kInfoEnd in the items ends the request, and any items after it are ignored.
    if (item == kInfoEnd) break;
    std::string value;
    std::string piece = answer(item, &value) ? Clumplet(item, value) : UnknownItem(item);
    // Room is kept for one byte after the piece in addition to the end mark. With a buffer of 10
    // and four-byte pieces, the first two fit (0+4+1 and 4+4+1 are below 10) but the third doesn't
    // (8+4+1). The answer is the two pieces, kInfoTruncated and kInfoEnd: 10 bytes.
    if (out.size() + piece.size() + 1 >= size) {
      out += static_cast<char>(kInfoTruncated);
      if (out.size() < size) out += static_cast<char>(kInfoEnd);
      return out;
    }
    out += piece;
  }
  if (out.size() < size) out += static_cast<char>(kInfoEnd);
  return out;
}

// The DSQL layer's form for sql_info: the buffer is cleared, and an item
// fits when it and the end mark do.
template <typename Answer>
std::string DsqlInfo(const char* items, short item_length, short buffer_length, Answer answer) {
  // Unlike EngineInfo, the only room kept is for the end mark, and a truncated answer gets no end
  // mark after kInfoTruncated.
  std::string out;
  const size_t size = buffer_length > 0 ? static_cast<size_t>(buffer_length) : 0;
  for (short i = 0; items && i < item_length; ++i) {
    unsigned char item = static_cast<unsigned char>(items[i]);
    if (item == kInfoEnd) break;
    std::string value;
    std::string piece = answer(item, &value) ? Clumplet(item, value) : UnknownItem(item);
    // With a buffer of 9, two four-byte pieces fit with their end mark (8+1). With a third item,
    // 8+4+1 exceeds 9, so kInfoTruncated fills the ninth byte.
    if (out.size() + piece.size() + 1 > size) {
      if (out.size() < size) out += static_cast<char>(kInfoTruncated);
      return out;
    }
    out += piece;
  }
  if (out.size() < size) out += static_cast<char>(kInfoEnd);
  return out;
}

// Copies type, scale, subtype and length from the script's variable. sqldata and sqlind are left
// for the caller to supply.
void FillVariable(XSQLVAR* var, const Variable& v) {
  var->sqltype = v.sqltype;
  var->sqlscale = v.scale;
  var->sqlsubtype = v.subtype;
  var->sqllen = v.length;
  // Each name field is zeroed over 32 bytes and given at most the first 32 characters, and its
  // length field carries the count. A 32-character name fills the field with no terminating zero.
  auto name = [](ISC_SCHAR* dest, ISC_SHORT* length, const std::string& text) {
    std::memset(dest, 0, 32);
    size_t n = text.size() < 32 ? text.size() : 32;
    std::memcpy(dest, text.data(), n);
    *length = static_cast<ISC_SHORT>(n);
  };
  name(var->sqlname, &var->sqlname_length, v.field);
  name(var->relname, &var->relname_length, v.relation);
  name(var->ownname, &var->ownname_length, v.owner);
  name(var->aliasname, &var->aliasname_length, v.alias);
}

// isc_dsql_describe and _describe_bind.
ISC_STATUS Describe(Call& c, isc_stmt_handle* stmt, unsigned short version, XSQLDA* da,
                    bool inputs) {
  c.Arg("stmt", HandleText(stmt));
  c.Arg("da_version", Num(version));
  c.Arg("sqln", da ? Num(da->sqln) : "null");
  // Injection is decided after the arguments are recorded, so an injected failure's trace line
  // still shows them.
  if (c.injected()) return c.Injected();
  StatementState* st = FindStatement(c.state(), stmt);
  if (!st) return c.Fail(Simple(kBadStmtHandle));
  if (!st->prepared) return c.Fail(Simple(kInfoUnprepared));
  // A null descriptor succeeds without describing anything.
  if (!da) return c.Ok();
  if (da->version != SQLDA_VERSION1) return c.Fail(SqldaVersionError(da->version));
  // Inputs are the variables set by isc_dsql_prepare; outputs are the script's columns.
  const std::vector<Variable>& vars = inputs ? st->params : st->def->columns;
  da->sqld = static_cast<ISC_SHORT>(vars.size());
  // Like Firebird 3: when the descriptor is too small, only sqld is set.
  if (da->sqld <= da->sqln) {
    for (size_t i = 0; i < vars.size(); ++i) FillVariable(&da->sqlvar[i], vars[i]);
  }
  c.Out("sqld", Num(da->sqld));
  return c.Ok();
}

// The low bit of sqltype is the nullable flag and is masked off before the type is compared. A
// VARYING of sqllen 20 takes 22 bytes, with the two-byte length first.
size_t DataSize(const XSQLVAR& var) {
  return static_cast<size_t>(var.sqllen) + ((var.sqltype & ~1) == SQL_VARYING ? 2 : 0);
}

std::string DescriptorText(const XSQLDA* da) {
  std::string out = "sqld=" + Num(da->sqld);
  // Only min(sqld, sqln) variables are shown, since a descriptor holds only sqln of them.
  int n = da->sqld < da->sqln ? da->sqld : da->sqln;
  for (int i = 0; i < n; ++i) {
    const XSQLVAR& v = da->sqlvar[i];
    out += " ." + Num(i) + "={type=" + Num(v.sqltype) + " len=" + Num(v.sqllen) +
           " ind=" + (v.sqlind ? Num(*v.sqlind) : "null") +
           " data=" + (v.sqldata ? Hex(v.sqldata, DataSize(v)) : "null") + "}";
  }
  return out;
}

// Checks an output descriptor against the columns, then writes the row.
// Returns false (nothing written) when a variable doesn't fit the column.
bool WriteRow(const XSQLDA* da, const std::vector<Variable>& columns, const std::vector<Value>& row,
              std::string* why) {
  // All variables are checked before any is written, so a mismatch in the last variable still
  // leaves every buffer untouched. Type and length must match the column exactly.
  for (size_t i = 0; i < columns.size(); ++i) {
    const XSQLVAR& var = da->sqlvar[i];
    const Variable& col = columns[i];
    if ((var.sqltype & ~1) != col.base_type() || var.sqllen != col.length) {
      *why = "variable " + Num(static_cast<long long>(i)) + " is type " + Num(var.sqltype) +
             " len " + Num(var.sqllen) + ", the column " + Num(col.sqltype) + " len " +
             Num(col.length) + " (the fake doesn't convert)";
      return false;
    }
    if (!var.sqldata) {
      *why = "variable " + Num(static_cast<long long>(i)) + " has no sqldata";
      return false;
    }
    if ((var.sqltype & 1) && !var.sqlind) {
      *why = "nullable variable " + Num(static_cast<long long>(i)) + " has no sqlind";
      return false;
    }
    // A NULL value needs a nullable variable to carry the -1 indicator.
    if (row[i].null && !(var.sqltype & 1)) {
      *why = "NULL for variable " + Num(static_cast<long long>(i)) + ", which is not nullable";
      return false;
    }
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    const XSQLVAR& var = da->sqlvar[i];
    const Value& value = row[i];
    char* data = var.sqldata;
    // The whole buffer is cleared first, so bytes beyond a shorter value are zero and a NULL
    // leaves only zeros.
    std::memset(data, 0, DataSize(var));
    if (var.sqltype & 1) *var.sqlind = value.null ? -1 : 0;
    if (value.null) continue;
    if ((var.sqltype & ~1) == SQL_VARYING) {
      // VARYING: a two-byte length in host byte order, then the text. "two" becomes the length 3
      // followed by the three letters.
      uint16_t length = static_cast<uint16_t>(value.data.size());
      std::memcpy(data, &length, 2);
      std::memcpy(data + 2, value.data.data(), value.data.size());
    } else {
      // Other types take the script's bytes as they are, with no conversion.
      std::memcpy(data, value.data.data(), value.data.size());
    }
  }
  return true;
}

// Statements of the select and select-for-update kinds open a cursor. Every other kind runs to
// completion inside execute.
bool HasCursor(const Statement* def) {
  int64_t kind = def->Kind();
  return kind == isc_info_sql_stmt_select || kind == isc_info_sql_stmt_select_for_upd;
}

// isc_dsql_execute and _execute2.
ISC_STATUS Execute(Call& c, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short dialect,
                   const XSQLDA* in, const XSQLDA* out, bool with_out) {
  c.Arg("tr", HandleText(tr));
  c.Arg("stmt", HandleText(stmt));
  c.Arg("dialect", Num(dialect));
  c.Arg("in", in ? DescriptorText(in) : "null");
  if (with_out) c.Arg("out", out ? "sqld=" + Num(out->sqld) : "null");
  if (c.injected()) return c.Injected();
  State& s = c.state();
  StatementState* st = FindStatement(s, stmt);
  if (!st) return c.Fail(Simple(kBadStmtHandle));
  if (!st->prepared) return c.Fail(Simple(kExecUnprepared));
  if (!ValidTransaction(s, tr)) return c.Fail(Simple(kBadTransHandle));
  const long params = static_cast<long>(st->params.size());
  // A statement with parameters but no input descriptor fails, pointing at SQLVAR index 0.
  if (!in && params > 0) {
    return c.Fail({isc_arg_gds, kDsqlError, isc_arg_gds, kSqldaErr, isc_arg_gds, kDatatypeErr,
                   isc_arg_gds, kSqlvarIndex, isc_arg_number, 0, isc_arg_end});
  }
  if (in) {
    if (in->version != SQLDA_VERSION1) return c.Fail(SqldaVersionError(in->version));
    // sqld must equal the prepared parameter count: two parameters with sqld 1 gives "expected 2,
    // got 1".
    if (in->sqld != params) return c.Fail(WrongCount(params, in->sqld));
    for (long i = 0; i < params; ++i) {
      const XSQLVAR& v = in->sqlvar[i];
      // A value counts as NULL only when the variable is nullable and its indicator is -1; a
      // non-NULL value needs sqldata. The input values themselves are not read.
      bool null = (v.sqltype & 1) && v.sqlind && *v.sqlind == -1;
      if (((v.sqltype & 1) && !v.sqlind) || (!null && !v.sqldata)) {
        c.Note("input variable " + Num(i) + " lacks its sqlind or sqldata");
        return c.Fail(Simple(kSqldaValueErr));
      }
    }
  }
  const Statement* def = st->def;
  // Execute without an output descriptor opens the cursor of a select, and isc_dsql_fetch reads
  // its rows. Executing again while the cursor is open fails with -502.
  if (HasCursor(def) && !out) {
    if (st->cursor_open) return c.Fail(CursorAlreadyOpen());
    st->cursor_open = true;
    // Remembered so that ending this transaction closes the cursor.
    st->cursor_transaction = *tr;
    st->next_row = 0;
    st->at_end = false;
    c.Out("cursor", "open");
    return c.Ok();
  }
  // With an output descriptor the statement acts as a singleton: only its first row is written,
  // and later rows of the script are never returned.
  if (out) {
    if (out->version != SQLDA_VERSION1) return c.Fail(SqldaVersionError(out->version));
    if (out->sqld != static_cast<long>(def->columns.size())) {
      return c.Fail(WrongCount(static_cast<long>(def->columns.size()), out->sqld));
    }
    // With no row, a select answers 100 and any other statement succeeds with nothing written.
    if (def->rows.empty()) {
      if (HasCursor(def)) return c.NoMoreRows();  // a singleton select without a row
      return c.Ok();
    }
    std::string why;
    if (!WriteRow(out, def->columns, def->rows[0], &why)) {
      c.Note(why);
      return c.Fail(Simple(kSqldaValueErr));
    }
    c.Out("row", "1");
  }
  return c.Ok();
}

// Closes the cursors opened in the transaction, drops the blobs opened in it and forgets the
// handle. Statements stay prepared.
void EndTransaction(State& s, unsigned tr) {
  for (auto& entry : s.statements) {
    StatementState& st = entry.second;
    if (st.cursor_open && st.cursor_transaction == tr) {
      st.cursor_open = false;
      st.at_end = false;
    }
  }
  for (auto it = s.blobs.begin(); it != s.blobs.end();) {
    it = it->second.transaction == tr ? s.blobs.erase(it) : std::next(it);
  }
  s.transactions.erase(tr);
}

// Commit, rollback and rollback-retaining share this. With retaining, the transaction, its cursors
// and its blobs stay as they were and the handle keeps its value; otherwise the handle is set to
// 0.
ISC_STATUS EndTransactionCall(Call& c, isc_tr_handle* tr, bool retaining) {
  c.Arg("tr", HandleText(tr));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  if (!ValidTransaction(s, tr)) return c.Fail(Simple(kBadTransHandle));
  if (!retaining) {
    EndTransaction(s, *tr);
    *tr = 0;
  }
  c.Out("tr", Num(*tr));
  return c.Ok();
}

// Firebird's decode_date into struct tm (NoThrowTimeStamp::decode_date).
void DecodeDateInto(ISC_DATE nday, struct tm* times) {
  std::memset(times, 0, sizeof *times);
  // C++'s % keeps the sign of the dividend, so a negative day number gives a negative remainder,
  // which adding 7 moves into 0 to 6.
  if ((times->tm_wday = (nday + 3) % 7) < 0) times->tm_wday += 7;
  int year, month, day;
  fake::DecodeDate(nday, &year, &month, &day);
  times->tm_mday = day;
  times->tm_mon = month - 1;
  times->tm_year = year - 1900;
  // (214*(month-1)+3)/7 counts the days before the month as if February had 30 days; from March
  // on, 2 is subtracted, or 1 in a leap year. For March 1 of a common year, (428+3)/7 is 61, less
  // 2, gives 59.
  int yday = day - 1 + (214 * (month - 1) + 3) / 7;
  if (month - 1 >= 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    yday -= leap ? 1 : 2;
  }
  times->tm_yday = yday;
}

// Splits a time of day counted in 1/ISC_TIME_SECONDS_PRECISION seconds and drops fractions of a
// second. At 10000 per second, 450050000 gives 12 hours, 30 minutes and 5 seconds.
void DecodeTimeInto(ISC_TIME ntime, struct tm* times) {
  times->tm_hour = static_cast<int>(ntime / (3600 * ISC_TIME_SECONDS_PRECISION));
  ntime %= 3600 * ISC_TIME_SECONDS_PRECISION;
  times->tm_min = static_cast<int>(ntime / (60 * ISC_TIME_SECONDS_PRECISION));
  ntime %= 60 * ISC_TIME_SECONDS_PRECISION;
  times->tm_sec = static_cast<int>(ntime / ISC_TIME_SECONDS_PRECISION);
}

std::string DateText(const struct tm& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buffer;
}

std::string TimeText(const struct tm& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

// The text of the message at p in the real walk: the code's text with the
// arguments that follow it; sets *next to the entry after them.
bool WalkMessage(const ISC_STATUS* p, std::string* text, const ISC_STATUS** next) {
  switch (p[0]) {
    case isc_arg_gds:
    case isc_arg_warning: {
      const ISC_STATUS code = p[1];
      const ISC_STATUS* q = p + 2;
      std::vector<std::string> args;
      // The arguments are the string, cstring and number entries right after the code, read within
      // ISC_STATUS_LENGTH entries. The first entry of any other kind ends them, and the walk goes
      // on from there.
      while (q - p < ISC_STATUS_LENGTH) {
        if (*q == isc_arg_string) {
          const char* a = reinterpret_cast<const char*>(q[1]);
          args.push_back(a ? a : "");
          q += 2;
        } else if (*q == isc_arg_cstring) {
          args.push_back(
              std::string(reinterpret_cast<const char*>(q[2]), static_cast<size_t>(q[1])));
          q += 3;
        } else if (*q == isc_arg_number) {
          args.push_back(Num(q[1]));
          q += 2;
        } else {
          break;
        }
      }
      const Message* m = FindMessage(code);
      std::string form = m ? m->text : "unknown ISC error " + Num(code);
      text->clear();
      // @1 to @9 are replaced by the matching argument: kOpenTrans with the number 2 reads "cannot
      // disconnect database with open transactions (2 active)". A placeholder past the last
      // argument gets a "<Missing arg #N ...>" text instead.
      for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '@' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9') {
          size_t k = static_cast<size_t>(form[i + 1] - '1');
          *text += k < args.size() ? args[k]
                                   : "<Missing arg #" + Num(static_cast<long long>(k + 1)) +
                                         " - possibly status vector overflow>";
          ++i;
        } else {
          *text += form[i];
        }
      }
      *next = q;
      return true;
    }
    case isc_arg_interpreted: {
      const char* a = reinterpret_cast<const char*>(p[1]);
      *text = a ? a : "";
      *next = p + 2;
      return true;
    }
    case isc_arg_unix:
      *text = std::strerror(static_cast<int>(p[1]));
      *next = p + 2;
      return true;
    // Any other kind has no text, and isc_interprete then returns 0.
    default: return false;
  }
}

}  // namespace

// ---- Connection ---------------------------------------------------------------

FAKE_EXPORT ISC_STATUS isc_attach_database(ISC_STATUS* status, short file_length,
                                           const ISC_SCHAR* file_name, isc_db_handle* handle,
                                           short dpb_length, const ISC_SCHAR* dpb) {
  // Any file name attaches, since the name and the DPB are only traced. A file_length of 0 or less
  // means the name ends at its first zero byte.
  Call c("isc_attach_database", status);
  size_t length =
      file_length > 0 ? static_cast<size_t>(file_length) : (file_name ? std::strlen(file_name) : 0);
  c.Arg("file_length", Num(file_length));
  c.Arg("file", Quoted(file_name ? file_name : "", length));
  c.Arg("db", HandleText(handle));
  c.Arg("dpb_length", Num(dpb_length));
  c.Arg("dpb", Hex(dpb ? dpb : "", dpb && dpb_length > 0 ? static_cast<size_t>(dpb_length) : 0));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  // The handle must be zero on entry; new handles are taken from next_db.
  if (!handle || *handle) return c.Fail(Simple(kBadDbHandle));
  *handle = s.next_db++;
  s.databases[*handle] = true;
  c.Out("db", Num(*handle));
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_database_info(ISC_STATUS* status, isc_db_handle* handle,
                                         short item_length, const ISC_SCHAR* items,
                                         short buffer_length, ISC_SCHAR* buffer) {
  Call c("isc_database_info", status);
  c.Arg("db", HandleText(handle));
  c.Arg("items",
        Hex(items ? items : "", items && item_length > 0 ? static_cast<size_t>(item_length) : 0));
  c.Arg("buffer_length", Num(buffer_length));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  if (!ValidDatabase(s, handle)) return c.Fail(Simple(kBadDbHandle));
  std::string answer;
  // A scripted answer is given as it is, cut to the buffer length, whatever items are asked for.
  // Otherwise only the SQL dialect item is known, answered as one byte, and every other item is
  // answered as unknown.
  if (s.script.has_db_info_answer) {
    answer = s.script.db_info_answer.substr(
        0, buffer_length > 0 ? static_cast<size_t>(buffer_length) : 0);
  } else {
    const int dialect = s.script.dialect;
    answer = EngineInfo(items, item_length, buffer_length,
                        [dialect](unsigned char item, std::string* v) {
                          if (item != isc_info_db_sql_dialect) return false;
                          *v = Le(dialect, 1);
                          return true;
                        });
  }
  // Both branches keep the answer at most buffer_length bytes long.
  if (buffer) std::memcpy(buffer, answer.data(), answer.size());
  c.Out("answer", Hex(answer));
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_detach_database(ISC_STATUS* status, isc_db_handle* handle) {
  Call c("isc_detach_database", status);
  c.Arg("db", HandleText(handle));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  if (!ValidDatabase(s, handle)) return c.Fail(Simple(kBadDbHandle));
  // Counts every appearance of this database in a live transaction's TEB list. Any nonzero count
  // refuses the detach, with the count as the text's argument.
  long open = 0;
  for (const auto& t : s.transactions) {
    for (unsigned db : t.second.databases) open += db == *handle ? 1 : 0;
  }
  if (open > 0) return c.Fail({isc_arg_gds, kOpenTrans, isc_arg_number, open, isc_arg_end});
  // Statements allocated on the database are freed with it, and their handles become unknown.
  for (auto it = s.statements.begin(); it != s.statements.end();) {
    it = it->second.database == *handle ? s.statements.erase(it) : std::next(it);
  }
  s.databases.erase(*handle);
  *handle = 0;
  c.Out("db", "0");
  return c.Ok();
}

// ---- Transactions -------------------------------------------------------------

namespace {
// The transaction existence block of isc_start_multiple, as Firebird reads it.
struct TransactionEntry {
  isc_db_handle* database;
  int tpb_length;
  const ISC_SCHAR* tpb;
};
}  // namespace

FAKE_EXPORT ISC_STATUS isc_start_multiple(ISC_STATUS* status, isc_tr_handle* handle, short count,
                                          void* vector) {
  Call c("isc_start_multiple", status);
  c.Arg("tr", HandleText(handle));
  c.Arg("count", Num(count));
  // The vector is read as an array of count entries: database handle pointer, TPB length, TPB
  // pointer.
  const TransactionEntry* teb = static_cast<const TransactionEntry*>(vector);
  // Only the first 16 entries are traced, but every entry is checked below.
  for (short i = 0; teb && i < count && i < 16; ++i) {
    const TransactionEntry& e = teb[i];
    std::string prefix = "teb" + Num(i) + ".";
    c.Arg((prefix + "db").c_str(), HandleText(e.database));
    c.Arg((prefix + "tpb_length").c_str(), Num(e.tpb_length));
    c.Arg(
        (prefix + "tpb").c_str(),
        Hex(e.tpb ? e.tpb : "", e.tpb && e.tpb_length > 0 ? static_cast<size_t>(e.tpb_length) : 0));
  }
  if (c.injected()) return c.Injected();
  State& s = c.state();
  // The handle must be zero on entry. The TPBs are not checked.
  if (!handle || *handle) return c.Fail(Simple(kBadTransHandle));
  if (count <= 0 || !teb) return c.Fail(Simple(kBadTebForm));
  TransactionState t;
  for (short i = 0; i < count; ++i) {
    // One bad database handle fails the whole start, and no transaction is made.
    if (!ValidDatabase(s, teb[i].database)) return c.Fail(Simple(kBadDbHandle));
    t.databases.push_back(*teb[i].database);
  }
  *handle = s.next_tr++;
  s.transactions[*handle] = t;
  c.Out("tr", Num(*handle));
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* handle) {
  // Commit and rollback end the transaction in the same way here.
  Call c("isc_commit_transaction", status);
  return EndTransactionCall(c, handle, false);
}

FAKE_EXPORT ISC_STATUS isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* handle) {
  Call c("isc_rollback_transaction", status);
  return EndTransactionCall(c, handle, false);
}

#ifndef FAKECLIENT_PRE6
FAKE_EXPORT ISC_STATUS fb_cancel_operation(ISC_STATUS* status, isc_db_handle* handle,
                                           ISC_USHORT option) {
  // Only fb_cancel_raise wakes a hanging call; other options just succeed. This call can run while
  // another hangs because the hanging call's wait released CallLock. With no call hanging, the
  // request stays set, and the next scripted hang fails at once.
  Call c("fb_cancel_operation", status);
  c.Arg("db", HandleText(handle));
  c.Arg("option", Num(option));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  if (!ValidDatabase(s, handle)) return c.Fail(Simple(kBadDbHandle));
  if (option == fb_cancel_raise) {
    s.cancel_requested = true;
    Cancelled().notify_all();
  }
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_rollback_retaining(ISC_STATUS* status, isc_tr_handle* handle) {
  // Ends nothing: the transaction and its handle stay usable.
  Call c("isc_rollback_retaining", status);
  return EndTransactionCall(c, handle, true);
}
#endif

// ---- Statements ---------------------------------------------------------------

FAKE_EXPORT ISC_STATUS isc_dsql_alloc_statement2(ISC_STATUS* status, isc_db_handle* db,
                                                 isc_stmt_handle* stmt) {
  Call c("isc_dsql_alloc_statement2", status);
  c.Arg("db", HandleText(db));
  c.Arg("stmt", HandleText(stmt));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  if (!ValidDatabase(s, db)) return c.Fail(Simple(kBadDbHandle));
  // The statement handle must be zero on entry.
  if (!stmt || *stmt) return c.Fail(Simple(kBadStmtHandle));
  *stmt = s.next_stmt++;
  s.statements[*stmt].database = *db;
  c.Out("stmt", Num(*stmt));
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* tr,
                                        isc_stmt_handle* stmt, unsigned short length,
                                        const ISC_SCHAR* text, unsigned short dialect, XSQLDA* da) {
  Call c("isc_dsql_prepare", status);
  std::string sql;
  // A length of 0 means the text ends at its first zero byte.
  if (text) sql.assign(text, length ? length : std::strlen(text));
  c.Arg("tr", HandleText(tr));
  c.Arg("stmt", HandleText(stmt));
  c.Arg("length", Num(length));
  c.Arg("dialect", Num(dialect));
  c.Arg("sqlda", da ? "sqln=" + Num(da->sqln) : "null");
  c.Arg("sql", Quoted(sql));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  StatementState* st = FindStatement(s, stmt);
  if (!st) return c.Fail(Simple(kBadStmtHandle));
  if (!ValidTransaction(s, tr)) return c.Fail(Simple(kBadTransHandle));
  // The previous cursor, cursor name and preparation are cleared before matching, so a prepare
  // that fails leaves the statement unprepared.
  st->cursor_open = false;
  st->at_end = false;
  st->has_cursor_name = false;
  st->prepared = false;
  const Statement* def = nullptr;
  // With no statement blocks in the script, every text gets the default statement. Otherwise the
  // first block in script order is chosen that has no match text or whose match text occurs in the
  // SQL.
  if (s.script.statements.empty()) {
    def = &s.default_statement;
  } else {
    for (const Statement& candidate : s.script.statements) {
      if (!candidate.has_match || sql.find(candidate.match) != std::string::npos) {
        def = &candidate;
        break;
      }
    }
  }
  if (!def) {
    c.Note("no statement block of the script matches the text");
    return c.FailWithTexts(
        Simple(kDsqlError),
        {"Dynamic SQL Error",
         "fake client: no statement block of the script matches the prepared text"});
  }
  // This check comes after the statement was unprepared, so a bad descriptor version also leaves
  // it unprepared.
  if (da && da->version != SQLDA_VERSION1) return c.Fail(SqldaVersionError(da->version));
  st->def = def;
  st->prepared = true;
  // Without scripted parameters, each marker that CountMarkers finds in the text becomes one
  // nullable VARCHAR(32).
  if (def->has_params) {
    st->params = def->params;
  } else {
    Variable v;
    v.sqltype = SQL_VARYING | 1;
    v.length = 32;
    st->params.assign(static_cast<size_t>(fake::CountMarkers(sql)), v);
  }
  c.Out("block", def == &s.default_statement ? "default" : "line" + Num(def->line));
  // Output columns are described as isc_dsql_describe does, including setting only sqld when sqln
  // is too small.
  if (da) {
    da->sqld = static_cast<ISC_SHORT>(def->columns.size());
    if (da->sqld <= da->sqln) {
      for (size_t i = 0; i < def->columns.size(); ++i)
        FillVariable(&da->sqlvar[i], def->columns[i]);
    }
    c.Out("sqld", Num(da->sqld));
  }
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_dsql_sql_info(ISC_STATUS* status, isc_stmt_handle* stmt,
                                         short item_length, const ISC_SCHAR* items,
                                         short buffer_length, ISC_SCHAR* buffer) {
  Call c("isc_dsql_sql_info", status);
  c.Arg("stmt", HandleText(stmt));
  c.Arg("items",
        Hex(items ? items : "", items && item_length > 0 ? static_cast<size_t>(item_length) : 0));
  c.Arg("buffer_length", Num(buffer_length));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  StatementState* st = FindStatement(s, stmt);
  if (!st) return c.Fail(Simple(kBadStmtHandle));
  if (!st->prepared) return c.Fail(Simple(kInfoUnprepared));
  const size_t size = buffer_length > 0 ? static_cast<size_t>(buffer_length) : 0;
  const Statement* def = st->def;
  // memchr looks for the statement type item anywhere in the item list.
  bool asks_kind = items && item_length > 0 &&
                   std::memchr(items, isc_info_sql_stmt_type, static_cast<size_t>(item_length));
  std::string answer;
  // A scripted kind answer replaces the whole answer, cut to the buffer, but only when the
  // statement type is among the items asked for.
  if (def->has_kind_answer && asks_kind) {
    answer = def->kind_answer.substr(0, size);
  } else {
    // The select count is the number of rows fetched so far while a cursor is open, and 0
    // otherwise. The update, delete and insert counts are always 0.
    const int64_t fetched = st->cursor_open ? static_cast<int64_t>(st->next_row) : 0;
    answer = DsqlInfo(items, item_length, buffer_length,
                      [def, fetched](unsigned char item, std::string* v) {
                        if (item == isc_info_sql_stmt_type) {
                          *v = Le(def->Kind(), 4);
                          return true;
                        }
                        if (item == isc_info_sql_records) {
                          *v = Clumplet(isc_info_req_update_count, Le(0, 4)) +
                               Clumplet(isc_info_req_delete_count, Le(0, 4)) +
                               Clumplet(isc_info_req_select_count, Le(fetched, 4)) +
                               Clumplet(isc_info_req_insert_count, Le(0, 4)) +
                               std::string(1, static_cast<char>(kInfoEnd));
                          return true;
                        }
                        return false;
                      });
  }
  // The whole buffer is zeroed before the answer is copied, so bytes after the answer read as 0.
  if (buffer) {
    std::memset(buffer, 0, size);
    std::memcpy(buffer, answer.data(), answer.size());
  }
  c.Out("answer", Hex(answer));
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_dsql_describe_bind(ISC_STATUS* status, isc_stmt_handle* stmt,
                                              unsigned short da_version, XSQLDA* da) {
  Call c("isc_dsql_describe_bind", status);
  return Describe(c, stmt, da_version, da, true);
}

FAKE_EXPORT ISC_STATUS isc_dsql_describe(ISC_STATUS* status, isc_stmt_handle* stmt,
                                         unsigned short da_version, XSQLDA* da) {
  Call c("isc_dsql_describe", status);
  return Describe(c, stmt, da_version, da, false);
}

FAKE_EXPORT ISC_STATUS isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* tr,
                                         isc_stmt_handle* stmt, unsigned short dialect,
                                         const XSQLDA* in, const XSQLDA* out) {
  Call c("isc_dsql_execute2", status);
  return Execute(c, tr, stmt, dialect, in, out, true);
}

FAKE_EXPORT ISC_STATUS isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* tr,
                                        isc_stmt_handle* stmt, unsigned short dialect,
                                        const XSQLDA* in) {
  Call c("isc_dsql_execute", status);
  return Execute(c, tr, stmt, dialect, in, nullptr, false);
}

FAKE_EXPORT ISC_STATUS isc_dsql_set_cursor_name(ISC_STATUS* status, isc_stmt_handle* stmt,
                                                const ISC_SCHAR* name, unsigned short type) {
  Call c("isc_dsql_set_cursor_name", status);
  std::string cursor = name ? name : "";
  c.Arg("stmt", HandleText(stmt));
  c.Arg("name", Quoted(cursor));
  c.Arg("type", Num(type));
  if (c.injected()) return c.Injected();
  StatementState* st = FindStatement(c.state(), stmt);
  if (!st) return c.Fail(Simple(kBadStmtHandle));
  // Setting the same name again succeeds. A different name is refused, with the first name as the
  // text's argument.
  if (st->has_cursor_name && st->cursor_name != cursor) {
    return c.Fail({isc_arg_gds, kDeclErr, isc_arg_gds, kCursorRedefined, isc_arg_string,
                   c.Text(st->cursor_name), isc_arg_end});
  }
  st->has_cursor_name = true;
  st->cursor_name = cursor;
  return c.Ok();
}

#ifndef FAKECLIENT_LACKING_FETCH
FAKE_EXPORT ISC_STATUS isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* stmt,
                                      unsigned short da_version, const XSQLDA* da) {
  Call c("isc_dsql_fetch", status);
  c.Arg("stmt", HandleText(stmt));
  c.Arg("da_version", Num(da_version));
  c.Arg("sqld", da ? Num(da->sqld) : "null");
  if (c.injected()) return c.Injected();
  StatementState* st = FindStatement(c.state(), stmt);
  if (!st) return c.Fail(Simple(kBadStmtHandle));
  // Checks run in this order: handle, open cursor, end already reported, descriptor present,
  // descriptor version, variable count.
  if (!st->cursor_open) return c.Fail(CursorNotOpen());
  if (st->at_end) return c.Fail(Simple(kReqSync));
  if (!da) return c.Fail({isc_arg_gds, kSqldaErr, isc_arg_gds, kNoOutputSqlda, isc_arg_end});
  if (da->version != SQLDA_VERSION1) return c.Fail(SqldaVersionError(da->version));
  const Statement* def = st->def;
  if (da->sqld != static_cast<long>(def->columns.size())) {
    return c.Fail(WrongCount(static_cast<long>(def->columns.size()), da->sqld));
  }
  // Past the last row, the fetch answers 100 once and marks the end; a further fetch fails with
  // kReqSync.
  if (st->next_row >= def->rows.size()) {
    st->at_end = true;
    return c.NoMoreRows();
  }
  std::string why;
  if (!WriteRow(da, def->columns, def->rows[st->next_row], &why)) {
    c.Note(why);
    return c.Fail(Simple(kSqldaValueErr));
  }
  // A row counts as fetched only once it has been written.
  ++st->next_row;
  c.Out("row", Num(static_cast<long long>(st->next_row)));
  return c.Ok();
}
#endif

FAKE_EXPORT ISC_STATUS isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* stmt,
                                               unsigned short option) {
  Call c("isc_dsql_free_statement", status);
  c.Arg("stmt", HandleText(stmt));
  c.Arg("option", Num(option));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  StatementState* st = FindStatement(s, stmt);
  if (!st) return c.Fail(Simple(kBadStmtHandle));
  // The option bits are tested drop first, then unprepare, then close, so only one takes effect.
  // Drop erases the statement and zeroes the handle; unprepare closes any cursor and forgets the
  // statement block.
  if (option & DSQL_drop) {
    s.statements.erase(*stmt);
    *stmt = 0;
  } else if (option & DSQL_unprepare) {
    st->cursor_open = false;
    st->at_end = false;
    st->prepared = false;
    st->def = nullptr;
  } else if (option & DSQL_close) {
    // Closing a cursor that isn't open fails as a reclose.
    if (!st->cursor_open) return c.Fail(Simple(kCursorCloseErr));
    st->cursor_open = false;
    st->at_end = false;
  }
  c.Out("stmt", Num(*stmt));
  return c.Ok();
}

// ---- Values -------------------------------------------------------------------

FAKE_EXPORT ISC_LONG isc_vax_integer(const ISC_SCHAR* ptr, short length) {
  Call c("isc_vax_integer", nullptr, false);
  // As Firebird: lengths 1 to 4, the last byte signed; 0 for anything else.
  bool readable = ptr && length > 0 && length <= 4;
  c.Arg("bytes", Hex(ptr ? ptr : "", readable ? static_cast<size_t>(length) : 0));
  c.Arg("length", Num(length));
  ISC_LONG value = 0;
  if (readable) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(ptr);
    uint32_t v = 0;
    int shift = 0;
    // The lower bytes are added unsigned, and the last byte is sign-extended before its shift. The
    // bytes FF FF with length 2 give 255 plus 0xFFFFFF00, which is -1. Working in uint32_t avoids
    // shifting a negative signed value.
    for (short i = 0; i + 1 < length; ++i, shift += 8) v += static_cast<uint32_t>(p[i]) << shift;
    v += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[length - 1])))
         << shift;
    value = static_cast<ISC_LONG>(v);
  }
  c.Plain(Num(value));
  return value;
}

FAKE_EXPORT void isc_decode_date(const ISC_QUAD* date, void* times_arg) {
  Call c("isc_decode_date", nullptr, false);
  struct tm* times = static_cast<struct tm*>(times_arg);
  if (!date || !times) {
    c.Arg("date", "null");
    c.Plain("nothing");
    return;
  }
  ISC_TIMESTAMP ts;
  // The eight bytes are read as a timestamp, date then time, by copying rather than by casting the
  // pointer.
  std::memcpy(&ts, date, sizeof ts);
  c.Arg("date", Num(ts.timestamp_date));
  c.Arg("time", Num(ts.timestamp_time));
  // DecodeDateInto clears the whole struct tm first, so the time must be set after it.
  DecodeDateInto(ts.timestamp_date, times);
  DecodeTimeInto(ts.timestamp_time, times);
  c.Plain(DateText(*times) + " " + TimeText(*times));
}

FAKE_EXPORT void isc_decode_sql_date(const ISC_DATE* date, void* times_arg) {
  Call c("isc_decode_sql_date", nullptr, false);
  struct tm* times = static_cast<struct tm*>(times_arg);
  if (!date || !times) {
    c.Arg("date", "null");
    c.Plain("nothing");
    return;
  }
  c.Arg("date", Num(*date));
  DecodeDateInto(*date, times);
  c.Plain(DateText(*times));
}

FAKE_EXPORT void isc_decode_sql_time(const ISC_TIME* time, void* times_arg) {
  Call c("isc_decode_sql_time", nullptr, false);
  struct tm* times = static_cast<struct tm*>(times_arg);
  if (!time || !times) {
    c.Arg("time", "null");
    c.Plain("nothing");
    return;
  }
  c.Arg("time", Num(*time));
  // DecodeTimeInto sets only hours, minutes and seconds, so the struct is cleared here first.
  std::memset(times, 0, sizeof *times);
  DecodeTimeInto(*time, times);
  c.Plain(TimeText(*times));
}

// ---- Blobs --------------------------------------------------------------------

FAKE_EXPORT ISC_STATUS isc_open_blob2(ISC_STATUS* status, isc_db_handle* db, isc_tr_handle* tr,
                                      isc_blob_handle* blob, ISC_QUAD* id, ISC_USHORT bpb_length,
                                      const ISC_UCHAR* bpb) {
  Call c("isc_open_blob2", status);
  c.Arg("db", HandleText(db));
  c.Arg("tr", HandleText(tr));
  c.Arg("blob", HandleText(blob));
  c.Arg("id", id ? Hex(id, sizeof *id) : "null");
  c.Arg("bpb_length", Num(bpb_length));
  c.Arg("bpb", Hex(bpb ? bpb : reinterpret_cast<const ISC_UCHAR*>(""), bpb ? bpb_length : 0));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  if (!ValidDatabase(s, db)) return c.Fail(Simple(kBadDbHandle));
  if (!ValidTransaction(s, tr)) return c.Fail(Simple(kBadTransHandle));
  if (!blob || *blob) return c.Fail(Simple(kBadBlobHandle));
  if (!id) return c.Fail(Simple(kBadBlobId));
  // The id's eight bytes form the key that is compared with the script's blob ids.
  std::string key(reinterpret_cast<const char*>(id), sizeof *id);
  BlobState b;
  b.transaction = *tr;
  if (key != std::string(8, '\0')) {
    // The loop doesn't stop at a match, so with repeated ids the last one in the script wins.
    for (const Blob& candidate : s.script.blobs) {
      if (candidate.id == key) b.def = &candidate;
    }
    if (!b.def) return c.Fail(Simple(kBadBlobId));
  }
  *blob = s.next_blob++;
  s.blobs[*blob] = b;
  c.Out("blob", Num(*blob));
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_blob_info(ISC_STATUS* status, isc_blob_handle* blob, short item_length,
                                     const ISC_SCHAR* items, short buffer_length,
                                     ISC_SCHAR* buffer) {
  Call c("isc_blob_info", status);
  c.Arg("blob", HandleText(blob));
  c.Arg("items",
        Hex(items ? items : "", items && item_length > 0 ? static_cast<size_t>(item_length) : 0));
  c.Arg("buffer_length", Num(buffer_length));
  if (c.injected()) return c.Injected();
  BlobState* b = FindBlob(c.state(), blob);
  if (!b) return c.Fail(Simple(kBadBlobHandle));
  const Blob* def = b->def;
  const int64_t total = def ? static_cast<int64_t>(def->content.size()) : 0;
  const int64_t segment = def ? def->segment_size : 0;
  // The segment count is the content length divided by the segment size, rounded up, plus the
  // scripted empty segments. For example, 10 bytes in segments of 4 give 3, plus any empty ones.
  const int64_t segments = (total == 0 ? 0 : (total + segment - 1) / segment) +
                           (def ? static_cast<int64_t>(def->empty_segments.size()) : 0);
  // The longest segment is the segment size, or the whole content when that is shorter.
  const int64_t max = total < segment ? total : segment;
  std::string answer =
      EngineInfo(items, item_length, buffer_length, [&](unsigned char item, std::string* v) {
        // Each of the four items can be replaced by a scripted value; the blob type defaults to 0.
        switch (item) {
          case isc_info_blob_num_segments:
            *v = Le(def && def->has_info_segments ? def->info_segments : segments, 4);
            return true;
          case isc_info_blob_max_segment:
            *v = Le(def && def->has_info_max ? def->info_max : max, 4);
            return true;
          case isc_info_blob_total_length:
            *v = Le(def && def->has_info_total ? def->info_total : total, 4);
            return true;
          case isc_info_blob_type:
            *v = Le(def && def->has_info_type ? def->info_type : 0, 1);
            return true;
          default: return false;
        }
      });
  if (buffer) std::memcpy(buffer, answer.data(), answer.size());
  c.Out("answer", Hex(answer));
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_get_segment(ISC_STATUS* status, isc_blob_handle* blob,
                                       unsigned short* actual, unsigned short buffer_length,
                                       ISC_SCHAR* buffer) {
  Call c("isc_get_segment", status);
  c.Arg("blob", HandleText(blob));
  c.Arg("buffer_length", Num(buffer_length));
  if (c.injected()) return c.Injected();
  BlobState* b = FindBlob(c.state(), blob);
  if (!b) return c.Fail(Simple(kBadBlobHandle));
  const std::string empty;
  const std::string& content = b->def ? b->def->content : empty;
  // Scripted empty segments come first at their position, and only between segments. Such a call
  // returns 0 bytes with success and counts that empty segment as read.
  if (b->segment_left == 0 && b->def && b->empty_segments_read < b->def->empty_segments.size() &&
      b->def->empty_segments[b->empty_segments_read] == b->position) {
    ++b->empty_segments_read;
    if (actual) *actual = 0;
    c.Out("actual", "0");
    return c.Ok();
  }
  // At the end of the content, the call returns 0 bytes and kSegstrEof, and does so again every
  // time it is called.
  if (b->position >= content.size()) {
    if (actual) *actual = 0;
    c.Out("actual", "0");
    return c.Fail(Simple(kSegstrEof));
  }
  // A new segment is the segment size or what is left, whichever is shorter.
  if (b->segment_left == 0) {
    size_t left = content.size() - b->position;
    b->segment_left = left < b->def->segment_size ? left : b->def->segment_size;
  }
  // A buffer shorter than the segment gets part of it and kSegment, and the next call goes on in
  // the same segment. Content of 10 bytes in segments of 4, read with a buffer of 3, gives 3
  // (kSegment), 1, 3 (kSegment), 1, 2, then kSegstrEof.
  size_t n = buffer_length < b->segment_left ? buffer_length : b->segment_left;
  if (n && buffer) std::memcpy(buffer, content.data() + b->position, n);
  b->position += n;
  b->segment_left -= n;
  if (actual) *actual = static_cast<unsigned short>(n);
  c.Out("actual", Num(static_cast<long long>(n)));
  if (b->segment_left > 0) return c.Fail(Simple(kSegment));
  return c.Ok();
}

FAKE_EXPORT ISC_STATUS isc_close_blob(ISC_STATUS* status, isc_blob_handle* blob) {
  Call c("isc_close_blob", status);
  c.Arg("blob", HandleText(blob));
  if (c.injected()) return c.Injected();
  State& s = c.state();
  if (!FindBlob(s, blob)) return c.Fail(Simple(kBadBlobHandle));
  // The handle is forgotten and zeroed, so another close of it fails as an invalid handle.
  s.blobs.erase(*blob);
  *blob = 0;
  c.Out("blob", "0");
  return c.Ok();
}

// ---- Errors -------------------------------------------------------------------

FAKE_EXPORT ISC_LONG isc_sqlcode(const ISC_STATUS* status) {
  Call c("isc_sqlcode", nullptr, false);
  c.Arg("vector", VectorText(status));
  State& s = c.state();
  ISC_LONG result = -999;
  // A vector equal to the last remembered failure that has a scripted SQL code gives that code.
  if (status && s.last.active && s.last.has_sqlcode && Matches(status, s.last.vector)) {
    result = s.last.sqlcode;
  } else if (status) {
    // As Firebird: an isc_sqlerr entry gives its number; otherwise the first
    // code's SQL code, -999 when it has none.
    bool have = false;
    // The scan stops at isc_arg_end, or one entry short of ISC_STATUS_LENGTH, where a kind would
    // have no argument left.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
      if (status[i] == isc_arg_gds) {
        // For example, CursorAlreadyOpen's vector holds kSqlErr first, so its number, -502, is
        // returned. WrongCount's first code is kDsqlError, giving -902. A code not in kMessages
        // leaves -999.
        if (status[i + 1] == kSqlErr) {
          // Firebird returns the entry two after the code, the number.
          result = i + 3 < ISC_STATUS_LENGTH ? static_cast<ISC_LONG>(status[i + 3]) : 0;
          break;
        }
        if (!have) {
          const Message* m = FindMessage(status[i + 1]);
          if (m) result = m->sqlcode;
          have = true;
        }
        i += 2;
      } else {
        // Entries of other kinds are skipped together with their arguments: three entries for
        // cstring, two for the rest.
        i += status[i] == isc_arg_cstring ? 3 : 2;
      }
    }
  }
  c.Plain(Num(result));
  return result;
}

// Each call puts one message into buffer, moves *vector past it and returns the text's length, or
// 0 when no message is left. After prepare's FailWithTexts, successive calls give "Dynamic SQL
// Error", then the no-match text, then 0.
FAKE_EXPORT ISC_LONG isc_interprete(ISC_SCHAR* buffer, ISC_STATUS** vector) {
  Call c("isc_interprete", nullptr, false);
  const ISC_STATUS* p = vector ? *vector : nullptr;
  c.Arg("vector", VectorText(p));
  if (!buffer || !p) {
    c.Plain("0");
    return 0;
  }
  State& s = c.state();
  LastFailure& last = s.last;
  std::string text;
  const ISC_STATUS* next = p;
  bool have = false;
  if (last.active && !last.messages.empty()) {
    if (Matches(p, last.vector)) {
      // The first text of a scripted failure; the walk then stands at its end.
      text = last.messages[0];
      // Given the remembered vector, the first text is returned and the walk moves to the vector's
      // isc_arg_end entry: for 3 entries, end is p + 2 in the caller's copy. Each later call with
      // *vector there gives the next text until the texts run out.
      last.end = p + last.vector.size() - 1;
      last.next = 1;
      next = last.end;
      have = true;
    } else if (p == last.end && *p == isc_arg_end && last.next < last.messages.size()) {
      text = last.messages[last.next++];
      have = true;
    }
  }
  if (!have) {
    // Without scripted texts, each call words one code and its arguments from kMessages. At
    // isc_arg_end, or at an entry with no text, it returns 0 and leaves *vector as it was.
    if (*p == isc_arg_end || !WalkMessage(p, &text, &next)) {
      c.Plain("0");
      return 0;
    }
  }
  // The text and its terminating zero are copied into buffer.
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *vector = const_cast<ISC_STATUS*>(next);
  c.Plain("length=" + Num(static_cast<long long>(text.size())) + " text=" + Quoted(text));
  return static_cast<ISC_LONG>(text.size());
}
