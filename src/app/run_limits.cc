#include "app/run_limits.h"

#include "base/errors.h"

namespace {

constexpr int kMaxSeconds = 86400;

std::optional<int> Seconds(const char* key, const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  int seconds = 0;
  bool valid = true;
  for (char c : *text) {
    if (c < '0' || c > '9' || seconds > kMaxSeconds) {
      valid = false;
      break;
    }
    seconds = seconds * 10 + (c - '0');
  }
  if (!valid || seconds < 1 || seconds > kMaxSeconds) {
    throw EArgumentError::InvalidSetting(key, *text, "ganze Sekunden von 1 bis 86400");
  }
  return seconds;
}

}  // namespace

RunLimits ParseRunLimits(const std::optional<std::string>& timeout,
                         const std::optional<std::string>& connect_timeout) {
  RunLimits limits;
  limits.timeout_seconds = Seconds("Timeout", timeout);
  limits.connect_timeout_seconds = Seconds("ConnectTimeout", connect_timeout);
  return limits;
}
