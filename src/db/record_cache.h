// The query's record cache: fetched rows, held compactly in blocks.
//
// Rows live in blocks of 1000, or fewer once a block's text passes 4 MiB,
// so a block of long rows stays small too. A block holds its rows' 8-byte
// value slots, a null flag per value and the bytes of their text values (and
// of 128-bit integers, which don't fit a slot), so it stands on its own: once
// taken from the cache it can be read in another thread and dropped there,
// and the cache goes on filling the next block meanwhile.
//
//   cache.Reset(field_count, row_text);
//   uint64_t* slots = cache.BeginRow(&nulls); ... fill, StoreText() ...; cache.CommitRow();
//   std::unique_ptr<RowBlock> block = cache.TakeBlock();   the oldest block held
//   block->Slots(row)[field], block->Nulls(row)[field], block->Text(slot)
//
// BeginRow() makes room for `row_text` bytes of text, the most one row
// stores, so that StoreText() copies a row's texts into its block without
// further checks; more text than that only takes a moment longer. BeginRow(),
// StoreText() and CommitRow() are inline: they run for every value fetched.
//
// A row that was begun but not committed (its capture failed) is not counted
// and is overwritten by the next BeginRow(). The row count counts every
// committed row, whether its block is still held or was taken.
//
// Memory stays small however many rows are held: once the full blocks held
// pass a few MiB, the next full blocks go to a spill file (platform.h) until
// it is read empty again, and TakeBlock() reads each back, whole and in its
// turn. A reader that takes every block as it fills never makes the cache
// spill. Reset() drops the file with the rows.
//
// Errors: BeginRow() and TakeBlock() raise EInOutError with the run-time
// error number when the spill file can't be created, written or read
// ("Zu wenig Speicherplatz" for a full temporary directory); the cache then
// holds what it held before the call. std::bad_alloc passes through.
#ifndef QELT_DB_RECORD_CACHE_H_
#define QELT_DB_RECORD_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class SpillFile;
}

class RowBlock {
 public:
  // A text slot holds the text's position in its block above its size.
  static constexpr int kSlotLengthBits = 16;

  RowBlock(size_t field_count, size_t rows, size_t text_capacity);

  // The rows it holds, numbered from 0.
  size_t size() const { return size_; }
  // A row's value slots and null flags (nonzero for NULL), one per field.
  const uint64_t* Slots(size_t row) const { return slots_.get() + row * field_count_; }
  const uint8_t* Nulls(size_t row) const { return nulls_.get() + row * field_count_; }
  // The bytes a text slot names.
  std::string_view Text(uint64_t slot) const {
    return std::string_view(text_.get() + (slot >> kSlotLengthBits),
                            static_cast<size_t>(slot & ((uint64_t{1} << kSlotLengthBits) - 1)));
  }
  // The memory it holds.
  size_t bytes() const;

 private:
  friend class RecordCache;

  // Room for `room` more bytes of text, moving what it holds when needed.
  void GrowText(size_t room);

  size_t field_count_;
  size_t capacity_;
  size_t size_ = 0;
  std::unique_ptr<uint64_t[]> slots_;
  std::unique_ptr<uint8_t[]> nulls_;
  std::unique_ptr<char[]> text_;
  size_t text_size_ = 0;
  size_t text_capacity_ = 0;
};

class RecordCache {
 public:
  static constexpr size_t kRowsPerBlock = 1000;
  // A block takes no further row once its text passes this.
  static constexpr size_t kMaxTextPerBlock = size_t{4} << 20;

  RecordCache();
  ~RecordCache();
  RecordCache(const RecordCache&) = delete;
  RecordCache& operator=(const RecordCache&) = delete;

  // `row_text`: the most bytes of text one row stores, 0 when not known.
  void Reset(size_t field_count, size_t row_text = 0);

  // Room for one more row's slots and null flags, not yet counted.
  uint64_t* BeginRow(uint8_t** nulls) {
    if (!ready_) return BeginRowInNewRoom(nulls);
    *nulls = next_nulls_;
    return next_slots_;
  }
  void CommitRow() {
    RowBlock& block = *newest_;
    ++block.size_;
    ++row_count_;
    next_slots_ += field_count_;
    next_nulls_ += field_count_;
    if (block.size_ == block.capacity_ || block.text_size_ >= kMaxTextPerBlock) {
      newest_full_ = true;
      ready_ = false;
      text_hint_ = block.text_size_;
    } else if (block.text_capacity_ - block.text_size_ < row_text_) {
      ready_ = false;
    }
  }

  // Stores `size` bytes (at most 65535) of the row begun and returns the
  // slot value naming them.
  uint64_t StoreText(const char* data, size_t size) {
    RowBlock& block = *newest_;
    if (block.text_capacity_ - block.text_size_ < size) block.GrowText(size);
    const uint64_t position = block.text_size_;
    CopyText(block.text_.get() + position, data, size);
    block.text_size_ += size;
    return (position << RowBlock::kSlotLengthBits) | size;
  }

  size_t row_count() const { return row_count_; }
  // The memory its blocks in memory take, the newest included.
  size_t held_bytes() const;
  // True when the newest block takes no further row.
  bool LastBlockFull() const { return newest_full_; }

  // Removes the oldest block that holds rows and hands it over; null when
  // the cache holds none.
  std::unique_ptr<RowBlock> TakeBlock();

 private:
  // Copies `size` bytes. Most texts are short: up to 32 bytes move as two
  // overlapping words or pairs of words, without a call.
  static void CopyText(char* to, const char* from, size_t size) {
    if (size >= 8 && size <= 16) {
      CopyEnds<8>(to, from, size);
    } else if (size > 16 && size <= 32) {
      CopyEnds<16>(to, from, size);
    } else {
      std::memcpy(to, from, size);
    }
  }
  // Copies the first and the last `kWord` bytes of `size`, which is from
  // kWord to 2 * kWord.
  template <size_t kWord>
  static void CopyEnds(char* to, const char* from, size_t size) {
    char head[kWord];
    char tail[kWord];
    std::memcpy(head, from, kWord);
    std::memcpy(tail, from + size - kWord, kWord);
    std::memcpy(to, head, kWord);
    std::memcpy(to + size - kWord, tail, kWord);
  }

  // BeginRow() where the newest block is full, missing or short of text room.
  uint64_t* BeginRowInNewRoom(uint8_t** nulls);
  // Appends the newest block, full, to the spill file.
  void Spill(const RowBlock& block);
  std::unique_ptr<RowBlock> ReadBack();

  size_t field_count_ = 0;
  size_t row_text_ = 0;
  size_t row_count_ = 0;
  // The block rows are added to, the last of blocks_; null when there is none.
  RowBlock* newest_ = nullptr;
  bool newest_full_ = false;
  // Whether the newest block takes the next row, with its room for text,
  // and where that row's slots and null flags go.
  bool ready_ = false;
  uint64_t* next_slots_ = nullptr;
  uint8_t* next_nulls_ = nullptr;
  // The blocks in memory, oldest first. While the spill file holds blocks,
  // the first `ahead_` of them come before those, and the newest after them.
  std::deque<std::unique_ptr<RowBlock>> blocks_;
  size_t ahead_ = 0;
  // The spill file, made at the first spill; the blocks it holds lie between
  // `read_at_` and `write_at_`.
  std::unique_ptr<platform::SpillFile> file_;
  size_t spilled_ = 0;
  uint64_t read_at_ = 0;
  uint64_t write_at_ = 0;
  // The text size of the block filled last: the next one starts with room
  // for as much, so its text is seldom moved while it grows.
  size_t text_hint_ = 0;
};

#endif  // QELT_DB_RECORD_CACHE_H_
