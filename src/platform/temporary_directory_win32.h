// The directory for temporary files on Windows (Windows only).
#ifndef QELT_PLATFORM_TEMPORARY_DIRECTORY_WIN32_H_
#define QELT_PLATFORM_TEMPORARY_DIRECTORY_WIN32_H_

#include <string>

namespace platform {

// The system's temporary path (from TMP, TEMP or the user's profile), ending
// with its separator; empty when it can't be had.
std::string TemporaryDirectory();

}  // namespace platform

#endif  // QELT_PLATFORM_TEMPORARY_DIRECTORY_WIN32_H_
