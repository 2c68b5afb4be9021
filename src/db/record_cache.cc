#include "db/record_cache.h"

#include "base/errors.h"
#include "platform/platform.h"

namespace {

constexpr int kLengthBits = 16;
constexpr size_t kMaxTextPerBlock = size_t{4} << 20;
// The full blocks held in memory before further ones are spilled.
constexpr size_t kHeldBudget = size_t{4} << 20;

// What precedes a spilled block's slots, null flags and text.
struct SpilledBlockHead {
  uint64_t rows;
  uint64_t text_size;
};

void Check(int error) {
  if (error != 0) throw EInOutError(error);
}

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

RecordCache::RecordCache() = default;

RecordCache::~RecordCache() = default;

void RecordCache::Reset(size_t field_count) {
  field_count_ = field_count;
  row_count_ = 0;
  blocks_.clear();
  ahead_ = 0;
  file_.reset();
  spilled_ = 0;
  read_at_ = 0;
  write_at_ = 0;
  text_hint_ = 0;
}

uint64_t* RecordCache::BeginRow(uint8_t** nulls) {
  if (blocks_.empty() || LastBlockFull()) {
    auto fresh = std::make_unique<RowBlock>(field_count_, kRowsPerBlock, text_hint_);
    // Once blocks wait in the file, every further one follows them there, so
    // that they are read back in their order.
    if (!blocks_.empty() && (spilled_ > 0 || held_bytes() > kHeldBudget)) {
      Spill(*blocks_.back());
      if (spilled_++ == 0) ahead_ = blocks_.size() - 1;
      blocks_.back() = std::move(fresh);
    } else {
      blocks_.push_back(std::move(fresh));
    }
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
  if (spilled_ > 0 && ahead_ == 0) return ReadBack();
  // Only the newest block can be empty: one whose first row is not committed.
  if (blocks_.empty() || blocks_.front()->size_ == 0) return nullptr;
  std::unique_ptr<RowBlock> block = std::move(blocks_.front());
  blocks_.pop_front();
  if (spilled_ > 0) --ahead_;
  return block;
}

size_t RecordCache::held_bytes() const {
  size_t bytes = 0;
  for (const std::unique_ptr<RowBlock>& block : blocks_) bytes += block->bytes();
  return bytes;
}

// Only the rows the block holds are written, not the room it has for more.
// The write position moves only once all of it is written, so a failed spill
// leaves the file as it was.
void RecordCache::Spill(const RowBlock& block) {
  if (!file_) {
    auto file = std::make_unique<platform::SpillFile>();
    Check(file->Create());
    file_ = std::move(file);
  }
  const size_t values = block.size_ * field_count_;
  const SpilledBlockHead head{block.size_, block.text_.size()};
  uint64_t at = write_at_;
  auto write = [&](const void* data, size_t size) {
    Check(file_->WriteAt(at, static_cast<const char*>(data), size));
    at += size;
  };
  write(&head, sizeof head);
  write(block.slots_.get(), values * sizeof(uint64_t));
  write(block.nulls_.get(), values);
  write(block.text_.data(), block.text_.size());
  write_at_ = at;
}

std::unique_ptr<RowBlock> RecordCache::ReadBack() {
  uint64_t at = read_at_;
  auto read = [&](void* data, size_t size) {
    Check(file_->ReadAt(at, static_cast<char*>(data), size));
    at += size;
  };
  SpilledBlockHead head;
  read(&head, sizeof head);
  const size_t rows = static_cast<size_t>(head.rows);
  const size_t text_size = static_cast<size_t>(head.text_size);
  auto block = std::make_unique<RowBlock>(field_count_, rows, text_size);
  read(block->slots_.get(), rows * field_count_ * sizeof(uint64_t));
  read(block->nulls_.get(), rows * field_count_);
  block->text_.resize(text_size);
  read(&block->text_[0], text_size);
  block->size_ = rows;
  read_at_ = at;
  // Read empty, the file takes the next blocks from its start again.
  if (--spilled_ == 0) read_at_ = write_at_ = 0;
  return block;
}
