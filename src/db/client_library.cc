/*
 * Loads the client library once and binds each required entry point into a ClientCalls table,
 * leaving the calendar calls and the cancel call null where the library lacks them.
 * ClientLibrary() keeps that table in a function-local static, so the first caller bears the load
 * and its failure. The remaining functions turn a status vector into an error message and
 * exception, or refuse a calendar call that was not bound.
 */
#include "db/client_library.h"

#include "base/errors.h"
#include "db/ib_errors.h"
#include "platform/platform.h"

namespace {

// The SQL code that RaiseDatabaseError maps to EIBInterBaseRoleError instead of EIBInterBaseError.
constexpr ISC_LONG kNoPermissionSqlCode = -551;
// Room for one text piece from interprete; DatabaseErrorText reuses it for every piece.
constexpr size_t kMessageBufferSize = 20480;

// A missing entry point ends the load: the platform's own error text wins when it gives one, else
// a client error names the library file and the entry point.
void* Bind(void* library, const char* name) {
  void* entry = platform::LibrarySymbol(library, name);
  if (!entry) {
    std::string system_message;
    if (platform::MissingSymbolError(&system_message)) throw EWin32Error(system_message);
    throw EIBClientError(std::string("InterBase library ") + platform::ClientLibraryFileName() +
                         " lacks the entry point " + name +
                         ". Please install InterBase to use this functionality");
  }
  return entry;
}

// Casts the untyped address to the exact pointer type of the table field, so each call keeps the
// signature of its declaration.
template <typename Call>
void BindCall(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(Bind(library, name));
}

ClientCalls Load() {
  // A library may install signal handlers of its own as it loads.
  platform::HoldStopSignals();
  // The signals are restored before the null check, so the throw below leaves them as they were at
  // start-up.
  void* library = platform::LoadLibrary(platform::ClientLibraryFileName());
  platform::RestoreStopSignals();
  if (!library) {
    throw EIBClientError(std::string("InterBase library ") + platform::ClientLibraryFileName() +
                         " not found in the path. Please install InterBase to use this "
                         "functionality");
  }
  // Value-initialized, so every call pointer not bound below starts as null.
  ClientCalls c{};
  BindCall(library, "isc_attach_database", &c.attach_database);
  BindCall(library, "isc_database_info", &c.database_info);
  BindCall(library, "isc_detach_database", &c.detach_database);
  BindCall(library, "isc_start_multiple", &c.start_multiple);
  BindCall(library, "isc_commit_transaction", &c.commit_transaction);
  BindCall(library, "isc_rollback_transaction", &c.rollback_transaction);
  BindCall(library, "isc_dsql_alloc_statement2", &c.dsql_alloc_statement2);
  BindCall(library, "isc_dsql_prepare", &c.dsql_prepare);
  BindCall(library, "isc_dsql_sql_info", &c.dsql_sql_info);
  BindCall(library, "isc_dsql_describe_bind", &c.dsql_describe_bind);
  BindCall(library, "isc_dsql_describe", &c.dsql_describe);
  BindCall(library, "isc_dsql_execute2", &c.dsql_execute2);
  BindCall(library, "isc_dsql_set_cursor_name", &c.dsql_set_cursor_name);
  BindCall(library, "isc_dsql_execute", &c.dsql_execute);
  BindCall(library, "isc_dsql_fetch", &c.dsql_fetch);
  BindCall(library, "isc_dsql_free_statement", &c.dsql_free_statement);
  BindCall(library, "isc_vax_integer", &c.vax_integer);
  BindCall(library, "isc_decode_date", &c.decode_date);
  BindCall(library, "isc_open_blob2", &c.open_blob2);
  BindCall(library, "isc_blob_info", &c.blob_info);
  BindCall(library, "isc_get_segment", &c.get_segment);
  BindCall(library, "isc_close_blob", &c.close_blob);
  BindCall(library, "isc_sqlcode", &c.sqlcode);
  BindCall(library, "isc_interprete", &c.interprete);
  // A library without isc_rollback_retaining predates version 6 and its
  // calendar calls; those are then refused when a value needs them.
  if (platform::LibrarySymbol(library, "isc_rollback_retaining")) {
    // Once the probe has found isc_rollback_retaining, a missing calendar call fails the whole
    // load like any required call.
    BindCall(library, "isc_decode_sql_date", &c.decode_sql_date);
    BindCall(library, "isc_decode_sql_time", &c.decode_sql_time);
  }
  // Only a time limit needs it; a library without it can't be asked to stop
  // a call, and the limit then ends the run without asking.
  c.cancel_operation = reinterpret_cast<decltype(c.cancel_operation)>(
      platform::LibrarySymbol(library, "fb_cancel_operation"));
  return c;
}

[[noreturn]] void RaiseVersion6Missing(const char* name) {
  throw EIBClientError(std::string(name) +
                       " is an InterBase 6 function. Please upgrade to InterBase 6 to use "
                       "this functonality");
}

}  // namespace

const ClientCalls& ClientLibrary() {
  // If Load throws, the static stays uninitialized and the next call tries the load again.
  static const ClientCalls calls = Load();
  return calls;
}

std::string DatabaseErrorText(const ISC_STATUS* status) {
  const ClientCalls& c = ClientLibrary();
  std::string text;
  std::string piece(kMessageBufferSize, '\0');
  // interprete advances this pointer past each entry it renders, so it needs a non-const copy.
  ISC_STATUS* vector = const_cast<ISC_STATUS*>(status);
  // Each call writes the next message into piece and returns its length; 0 ends the loop.
  while (c.interprete(&piece[0], &vector) > 0) {
    // Pieces are separated by CR LF unless the previous text already ends in LF: "a" and "b" give
    // "a\r\nb".
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += piece.c_str();
  }
  // Only one trailing period goes: "x." gives "x", "x.." gives "x.".
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

void RaiseDatabaseError(const ISC_STATUS* status) {
  ISC_LONG sql_code = ClientLibrary().sqlcode(status);
  std::string message = DatabaseErrorText(status);
  if (sql_code == kNoPermissionSqlCode) {
    throw EIBInterBaseRoleError(std::move(message));
  }
  throw EIBInterBaseError(std::move(message));
}

bool StatusHolds(const ISC_STATUS* status, ISC_STATUS code) {
  // The vector is a chain of (kind, value...) entries ending with isc_arg_end.
  for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
    // An isc_arg_gds entry carries an error code in its next slot: {isc_arg_gds, isc_segment,
    // isc_arg_end} holds isc_segment.
    if (status[i] == isc_arg_gds && status[i + 1] == code) return true;
    // A cstring argument takes three slots (kind, length, pointer); every other kind takes two.
    // The loop bound keeps i + 1 inside the array.
    i += status[i] == isc_arg_cstring ? 3 : 2;
  }
  return false;
}

void CheckStatus(const ISC_STATUS* status) {
  // The second entry is the call's result: 0 success, above 0 failure.
  if (status[1] > 0) RaiseDatabaseError(status);
}

void DecodeSqlDate(const ISC_DATE* date, struct tm* out) {
  const ClientCalls& c = ClientLibrary();
  // Refused with a client error rather than called through a null pointer.
  if (!c.decode_sql_date) RaiseVersion6Missing("isc_decode_sql_date");
  c.decode_sql_date(date, out);
}

void DecodeSqlTime(const ISC_TIME* time, struct tm* out) {
  const ClientCalls& c = ClientLibrary();
  if (!c.decode_sql_time) RaiseVersion6Missing("isc_decode_sql_time");
  c.decode_sql_time(time, out);
}
