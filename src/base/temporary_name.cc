#include "base/temporary_name.h"

namespace {

constexpr char kPrefix[] = ".qelt-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
// Enough for any process id and counter; a longer run of digits is no name of ours.
constexpr size_t kMaxDigits = 10;

// Reads a run of 1 to kMaxDigits digits at `*at`, moving past it.
bool ReadNumber(const std::string& name, size_t* at, unsigned long* value) {
  const size_t start = *at;
  *value = 0;
  while (*at < name.size() && name[*at] >= '0' && name[*at] <= '9') {
    if (*at - start == kMaxDigits) return false;
    *value = *value * 10 + static_cast<unsigned long>(name[*at] - '0');
    ++*at;
  }
  return *at > start;
}

}  // namespace

std::string TemporaryName(unsigned long process_id, unsigned number) {
  return kPrefix + std::to_string(process_id) + "-" + std::to_string(number);
}

bool ParseTemporaryName(const std::string& name, unsigned long* process_id) {
  if (name.compare(0, kPrefixLength, kPrefix) != 0) return false;
  size_t at = kPrefixLength;
  unsigned long counter;
  if (!ReadNumber(name, &at, process_id)) return false;
  if (at >= name.size() || name[at] != '-') return false;
  ++at;
  return ReadNumber(name, &at, &counter) && at == name.size();
}
