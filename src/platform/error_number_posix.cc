#include "platform/error_number_posix.h"

#include <cerrno>

#include "base/errors.h"

namespace platform {

int RunTimeErrorNumber(int errno_value) {
  switch (errno_value) {
    case ENOENT: return io_error::kFileNotFound;
    case EMFILE:
    case ENFILE: return io_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM: return io_error::kAccessDenied;
    case ENOSPC:
    case EDQUOT: return io_error::kDiskFull;
    // errno 5 would read as "access denied"; the system's number for a
    // device I/O error says what happened.
    case EIO: return io_error::kDeviceIoError;
    default: return errno_value;
  }
}

}  // namespace platform
