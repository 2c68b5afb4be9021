// The road a result takes to its target, from what the target is.
#include "export/result_road.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::FileStatus;
using platform::FileStep;
using platform::Road;
using platform::TargetFacts;
using platform::TargetKind;

// A header page as the engine writes it: page type 1, page size 8192 and
// on-disk structure version 12 with Firebird's flag.
std::string DatabaseHead(unsigned page_size = 8192, unsigned ods = 0x800C) {
  // Lays out a 32-byte page with the page size at offsets 16 and 17 and the structure version at
  // 18 and 19, each low byte first; for example 8192 is 0x2000, so byte 16 is 0x00 and byte 17 is
  // 0x20, and 0x800C puts 0x0C at 18 and 0x80 at 19.
  std::string head(32, '\0');
  head[0] = 1;
  head[16] = static_cast<char>(page_size & 0xFF);
  head[17] = static_cast<char>(page_size >> 8);
  head[18] = static_cast<char>(ods & 0xFF);
  head[19] = static_cast<char>(ods >> 8);
  return head;
}

// The head is plain text, so IsDatabaseHeader rejects it and the case is decided by kind, rights
// and directory alone.
TargetFacts Existing(bool writable = true) {
  TargetFacts facts;
  facts.kind = TargetKind::kRegular;
  facts.writable = writable;
  facts.head = "earlier result\r\n";
  return facts;
}

// Each case changes only the facts that set it apart from a missing name or from Existing(), so
// the expected road can be traced to those fields.
TEST(ChooseRoadTest, Table) {
  struct Case {
    const char* name;
    TargetFacts facts;
    Road road;
    int refusal_error;  // with Road::kNone
  };
  // Left at its defaults, this TargetFacts is the case named "a new name", which must get
  // kReplace.
  TargetFacts missing;
  TargetFacts missing_dir;
  missing_dir.new_file = TargetFacts::NewFile::kImpossible;
  missing_dir.new_file_error = 2;
  TargetFacts missing_locked_dir = missing_dir;
  missing_locked_dir.new_file = TargetFacts::NewFile::kRefusedByRights;
  missing_locked_dir.new_file_error = 5;
  // This differs from on_a_full_disk only in its NewFile value, which is the one thing that
  // decides between kInPlace and kNone.
  TargetFacts in_locked_dir = Existing();
  in_locked_dir.new_file = TargetFacts::NewFile::kRefusedByRights;
  in_locked_dir.new_file_error = 5;
  TargetFacts on_a_full_disk = Existing();
  on_a_full_disk.new_file = TargetFacts::NewFile::kImpossible;
  on_a_full_disk.new_file_error = 101;
  // Only rename_replaces is cleared here, so this file is written into in place instead of being
  // replaced.
  TargetFacts mounted = Existing();
  mounted.rename_replaces = false;
  TargetFacts read_only = Existing();
  read_only.read_only = true;
  // A file the job may write is still refused, with error 0, once its head passes
  // IsDatabaseHeader.
  TargetFacts database = Existing();
  database.head = DatabaseHead();
  TargetFacts writable_stream;
  writable_stream.kind = TargetKind::kStream;
  writable_stream.writable = true;
  TargetFacts read_stream;
  read_stream.kind = TargetKind::kStream;
  TargetFacts foreign;
  foreign.kind = TargetKind::kForeignStream;
  TargetFacts special;
  special.kind = TargetKind::kSpecial;
  TargetFacts directory;
  directory.kind = TargetKind::kDirectory;
  TargetFacts loop;
  loop.kind = TargetKind::kLoop;

  const Case cases[] = {
      {"a new name", missing, Road::kReplace, 0},
      {"an existing file", Existing(), Road::kReplace, 0},
      {"a new name in a missing directory", missing_dir, Road::kNone, 2},
      {"a new name in a directory the job can't write", missing_locked_dir, Road::kNone, 5},
      {"a file made for the job in a directory it can't write", in_locked_dir, Road::kInPlace, 0},
      // Only the directory's rights send the content into the file: a full
      // disk must not cost the earlier result.
      {"a file whose directory takes nothing else", on_a_full_disk, Road::kNone, 101},
      {"a mount point, or a sticky directory's file of another user", mounted, Road::kInPlace, 0},
      {"a file the job may not write", Existing(false), Road::kNone, 5},
      {"a file without write permission", read_only, Road::kNone, 5},
      {"a database file", database, Road::kNone, 0},
      {"a stream open for writing", writable_stream, Road::kDirect, 0},
      {"a stream open for reading", read_stream, Road::kNone, 5},
      {"a descriptor the process opened itself", foreign, Road::kNone, 0},
      {"a FIFO or a device", special, Road::kDirect, 0},
      {"a directory", directory, Road::kNone, 0},
      {"links that never end", loop, Road::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal starts as a write step with error 99, so any field that ChooseRoad leaves unset
    // shows up in the checks below.
    FileStatus refusal{FileStep::kWrite, 99};
    EXPECT_EQ(ChooseRoad(c.facts, &refusal), c.road);
    // A refused road must report the create step and the case's error, and every other road must
    // leave a status that is ok().
    if (c.road == Road::kNone) {
      EXPECT_EQ(refusal.step, FileStep::kCreate);
      EXPECT_EQ(refusal.error, c.refusal_error);
    } else {
      EXPECT_TRUE(refusal.ok());
    }
  }
}

TEST(IsDatabaseHeaderTest, Table) {
  struct Case {
    const char* name;
    std::string head;
    bool database;
  };
  // Only byte 0 changes, so only the page type check can reject this head.
  std::string wrong_type = DatabaseHead();
  wrong_type[0] = 2;
  // The 19-byte cut keeps the low byte of the version at offset 18 but drops the high byte at
  // offset 19.
  const Case cases[] = {
      {"Firebird 3", DatabaseHead(), true},
      {"Firebird 4 and 5", DatabaseHead(16384, 0x800D), true},
      {"Firebird 2.5", DatabaseHead(4096, 0x800B), true},
      {"InterBase", DatabaseHead(4096, 10), true},
      {"a page size of 64 KiB", DatabaseHead(65536, 0x800D), true},
      {"another page type", wrong_type, false},
      {"an odd page size", DatabaseHead(1000), false},
      {"an unknown structure version", DatabaseHead(8192, 0x8003), false},
      {"cut before the version", DatabaseHead().substr(0, 19), false},
      {"text", "1\tx\r\n2\ty\r\n3\tz\r\n4\tw\r\n5\tv\r\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDatabaseHeader(c.head), c.database);
  }
}

}  // namespace
