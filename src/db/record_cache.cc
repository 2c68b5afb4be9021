#include "db/record_cache.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTextBlockBits = 20;
constexpr size_t kTextBlockSize = size_t{1} << kTextBlockBits;  // 1 MiB
constexpr int kLengthBits = 16;

}  // namespace

void RecordCache::Reset(size_t field_count) {
  field_count_ = field_count;
  row_count_ = 0;
  rows_.clear();
  text_blocks_.clear();
  text_used_ = 0;
}

uint64_t* RecordCache::BeginRow(uint8_t** nulls) {
  size_t block = row_count_ / kRowsPerBlock;
  if (block == rows_.size()) {
    size_t n = kRowsPerBlock * field_count_;
    // Its rows' text goes to the current block or later ones.
    size_t first_text = text_blocks_.empty() ? 0 : text_blocks_.size() - 1;
    // Not zeroed: a row's slots and flags are all written before it counts.
    rows_.push_back({std::unique_ptr<uint64_t[]>(new uint64_t[n]),
                     std::unique_ptr<uint8_t[]>(new uint8_t[n]), first_text});
  }
  size_t start = (row_count_ % kRowsPerBlock) * field_count_;
  *nulls = rows_[block].nulls.get() + start;
  return rows_[block].slots.get() + start;
}

void RecordCache::ReleaseRows(size_t first, size_t end) {
  end = std::min(end, row_count_);
  const size_t first_block = first / kRowsPerBlock;
  // The last block counts as filled once the range reaches the last row.
  const size_t end_block =
      end == row_count_ ? (end + kRowsPerBlock - 1) / kRowsPerBlock : end / kRowsPerBlock;
  for (size_t block = first_block; block < end_block; ++block) {
    rows_[block].slots.reset();
    rows_[block].nulls.reset();
  }
  if (text_blocks_.empty() || end_block <= first_block) return;
  // The rows before the range have their text in text blocks up to the one
  // the range's first row block started in, the rows after it from the one
  // their own first block started in. The last text block stays, as new
  // text would go there.
  size_t low = first_block == 0 ? 0 : rows_[first_block].first_text_block + 1;
  size_t high = end_block < rows_.size() ? rows_[end_block].first_text_block
                                         : text_blocks_.size() - 1;
  for (size_t block = low; block < high; ++block) text_blocks_[block].reset();
}

uint64_t RecordCache::StoreText(const char* data, size_t size) {
  // A value never straddles two blocks; its length always fits one.
  if (text_blocks_.empty() || kTextBlockSize - text_used_ < size) {
    text_blocks_.push_back(std::unique_ptr<char[]>(new char[kTextBlockSize]));
    text_used_ = 0;
  }
  uint64_t position = ((text_blocks_.size() - 1) << kTextBlockBits) + text_used_;
  if (size > 0) std::memcpy(text_blocks_.back().get() + text_used_, data, size);
  text_used_ += size;
  return (position << kLengthBits) | size;
}

std::string_view RecordCache::Text(uint64_t slot) const {
  size_t size = slot & ((uint64_t{1} << kLengthBits) - 1);
  uint64_t position = slot >> kLengthBits;
  const char* block = text_blocks_[position >> kTextBlockBits].get();
  return std::string_view(block + (position & (kTextBlockSize - 1)), size);
}
