// The process's end on POSIX.
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

void EndProcessAtOnce(int status) { _exit(status); }

}  // namespace platform
