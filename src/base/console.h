// The console: standard output as qelt writes it, and the wait for ENTER.
//
// Every line any part of the program shows goes through ConsoleLine(): the
// text's bytes and CR LF are appended to a 128-byte buffer. On a terminal the
// buffer is written out at the end of every line; on a file or a pipe only
// when it is full and at the end of the process (FlushConsole()). After
// each line, a failed write of standard output raises EInOutError with the
// error number; further bytes of that line are dropped, as the stream stops
// accepting writes once one has failed.
//
// The error report goes through the same stream with ConsoleReportLine(),
// which never raises. WaitForEnter() reads and discards standard input up to a
// CR, a Ctrl+Z or the end of input; a failed read raises EInOutError.
//
// Any thread may write lines: each is added whole, never mixed with another
// thread's. ConsoleLastLine() is for a thread that ends the process: its line
// is the last one, and a line another thread tries to write after it waits
// for good (until the process ends).
//
// The console reaches standard output and input through a ConsoleDevice that
// the program binds once, before its first line (the platform's functions);
// tests bind their own.
#ifndef QELT_BASE_CONSOLE_H_
#define QELT_BASE_CONSOLE_H_

#include <chrono>
#include <cstddef>
#include <string_view>

enum class OutputKind {
  kCharDevice,   // a terminal: every console line is written out at its end
  kOther,        // a file or a pipe: written when the buffer is full
  kUnavailable,  // standard output can't be used at all
};

struct ConsoleDevice {
  // What standard output is; asked once, when the first console line is made.
  OutputKind (*output_kind)();
  // Writes all bytes; returns 0 or the run-time error number of the failure.
  int (*write_output)(const char* data, size_t size);
  // Reads at most `capacity` bytes; returns 0 with *got (0 at the end of
  // input), or the run-time error number of the failure.
  int (*read_input)(char* buffer, size_t capacity, size_t* got);
};

void BindConsole(const ConsoleDevice& device);

// Writes one console line; raises EInOutError when standard output fails.
void ConsoleLine(std::string_view text);

// Writes one console line and ignores any failure.
void ConsoleReportLine(std::string_view text);

// Writes one console line and everything the buffer holds, ignoring any
// failure, and keeps the console from every later line. Returns false, having
// written nothing, when another thread's line has not been added within
// `wait` (its write blocks). No console function may be called after it.
bool ConsoleLastLine(std::string_view text, std::chrono::milliseconds wait);

// Writes out what the buffer holds; a failure is ignored. Called at the end
// of the process, and before bytes reach standard output another way, so
// that they come after every line before them.
void FlushConsole();

// Waits for ENTER on standard input; raises EInOutError on a failed read.
void WaitForEnter();

#endif  // QELT_BASE_CONSOLE_H_
