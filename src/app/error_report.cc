/*
 * Builds the error report's text from an error's kind, the module and offset of the code that
 * raised it, and its message, then hands it to the console as an ordinary line or as the last line
 * before the process ends.
 */
#include "app/error_report.h"

#include <cstdio>

#include "base/console.h"
#include "base/errors.h"
#include "platform/platform.h"

namespace {

constexpr size_t kMaxReportLength = 1023;

}  // namespace

std::string ErrorReportText(const std::string& kind, const std::string& module, uint32_t offset,
                            const std::string& message) {
  char hex[9];
  // Nine bytes hold eight hex digits and the terminator; an offset of 255 gives 000000FF.
  std::snprintf(hex, sizeof hex, "%08X", offset);
  std::string text = "Exception " + kind + " in Modul " + module + " bei " + hex + ".\n" + message;
  if (!message.empty() && message.back() != '.') text += '.';
  // The period is added before the cut, so a cut text can lose it.
  if (text.size() > kMaxReportLength) text.resize(kMaxReportLength);
  return text;
}

namespace {

// The report for `error`, with the module and offset of the code that raised it.
std::string ReportText(const Error& error) {
  platform::CodeLocation where = platform::LocateCode(error.raise_address());
  return ErrorReportText(error.kind(), where.module, where.offset, error.message());
}

}  // namespace

void ReportError(const Error& error) { ConsoleReportLine(ReportText(error)); }

bool ReportLastError(const Error& error, std::chrono::milliseconds wait) {
  return ConsoleLastLine(ReportText(error), wait);
}
