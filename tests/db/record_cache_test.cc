#include "db/record_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string TextOf(size_t row) { return std::string(600, static_cast<char>('a' + row % 26)) + std::to_string(row); }

// Rows spread over several row blocks and text blocks (a text block holds
// 1 MiB, so about 1700 of these rows).
void Fill(RecordCache* cache, size_t rows) {
  cache->Reset(2);
  for (size_t row = 0; row < rows; ++row) {
    uint8_t* nulls;
    uint64_t* slots = cache->BeginRow(&nulls);
    std::string text = TextOf(row);
    slots[0] = row;
    nulls[0] = 0;
    slots[1] = cache->StoreText(text.data(), text.size());
    nulls[1] = row % 3 == 0;
    cache->CommitRow();
  }
}

uint64_t SlotOf(const RecordCache& cache, size_t row, size_t field) {
  return cache.RowSlots(row)[field];
}

TEST(RecordCacheTest, HoldsEveryRowAndItsText) {
  RecordCache cache;
  Fill(&cache, 5500);
  ASSERT_EQ(cache.row_count(), 5500u);
  for (size_t row : {0u, 999u, 1000u, 1701u, 5499u}) {
    EXPECT_EQ(SlotOf(cache, row, 0), row);
    EXPECT_EQ(cache.RowNulls(row)[1] != 0, row % 3 == 0);
    EXPECT_EQ(cache.Text(SlotOf(cache, row, 1)), TextOf(row));
  }
}

// Releasing a range must leave every row outside it whole, text included:
// under ASan a text block given back too early shows as a use after free.
TEST(RecordCacheTest, ReleasingARangeKeepsTheRowsAroundIt) {
  struct Case {
    size_t first, end;
  };
  const Case cases[] = {{0, 999}, {0, 1000}, {0, 2999}, {1000, 3500}, {2000, 5500},
                        {3000, 4000}, {0, 5500}, {5000, 9999}};
  for (const Case& c : cases) {
    RecordCache cache;
    Fill(&cache, 5500);
    // Released as a reader moving through the range does it.
    for (size_t end = c.first + 1000; end < c.end; end += 1000) cache.ReleaseRows(c.first, end);
    cache.ReleaseRows(c.first, c.end);
    // Whole blocks only: a block the range covers in part keeps its rows.
    size_t kept_from = std::min<size_t>(c.end, 5500) / 1000 * 1000;
    if (c.end >= 5500) kept_from = 5500;
    for (size_t row = 0; row < 5500; row += 37) {
      if (row >= c.first && row < kept_from) continue;
      EXPECT_EQ(SlotOf(cache, row, 0), row) << c.first << ".." << c.end;
      EXPECT_EQ(cache.Text(SlotOf(cache, row, 1)), TextOf(row)) << c.first << ".." << c.end;
    }
  }
}

TEST(RecordCacheTest, AnUncommittedRowIsNotCounted) {
  RecordCache cache;
  Fill(&cache, 3);
  uint8_t* nulls;
  uint64_t* slots = cache.BeginRow(&nulls);
  slots[0] = 77;
  EXPECT_EQ(cache.row_count(), 3u);
  slots = cache.BeginRow(&nulls);
  slots[0] = 4;
  cache.CommitRow();
  EXPECT_EQ(SlotOf(cache, 3, 0), 4u);
}

}  // namespace
