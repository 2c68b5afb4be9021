// Which road a result takes to its target, decided before the commit from
// what the platform found out about the target (platform::TargetFacts), so
// that what is left after the commit is only what can't be undone.
//
//   platform::FileStatus refusal;
//   platform::Road road = ChooseRoad(facts, &refusal);
//   if (road == platform::Road::kNone) ... refusal.error is the cause ...
//
// The roads:
// - a new name, or an existing file whose directory takes new files: a new
//   file replaces it (kReplace);
// - an existing file the process may write, where no new file can replace
//   it (the directory refuses new files by its rights or a read-only file
//   system, or the file is a mount point of its own, or a sticky directory
//   keeps it for its owner): the content goes into the file (kInPlace);
// - a FIFO, a device, or a stream the process was started with: written as
//   it is (kDirect).
// Refused: a directory, a stream the process opened itself, links that never
// end, a file without write permission, and a Firebird database file, whose
// first bytes are a database header page.
#ifndef QELT_EXPORT_RESULT_ROAD_H_
#define QELT_EXPORT_RESULT_ROAD_H_

#include <string_view>

#include "platform/platform.h"

platform::Road ChooseRoad(const platform::TargetFacts& facts, platform::FileStatus* refusal);

// True when `head`, a file's first bytes, is the start of a Firebird or
// InterBase database: a header page of a known page size and on-disk
// structure version.
bool IsDatabaseHeader(std::string_view head);

#endif  // QELT_EXPORT_RESULT_ROAD_H_
