// The running executable's own path on POSIX, for the program directory and
// the error report (POSIX only).
#ifndef QELT_PLATFORM_PROGRAM_PATH_POSIX_H_
#define QELT_PLATFORM_PROGRAM_PATH_POSIX_H_

#include <string>

namespace platform {

// The executable's full path as the kernel knows it, whatever name it was
// started by; empty when it can't be read.
std::string ProgramPath();

}  // namespace platform

#endif  // QELT_PLATFORM_PROGRAM_PATH_POSIX_H_
