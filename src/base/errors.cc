/*
 * Builds the run-time error objects. The two-argument Error constructor records its own return
 * address as the place the error was raised, while the three-argument one takes that address from
 * another error. EInOutError turns a run-time error number into its German message through
 * MessageFor.
 */
#include "base/errors.h"

#include <utility>

// Not inlined, so the return address is the raising code's.
__attribute__((noinline)) Error::Error(const char* kind, std::string message)
    : kind_(kind),
      message_(std::move(message)),
      raise_address_(__builtin_extract_return_addr(__builtin_return_address(0))) {}

Error::Error(const char* kind, std::string message, const void* raise_address)
    : kind_(kind), message_(std::move(message)), raise_address_(raise_address) {}

EInOutError::EInOutError(int error_number) : Error("EInOutError", MessageFor(error_number)) {}

std::string EInOutError::MessageFor(int error_number) {
  switch (error_number) {
    case io_error::kFileNotFound: return "Datei nicht gefunden";
    case io_error::kInvalidFileName: return "Ungültiger Dateiname";
    case io_error::kTooManyOpenFiles: return "Zu viele geöffnete Dateien";
    case io_error::kAccessDenied: return "Dateizugriff verweigert";
    case io_error::kReadPastEnd: return "Versuch hinter dem Dateiende zu lesen";
    case io_error::kDiskFull: return "Zu wenig Speicherplatz";
    case io_error::kInvalidNumericInput: return "Ungültige numerische Eingabe";
    // Any number without a case of its own, such as kOutputUnavailable or a system error number,
    // gets the general form: 103 gives "E/A-Fehler 103".
    default: return "E/A-Fehler " + std::to_string(error_number);
  }
}
