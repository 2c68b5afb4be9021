// The short names of result files that are still growing: ".qelt-{process
// id}-{n}". The name says which process made it, so that a later run can tell
// the leftovers of a process that is gone from the files of one still at work.
#ifndef QELT_BASE_TEMPORARY_NAME_H_
#define QELT_BASE_TEMPORARY_NAME_H_

#include <string>

// The name for the `number`th file of the process `process_id`.
std::string TemporaryName(unsigned long process_id, unsigned number);

// True when `name` is such a name; sets *process_id to the process that made it.
bool ParseTemporaryName(const std::string& name, unsigned long* process_id);

#endif  // QELT_BASE_TEMPORARY_NAME_H_
