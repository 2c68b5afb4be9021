#include "platform/error_number_posix.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "base/errors.h"

namespace {

// What the report says for each errno a console or file operation can meet.
TEST(RunTimeErrorNumberTest, MessagesSayWhatHappened) {
  struct Case {
    int errno_value;
    const char* message;
  } cases[] = {
      {ENOENT, "Datei nicht gefunden"},
      {EACCES, "Dateizugriff verweigert"},
      {EPERM, "Dateizugriff verweigert"},
      {EMFILE, "Zu viele geöffnete Dateien"},
      {ENFILE, "Zu viele geöffnete Dateien"},
      {ENOSPC, "Zu wenig Speicherplatz"},
      {EDQUOT, "Zu wenig Speicherplatz"},
      // A hung-up terminal: an I/O error, not a refused access.
      {EIO, "E/A-Fehler 1117"},
      {EBADF, "E/A-Fehler 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errno_value);
    EXPECT_EQ(EInOutError::MessageFor(platform::RunTimeErrorNumber(c.errno_value)), c.message);
  }
}

}  // namespace
