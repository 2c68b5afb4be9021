// The record cache when its spill file fails: the failure is raised with its
// error number, and the rows held stay whole, so nothing read later is wrong.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "base/errors.h"
#include "db/record_cache.h"
#include "scoped_variable.h"

namespace {

std::string TextOf(size_t row) { return std::string(600, static_cast<char>('a' + row % 26)); }

// Appends rows until `end` is counted or the cache raises; returns the
// message raised, empty when none was.
std::string FillTo(RecordCache* cache, size_t end) {
  try {
    for (size_t row = cache->row_count(); row < end; ++row) {
      size_t room;
      uint64_t* slots = cache->BeginRows(&room);
      int16_t* nulls = RowBlock::NullFlags(slots, 2);
      std::string text = TextOf(row);
      slots[0] = row;
      nulls[0] = 0;
      slots[1] = cache->StoreText(text.data(), text.size());
      nulls[1] = row % 3 == 0;
      cache->CommitRows(1);
    }
  } catch (const EInOutError& e) {
    return e.message();
  }
  return "";
}

void ExpectRowsInOrder(RecordCache* cache, size_t rows) {
  size_t next = 0;
  while (std::unique_ptr<RowBlock> block = cache->TakeBlock()) {
    for (size_t i = 0; i < block->size(); ++i, ++next) {
      ASSERT_EQ(block->Slots(i)[0], next);
      ASSERT_EQ(block->Nulls(i)[1] != 0, next % 3 == 0);
      ASSERT_EQ(block->Text(block->Slots(i)[1]), TextOf(next));
    }
  }
  EXPECT_EQ(next, rows);
}

TEST(RecordCacheSpillFailureTest, AMissingTemporaryDirectoryIsRaised) {
  RecordCache cache;
  cache.Reset(2, 600);
  {
    ScopedVariable missing("TMPDIR", "/nonexistent/qelt-test");
    EXPECT_EQ(FillTo(&cache, 20000), "Datei nicht gefunden");
  }
  // What was held is still there; the next spill makes the file.
  EXPECT_GT(cache.row_count(), 0u);
  EXPECT_EQ(FillTo(&cache, 20000), "");
  ExpectRowsInOrder(&cache, 20000);
}

// A file size limit fails a spill midway through a block, after earlier
// spills went well: the part written is written over by the next spill.
TEST(RecordCacheSpillFailureTest, AFailedWriteIsRaisedAndLeavesTheRowsWhole) {
  RecordCache cache;
  cache.Reset(2, 600);
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = (size_t{3} << 20) + 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string message = FillTo(&cache, 30000);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(message, "E/A-Fehler 27");  // EFBIG
  EXPECT_GT(cache.row_count(), 10000u);
  EXPECT_EQ(FillTo(&cache, 30000), "");
  ExpectRowsInOrder(&cache, 30000);
}

}  // namespace
