// The descriptors the process was started with (POSIX only): noted once by
// NoteInheritedDescriptors() before anything else opens a file.
#ifndef QELT_PLATFORM_DESCRIPTORS_POSIX_H_
#define QELT_PLATFORM_DESCRIPTORS_POSIX_H_

namespace platform {

// True when `fd` was open when the process started; before the descriptors
// are noted, when it is open.
bool InheritedDescriptor(int fd);

}  // namespace platform

#endif  // QELT_PLATFORM_DESCRIPTORS_POSIX_H_
