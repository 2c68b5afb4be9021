// The query's record cache: fetched rows, held compactly in blocks.
//
// Rows live in blocks of 1000, or fewer once a block's text passes 4 MiB,
// so a block of long rows stays small too. A block holds its rows' 8-byte
// value slots, a null flag per value and the bytes of their text values (and
// of 128-bit integers, which don't fit a slot), so it stands on its own: once
// taken from the cache it can be read in another thread and dropped there,
// and the cache goes on filling the next block meanwhile.
//
//   cache.Reset(field_count);
//   uint64_t* slots = cache.BeginRow(&nulls); ... fill, StoreText() ...; cache.CommitRow();
//   std::unique_ptr<RowBlock> block = cache.TakeBlock();   the oldest block held
//   block->Slots(row)[field], block->Nulls(row)[field], block->Text(slot)
//
// A row that was begun but not committed (its capture failed) is not counted
// and is overwritten by the next BeginRow(). The row count counts every
// committed row, whether its block is still held or was taken.
#ifndef QELT_DB_RECORD_CACHE_H_
#define QELT_DB_RECORD_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

class RowBlock {
 public:
  RowBlock(size_t field_count, size_t rows, size_t text_capacity);

  // The rows it holds, numbered from 0.
  size_t size() const { return size_; }
  // A row's value slots and null flags (nonzero for NULL), one per field.
  const uint64_t* Slots(size_t row) const { return slots_.get() + row * field_count_; }
  const uint8_t* Nulls(size_t row) const { return nulls_.get() + row * field_count_; }
  // The bytes a text slot names.
  std::string_view Text(uint64_t slot) const;
  // The memory it holds.
  size_t bytes() const;

 private:
  friend class RecordCache;

  size_t field_count_;
  size_t capacity_;
  size_t size_ = 0;
  std::unique_ptr<uint64_t[]> slots_;
  std::unique_ptr<uint8_t[]> nulls_;
  std::string text_;
};

class RecordCache {
 public:
  static constexpr size_t kRowsPerBlock = 1000;

  void Reset(size_t field_count);

  // Room for one more row's slots and null flags, not yet counted.
  uint64_t* BeginRow(uint8_t** nulls);
  void CommitRow();

  // Stores `size` bytes (at most 65535) of the row begun and returns the
  // slot value naming them.
  uint64_t StoreText(const char* data, size_t size);

  size_t row_count() const { return row_count_; }
  // True when the newest block takes no further row.
  bool LastBlockFull() const;

  // Removes the oldest block that holds rows and hands it over; null when
  // the cache holds none.
  std::unique_ptr<RowBlock> TakeBlock();

 private:
  size_t field_count_ = 0;
  size_t row_count_ = 0;
  std::deque<std::unique_ptr<RowBlock>> blocks_;
  // The text size of the block filled last: the next one starts with room
  // for as much, so its text is seldom moved while it grows.
  size_t text_hint_ = 0;
};

#endif  // QELT_DB_RECORD_CACHE_H_
