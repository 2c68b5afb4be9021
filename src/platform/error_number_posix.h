// Maps errno values onto the run-time's error numbers (POSIX only).
#ifndef QELT_PLATFORM_ERROR_NUMBER_POSIX_H_
#define QELT_PLATFORM_ERROR_NUMBER_POSIX_H_

namespace platform {

// The run-time number for an errno value where both mean the same
// (ENOENT 2, EMFILE/ENFILE 4, EACCES/EPERM 5, ENOSPC/EDQUOT 101, EIO 1117,
// the device I/O error); any other errno keeps its own number.
int RunTimeErrorNumber(int errno_value);

}  // namespace platform

#endif  // QELT_PLATFORM_ERROR_NUMBER_POSIX_H_
