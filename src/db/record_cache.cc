#include "db/record_cache.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "platform/platform.h"

namespace {

// The least text room a block grows to.
constexpr size_t kMinTextRoom = 4096;
// A block starts with room for every row's text when that is at most this.
constexpr size_t kSmallTextRoom = size_t{64} << 10;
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
      nulls_(new uint8_t[rows * field_count]),
      text_(new char[text_capacity]),
      text_capacity_(text_capacity) {}

void RowBlock::GrowText(size_t room) {
  const size_t capacity = std::max({2 * text_capacity_, text_size_ + room, kMinTextRoom});
  std::unique_ptr<char[]> text(new char[capacity]);
  std::memcpy(text.get(), text_.get(), text_size_);
  text_ = std::move(text);
  text_capacity_ = capacity;
}

size_t RowBlock::bytes() const {
  return capacity_ * field_count_ * (sizeof(uint64_t) + sizeof(uint8_t)) + text_capacity_;
}

RecordCache::RecordCache() = default;

RecordCache::~RecordCache() = default;

void RecordCache::Reset(size_t field_count, size_t row_text) {
  field_count_ = field_count;
  row_text_ = row_text;
  row_count_ = 0;
  newest_ = nullptr;
  newest_full_ = false;
  ready_ = false;
  blocks_.clear();
  ahead_ = 0;
  file_.reset();
  spilled_ = 0;
  read_at_ = 0;
  write_at_ = 0;
  text_hint_ = 0;
}

uint64_t* RecordCache::BeginRowInNewRoom(uint8_t** nulls) {
  if (newest_ == nullptr || newest_full_) {
    // Room for as much text as the block filled before, and for every row's
    // most where that is little, so that the text is seldom moved.
    const size_t text_room =
        std::max(text_hint_ + row_text_, std::min(kRowsPerBlock * row_text_, kSmallTextRoom));
    auto fresh = std::make_unique<RowBlock>(field_count_, kRowsPerBlock, text_room);
    // Once blocks wait in the file, every further one follows them there, so
    // that they are read back in their order.
    if (!blocks_.empty() && (spilled_ > 0 || held_bytes() > kHeldBudget)) {
      Spill(*blocks_.back());
      if (spilled_++ == 0) ahead_ = blocks_.size() - 1;
      blocks_.back() = std::move(fresh);
    } else {
      blocks_.push_back(std::move(fresh));
    }
    newest_ = blocks_.back().get();
    newest_full_ = false;
  }
  RowBlock& block = *newest_;
  if (block.text_capacity_ - block.text_size_ < row_text_) block.GrowText(row_text_);
  next_nulls_ = block.nulls_.get() + block.size_ * field_count_;
  next_slots_ = block.slots_.get() + block.size_ * field_count_;
  ready_ = true;
  *nulls = next_nulls_;
  return next_slots_;
}

std::unique_ptr<RowBlock> RecordCache::TakeBlock() {
  if (spilled_ > 0 && ahead_ == 0) return ReadBack();
  // Only the newest block can be empty: one whose first row is not committed.
  if (blocks_.empty() || blocks_.front()->size_ == 0) return nullptr;
  std::unique_ptr<RowBlock> block = std::move(blocks_.front());
  blocks_.pop_front();
  if (spilled_ > 0) --ahead_;
  if (blocks_.empty()) {
    newest_ = nullptr;
    newest_full_ = false;
    ready_ = false;
  }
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
  const SpilledBlockHead head{block.size_, block.text_size_};
  uint64_t at = write_at_;
  auto write = [&](const void* data, size_t size) {
    Check(file_->WriteAt(at, static_cast<const char*>(data), size));
    at += size;
  };
  write(&head, sizeof head);
  write(block.slots_.get(), values * sizeof(uint64_t));
  write(block.nulls_.get(), values);
  write(block.text_.get(), block.text_size_);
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
  read(block->text_.get(), text_size);
  block->text_size_ = text_size;
  block->size_ = rows;
  read_at_ = at;
  // Read empty, the file takes the next blocks from its start again.
  if (--spilled_ == 0) read_at_ = write_at_ = 0;
  return block;
}
