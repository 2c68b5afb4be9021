// The descriptors the process was started with, on Windows: a result is
// never written through a descriptor's name there, and the console's
// handles are asked for as they are, so there is nothing to note.
#include "platform/platform.h"

namespace platform {

void NoteInheritedDescriptors() {}

}  // namespace platform
