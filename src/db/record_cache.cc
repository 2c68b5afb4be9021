#include "db/record_cache.h"

namespace {

constexpr int kLengthBits = 16;
constexpr size_t kMaxTextPerBlock = size_t{4} << 20;

}  // namespace

RowBlock::RowBlock(size_t field_count, size_t rows, size_t text_capacity)
    : field_count_(field_count),
      capacity_(rows),
      // Not zeroed: a row's slots and flags are all written before it counts.
      slots_(new uint64_t[rows * field_count]),
      nulls_(new uint8_t[rows * field_count]) {
  text_.reserve(text_capacity);
}

std::string_view RowBlock::Text(uint64_t slot) const {
  size_t size = slot & ((uint64_t{1} << kLengthBits) - 1);
  return std::string_view(text_.data() + (slot >> kLengthBits), size);
}

size_t RowBlock::bytes() const {
  return capacity_ * field_count_ * (sizeof(uint64_t) + sizeof(uint8_t)) + text_.capacity();
}

void RecordCache::Reset(size_t field_count) {
  field_count_ = field_count;
  row_count_ = 0;
  blocks_.clear();
  text_hint_ = 0;
}

uint64_t* RecordCache::BeginRow(uint8_t** nulls) {
  if (blocks_.empty() || LastBlockFull()) {
    blocks_.push_back(std::make_unique<RowBlock>(field_count_, kRowsPerBlock, text_hint_));
  }
  RowBlock& block = *blocks_.back();
  *nulls = block.nulls_.get() + block.size_ * field_count_;
  return block.slots_.get() + block.size_ * field_count_;
}

bool RecordCache::LastBlockFull() const {
  if (blocks_.empty()) return false;
  const RowBlock& block = *blocks_.back();
  return block.size_ == block.capacity_ || block.text_.size() >= kMaxTextPerBlock;
}

void RecordCache::CommitRow() {
  ++blocks_.back()->size_;
  ++row_count_;
  if (LastBlockFull()) text_hint_ = blocks_.back()->text_.size();
}

uint64_t RecordCache::StoreText(const char* data, size_t size) {
  std::string& text = blocks_.back()->text_;
  uint64_t position = text.size();
  text.append(data, size);
  return (position << kLengthBits) | size;
}

std::unique_ptr<RowBlock> RecordCache::TakeBlock() {
  // Only the newest block can be empty: one whose first row is not committed.
  if (blocks_.empty() || blocks_.front()->size_ == 0) return nullptr;
  std::unique_ptr<RowBlock> block = std::move(blocks_.front());
  blocks_.pop_front();
  return block;
}
