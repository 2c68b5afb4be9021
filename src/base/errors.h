// The error types of the run-time layer, and the base all of qelt's errors share.
//
// Every failure travels as an exception derived from Error. It carries the
// type's name as the error report shows it ("EInOutError"), its message, and
// the address of the code that raised it, so the report can name the module
// and offset. Exactly one place, the run sequence (Run()), reports them.
#ifndef QELT_BASE_ERRORS_H_
#define QELT_BASE_ERRORS_H_

#include <exception>
#include <string>

class Error : public std::exception {
 public:
  // Records the caller's code address as the place the error was raised.
  Error(const char* kind, std::string message);
  // For an error that stands for another one: raised where that one was.
  Error(const char* kind, std::string message, const void* raise_address);

  const char* kind() const { return kind_; }
  const std::string& message() const { return message_; }
  const void* raise_address() const { return raise_address_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  const char* kind_;
  std::string message_;
  const void* raise_address_;
};

// The run-time's error numbers that console and file errors report. The
// platform maps the system's errors onto them; any other system error keeps
// its own number.
namespace io_error {
constexpr int kFileNotFound = 2;
constexpr int kInvalidFileName = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kReadPastEnd = 100;
constexpr int kDiskFull = 101;           // also a short write
constexpr int kOutputUnavailable = 103;  // standard output can't be used at all
constexpr int kInputUnavailable = 104;   // standard input can't be used at all
constexpr int kInvalidNumericInput = 106;
constexpr int kDeviceIoError = 1117;
}  // namespace io_error

// A console or file read or write error, by its run-time error number.
class EInOutError : public Error {
 public:
  explicit EInOutError(int error_number);

  // The German message for a run-time error number ("Datei nicht gefunden").
  static std::string MessageFor(int error_number);
};

// A file that can't be opened for reading.
class EFOpenError : public Error {
 public:
  explicit EFOpenError(std::string message) : Error("EFOpenError", std::move(message)) {}
};

// A file that can't be created.
class EFCreateError : public Error {
 public:
  explicit EFCreateError(std::string message) : Error("EFCreateError", std::move(message)) {}
};

// A stream write that failed ("Stream-Write-Fehler").
class EWriteError : public Error {
 public:
  explicit EWriteError(std::string message) : Error("EWriteError", std::move(message)) {}
};

// Memory exhausted ("Zu wenig Arbeitsspeicher").
class EOutOfMemory : public Error {
 public:
  EOutOfMemory() : Error("EOutOfMemory", "Zu wenig Arbeitsspeicher") {}
};

// A failed system call, by the system's error code.
class EWin32Error : public Error {
 public:
  explicit EWin32Error(std::string message) : Error("EWin32Error", std::move(message)) {}
};

// An argument longer than the command line's 4096-byte limit, or a value in
// the settings file that its key does not take: refused before connecting.
class EArgumentError : public Error {
 public:
  explicit EArgumentError(std::string message) : Error("EArgumentError", std::move(message)) {}

};

// The run's time limit ran out (the settings file's [JOB] Timeout).
class ETimeoutError : public Error {
 public:
  explicit ETimeoutError(std::string message) : Error("ETimeoutError", std::move(message)) {}
  ETimeoutError(std::string message, const void* raise_address)
      : Error("ETimeoutError", std::move(message), raise_address) {}
};

#endif  // QELT_BASE_ERRORS_H_
