// The directory for temporary files on POSIX (POSIX only).
#ifndef QELT_PLATFORM_TEMPORARY_DIRECTORY_POSIX_H_
#define QELT_PLATFORM_TEMPORARY_DIRECTORY_POSIX_H_

#include <string>

namespace platform {

// TMPDIR when it is set and not empty, else /tmp.
std::string TemporaryDirectory();

}  // namespace platform

#endif  // QELT_PLATFORM_TEMPORARY_DIRECTORY_POSIX_H_
