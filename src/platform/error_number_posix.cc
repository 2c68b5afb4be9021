#include "platform/error_number_posix.h"

#include <cerrno>

namespace platform {

int RunTimeErrorNumber(int errno_value) {
  switch (errno_value) {
    case ENOENT: return 2;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    // errno 5 would read as "access denied"; the system's number for a
    // device I/O error says what happened.
    case EIO: return 1117;
    default: return errno_value;
  }
}

}  // namespace platform
