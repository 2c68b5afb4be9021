#include "db/record_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string TextOf(size_t row, size_t length = 600) {
  return std::string(length, static_cast<char>('a' + row % 26)) + std::to_string(row);
}

// The most text a row of TextOf(row, length) stores, for rows below 10^8.
size_t MostText(size_t length = 600) { return length + 8; }

// Appends rows `first` to `end` - 1: the row number, and a text that is NULL
// in every third row. One row at a time, or `in_runs` as many at a time as
// the cache gives room for.
void Fill(RecordCache* cache, size_t first, size_t end, size_t text_length = 600,
          bool in_runs = false) {
  for (size_t row = first; row < end;) {
    size_t room;
    uint64_t* record = cache->BeginRows(&room);
    ASSERT_GE(room, 1u);
    if (!in_runs) room = 1;
    size_t filled = 0;
    for (; filled < room && row < end; ++filled, ++row, record += cache->row_words()) {
      int16_t* nulls = RowBlock::NullFlags(record, 2);
      std::string text = TextOf(row, text_length);
      record[0] = row;
      nulls[0] = 0;
      record[1] = cache->StoreText(text.data(), text.size());
      nulls[1] = row % 3 == 0;
    }
    cache->CommitRows(filled);
  }
}

// Checks that `block` holds the rows from *next_row on, whole and in order.
void CheckBlock(const RowBlock& block, size_t* next_row, size_t text_length = 600) {
  for (size_t i = 0; i < block.size(); ++i, ++*next_row) {
    EXPECT_EQ(block.Slots(i)[0], *next_row);
    EXPECT_EQ(block.Nulls(i)[1] != 0, *next_row % 3 == 0);
    EXPECT_EQ(block.Text(block.Slots(i)[1]), TextOf(*next_row, text_length));
  }
}

// Takes and checks every block the cache holds; returns their sizes.
std::vector<size_t> TakeAndCheck(RecordCache* cache, size_t* next_row, size_t text_length = 600) {
  std::vector<size_t> sizes;
  while (std::unique_ptr<RowBlock> block = cache->TakeBlock()) {
    sizes.push_back(block->size());
    CheckBlock(*block, next_row, text_length);
  }
  return sizes;
}

TEST(RecordCacheTest, HoldsEveryRowAndItsTextInBlocksOf1000) {
  RecordCache cache;
  cache.Reset(2, MostText());
  Fill(&cache, 0, 5500);
  EXPECT_EQ(cache.row_count(), 5500u);
  size_t next_row = 0;
  EXPECT_EQ(TakeAndCheck(&cache, &next_row),
            (std::vector<size_t>{1000, 1000, 1000, 1000, 1000, 500}));
  EXPECT_EQ(next_row, 5500u);
  // Taking the rows doesn't uncount them.
  EXPECT_EQ(cache.row_count(), 5500u);
}

// A block stands on its own: taken while the cache goes on filling, and
// dropped at once, it leaves every other row whole. Under ASan, text given
// back too early shows as a use after free.
TEST(RecordCacheTest, BlocksTakenWhileFillingLeaveTheOthersWhole) {
  RecordCache cache;
  cache.Reset(2, MostText());
  size_t next_row = 0;
  // Taken as a reader that streams them does it: each once it is full.
  for (size_t row = 0; row < 4001; ++row) {
    Fill(&cache, row, row + 1);
    if (cache.LastBlockFull()) CheckBlock(*cache.TakeBlock(), &next_row);
    EXPECT_LT(row + 1 - next_row, RecordCache::kRowsPerBlock);
  }
  EXPECT_EQ(next_row, 4000u);
  EXPECT_EQ(TakeAndCheck(&cache, &next_row), (std::vector<size_t>{1}));
  EXPECT_EQ(cache.TakeBlock(), nullptr);
}

// Long rows fill a block with fewer rows: its text stays near 4 MiB.
TEST(RecordCacheTest, ABlockOfLongRowsHoldsFewerRows) {
  const size_t length = 40000;
  RecordCache cache;
  cache.Reset(2, MostText(length));
  Fill(&cache, 0, 300, length);
  size_t next_row = 0;
  std::vector<size_t> sizes = TakeAndCheck(&cache, &next_row, length);
  EXPECT_EQ(next_row, 300u);
  ASSERT_GE(sizes.size(), 3u);
  // The row that takes a block's text to 4 MiB is its last.
  size_t first = 0;
  for (size_t i = 0; i + 1 < sizes.size(); ++i) {
    size_t row = first;
    for (size_t text = 0; text < (size_t{4} << 20); ++row) text += TextOf(row, length).size();
    EXPECT_EQ(sizes[i], row - first) << i;
    first = row;
  }
}

// Rows held beyond a few MiB wait in the spill file: memory stays small for
// 30 MB of rows, and every block comes back whole, slots, nulls and text,
// in its order.
TEST(RecordCacheTest, ManyRowsAreHeldInLittleMemory) {
  const size_t max_held = size_t{8} << 20;
  RecordCache cache;
  cache.Reset(2, MostText());
  for (size_t row = 0; row < 50000; row += 500) {
    Fill(&cache, row, row + 500);
    ASSERT_LT(cache.held_bytes(), max_held) << row;
  }
  size_t next_row = 0;
  EXPECT_EQ(TakeAndCheck(&cache, &next_row), std::vector<size_t>(50, 1000));
  EXPECT_EQ(next_row, 50000u);
  EXPECT_EQ(cache.row_count(), 50000u);
}

// Blocks taken while others are still held and spilled: those in memory
// before the file, the file's, and the newest come in row order, also after
// the file was read empty and filled again, and with a new block whose first
// row is not committed.
TEST(RecordCacheTest, BlocksTakenWhileSpillingComeInOrder) {
  RecordCache cache;
  cache.Reset(2, MostText());
  size_t next_row = 0;
  auto take = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      std::unique_ptr<RowBlock> block = cache.TakeBlock();
      ASSERT_NE(block, nullptr) << next_row;
      CheckBlock(*block, &next_row);
    }
  };
  Fill(&cache, 0, 12000);
  take(2);
  Fill(&cache, 12000, 20000);
  take(10);
  Fill(&cache, 20000, 30500);
  take(15);
  EXPECT_EQ(TakeAndCheck(&cache, &next_row).size(), 4u);
  EXPECT_EQ(next_row, 30500u);

  // Read empty, the file takes the next blocks again.
  Fill(&cache, 30500, 60500);
  take(3);
  size_t room;
  cache.BeginRows(&room);
  EXPECT_EQ(TakeAndCheck(&cache, &next_row).size(), 27u);
  EXPECT_EQ(next_row, 60500u);
  EXPECT_EQ(cache.TakeBlock(), nullptr);
  EXPECT_EQ(cache.row_count(), 60500u);
}

TEST(RecordCacheTest, AnUncommittedRowIsNotCounted) {
  RecordCache cache;
  cache.Reset(2, MostText());
  Fill(&cache, 0, 3);
  size_t room;
  uint64_t* slots = cache.BeginRows(&room);
  slots[0] = 77;
  EXPECT_EQ(cache.row_count(), 3u);
  Fill(&cache, 3, 4);
  size_t next_row = 0;
  EXPECT_EQ(TakeAndCheck(&cache, &next_row), (std::vector<size_t>{4}));

  // A new block whose first row was begun but not committed holds no rows.
  Fill(&cache, 4, 1004);
  while (cache.LastBlockFull()) TakeAndCheck(&cache, &next_row);
  cache.BeginRows(&room);
  EXPECT_EQ(cache.TakeBlock(), nullptr);
  EXPECT_EQ(cache.row_count(), 1004u);
}

// Rows filled in runs make the blocks that rows filled one at a time make:
// each ends at 1000 rows, or at the row whose text passes 4 MiB, however
// much less than the most the rows store.
TEST(RecordCacheTest, RowsInRunsMakeTheSameBlocks) {
  struct Case {
    size_t text_length;
    size_t most;
    size_t rows;
  };
  for (const Case& c : {Case{10, 20, 2500}, Case{600, 700, 3100}, Case{5000, 5010, 2000},
                        Case{5000, 40000, 1000}}) {
    RecordCache single;
    single.Reset(2, MostText(c.text_length));
    Fill(&single, 0, c.rows, c.text_length);
    RecordCache runs;
    runs.Reset(2, c.most);
    Fill(&runs, 0, c.rows, c.text_length, true);
    EXPECT_EQ(runs.row_count(), c.rows);
    size_t next_single = 0;
    size_t next_runs = 0;
    EXPECT_EQ(TakeAndCheck(&runs, &next_runs, c.text_length),
              TakeAndCheck(&single, &next_single, c.text_length))
        << c.text_length << " bytes of text, at most " << c.most;
    EXPECT_EQ(next_runs, c.rows);
  }
}

}  // namespace
