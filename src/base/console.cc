#include "base/console.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/errors.h"

namespace {

constexpr size_t kBufferSize = 128;

class OutputStream {
 public:
  void Bind(const ConsoleDevice& device) { device_ = device; }

  // Appends one line with its CR LF; returns 0 or the number of the first
  // write that failed while the line was added.
  int AppendLine(std::string_view text) {
    BindKind();
    if (kind_ == OutputKind::kUnavailable) return io_error::kOutputUnavailable;
    line_error_ = 0;
    Append(text.data(), text.size());
    Append("\r\n", 2);
    if (kind_ == OutputKind::kCharDevice) Flush();
    return line_error_;
  }

  int ReadInput(char* buffer, size_t capacity, size_t* got) {
    return device_.read_input(buffer, capacity, got);
  }

  void FlushQuietly() {
    if (bound_ && kind_ != OutputKind::kUnavailable) Flush();
  }

 private:
  void BindKind() {
    if (bound_) return;
    kind_ = device_.output_kind();
    bound_ = true;
  }

  void Append(const char* data, size_t size) {
    while (size > 0 && line_error_ == 0) {
      size_t n = std::min(size, kBufferSize - used_);
      std::memcpy(buffer_ + used_, data, n);
      used_ += n;
      data += n;
      size -= n;
      if (used_ == kBufferSize) Flush();
    }
  }

  // Writes the buffer out; the buffer is empty afterwards whatever happened.
  void Flush() {
    if (used_ == 0) return;
    int error = device_.write_output(buffer_, used_);
    used_ = 0;
    if (error != 0 && line_error_ == 0) line_error_ = error;
  }

  ConsoleDevice device_{};
  bool bound_ = false;
  OutputKind kind_ = OutputKind::kOther;
  char buffer_[kBufferSize];
  size_t used_ = 0;
  int line_error_ = 0;
};

OutputStream& Output() {
  static OutputStream stream;
  return stream;
}

// Held while a line is added or the buffer written out.
std::timed_mutex& OutputLock() {
  static std::timed_mutex lock;
  return lock;
}

}  // namespace

void BindConsole(const ConsoleDevice& device) { Output().Bind(device); }

void ConsoleLine(std::string_view text) {
  int error;
  {
    std::lock_guard<std::timed_mutex> hold(OutputLock());
    error = Output().AppendLine(text);
  }
  if (error != 0) throw EInOutError(error);
}

void ConsoleReportLine(std::string_view text) {
  std::lock_guard<std::timed_mutex> hold(OutputLock());
  Output().AppendLine(text);
}

bool ConsoleLastLine(std::string_view text, std::chrono::milliseconds wait) {
  // Never given back: the process ends with this line as its last.
  if (!OutputLock().try_lock_for(wait)) return false;
  Output().AppendLine(text);
  Output().FlushQuietly();
  return true;
}

void FlushConsole() {
  std::lock_guard<std::timed_mutex> hold(OutputLock());
  Output().FlushQuietly();
}

void WaitForEnter() {
  constexpr char kCarriageReturn = 13;
  constexpr char kCtrlZ = 26;
  char buffer[kBufferSize];
  for (;;) {
    size_t got = 0;
    int error = Output().ReadInput(buffer, sizeof buffer, &got);
    if (error != 0) throw EInOutError(error);
    if (got == 0) return;
    // A LF after the CR would be consumed with it; nothing reads standard
    // input after the wait, so it is left where it is.
    for (size_t i = 0; i < got; ++i) {
      if (buffer[i] == kCarriageReturn || buffer[i] == kCtrlZ) return;
    }
  }
}
