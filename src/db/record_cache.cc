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

// What precedes a spilled block's records and text.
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
      row_words_(RowWords(field_count)),
      capacity_(rows),
      // Not zeroed: a row's record is written whole before it counts.
      records_(new uint64_t[rows * row_words_]),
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
  return capacity_ * row_words_ * sizeof(uint64_t) + text_capacity_;
}

RecordCache::RecordCache() = default;

RecordCache::~RecordCache() = default;

void RecordCache::Reset(size_t field_count, size_t row_text) {
  field_count_ = field_count;
  row_words_ = RowBlock::RowWords(field_count);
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

void RecordCache::MakeRoom() {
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
  next_record_ = block.records_.get() + block.size_ * row_words_;
  rows_in_room_ = RowsInRoom(block);
  ready_ = true;
}

void RecordCache::CommitRows(size_t rows) {
  RowBlock& block = *newest_;
  block.size_ += rows;
  row_count_ += rows;
  next_record_ += rows * row_words_;
  if (block.size_ == block.capacity_ || block.text_size_ >= kMaxTextPerBlock) {
    newest_full_ = true;
    ready_ = false;
    text_hint_ = block.text_size_;
  } else if (block.text_capacity_ - block.text_size_ < row_text_) {
    ready_ = false;
  } else {
    rows_in_room_ = RowsInRoom(block);
  }
}

size_t RecordCache::RowsInRoom(const RowBlock& block) const {
  size_t rows = block.capacity_ - block.size_;
  if (row_text_ > 0) {
    rows = std::min({rows, (block.text_capacity_ - block.text_size_) / row_text_,
                     (kMaxTextPerBlock - 1 - block.text_size_) / row_text_ + 1});
  }
  return rows;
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
  const size_t words = block.size_ * row_words_;
  const SpilledBlockHead head{block.size_, block.text_size_};
  uint64_t at = write_at_;
  auto write = [&](const void* data, size_t size) {
    Check(file_->WriteAt(at, static_cast<const char*>(data), size));
    at += size;
  };
  write(&head, sizeof head);
  write(block.records_.get(), words * sizeof(uint64_t));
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
  read(block->records_.get(), rows * row_words_ * sizeof(uint64_t));
  read(block->text_.get(), text_size);
  block->text_size_ = text_size;
  block->size_ = rows;
  read_at_ = at;
  // Read empty, the file takes the next blocks from its start again.
  if (--spilled_ == 0) read_at_ = write_at_ = 0;
  return block;
}
