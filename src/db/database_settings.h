// What the connection and its transaction send besides the fixed items, as
// the settings file sets it in section "DATABASE" (parameter_blocks.h says
// where each item goes):
//
//   Role=<name>           the role the connection works in
//                         (isc_dpb_sql_role_name)
//   Charset=<name>        the character set the server converts text to
//                         (isc_dpb_lc_ctype), such as UTF8
//   ConnectTimeout=<seconds>  how long establishing the connection may take
//                         (isc_dpb_connect_timeout; the embedded engine has
//                         none), 1 to 86400
//   Isolation=Snapshot    every read sees the database as it was when the
//                         transaction started (isc_tpb_concurrency); default
//                         ReadCommitted
//   ReadOnly=Yes          the transaction can't write (isc_tpb_read);
//                         default No
//
// Key names and the words take any letter case; an empty value counts as no
// key. Without the keys the blocks are the ones every run sent before.
//
// Order of calls: ParseDatabaseSettings() once, before connecting, on the
// settings file read at start-up; OpenDatabase() (connection.h) sends them.
//
// Errors: EArgumentError (settings_file.h) for an Isolation or ReadOnly value
// that is none of the words, a ConnectTimeout that is no whole number of
// seconds from 1 to 86400, and for a Role or Charset longer than the 255
// bytes a block can carry. A role or character set the server does not know
// fails the attach with the server's message.
#ifndef QELT_DB_DATABASE_SETTINGS_H_
#define QELT_DB_DATABASE_SETTINGS_H_

#include "db/parameter_blocks.h"

class SettingsFile;

struct DatabaseSettings {
  ConnectionOptions connection;
  TransactionOptions transaction;
};

DatabaseSettings ParseDatabaseSettings(const SettingsFile& file);

#endif  // QELT_DB_DATABASE_SETTINGS_H_
