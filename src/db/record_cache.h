// The query's record cache: fetched rows, held compactly in blocks.
//
// Rows live in blocks of 1000, or fewer once a block's text passes 4 MiB,
// so a block of long rows stays small too. A block holds its rows' records
// and the bytes of their text values (and of 128-bit integers, which don't
// fit a slot), so it stands on its own: once taken from the cache it can be
// read in another thread and dropped there, and the cache goes on filling
// the next block meanwhile. A row's record is an 8-byte value slot for each
// field followed by a 16-bit null flag for each (nonzero for NULL), the
// flags taking whole words: a row of values and indicators laid out this way
// once is copied into the block whole.
//
//   cache.Reset(field_count, row_text);
//   uint64_t* record = cache.BeginRows(&rows);
//     ... fill up to `rows` records, each cache.row_words() after the one
//     before: slots, RowBlock::NullFlags(record, field_count), StoreText() ...;
//   cache.CommitRows(filled);
//   std::unique_ptr<RowBlock> block = cache.TakeBlock();   the oldest block held
//   block->Slots(row)[field], block->Nulls(row)[field], block->Text(slot)
//
// BeginRows() makes room for `row_text` bytes of text for each row it gives
// room for, the most one row stores, so that StoreText() copies a row's
// texts into its block without further checks, and a block's rows are
// filled in a few runs, with no check between the rows of a run.
// BeginRows() and StoreText() are inline: they run for every run and every
// value fetched.
//
// Rows that were begun but not committed (a capture failed) are not counted
// and are overwritten by the next rows begun. The row count counts every
// committed row, whether its block is still held or was taken.
//
// Memory stays small however many rows are held: once the full blocks held
// pass a few MiB, the next full blocks go to a spill file (platform.h) until
// it is read empty again, and TakeBlock() reads each back, whole and in its
// turn. A reader that takes every block as it fills never makes the cache
// spill. Reset() drops the file with the rows.
//
// Errors: BeginRows() and TakeBlock() raise EInOutError with the run-time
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

  // The words of a row's record: a slot for each field, then the null
  // flags; at least one, so that each row has a place of its own even
  // without fields.
  static size_t RowWords(size_t field_count) {
    if (field_count == 0) return 1;
    return field_count + (field_count * sizeof(int16_t) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
  }
  // The null flags of a record with `field_count` slots.
  static int16_t* NullFlags(uint64_t* record, size_t field_count) {
    return reinterpret_cast<int16_t*>(record + field_count);
  }
  static const int16_t* NullFlags(const uint64_t* record, size_t field_count) {
    return reinterpret_cast<const int16_t*>(record + field_count);
  }

  // The rows it holds, numbered from 0.
  size_t size() const { return size_; }
  // A row's value slots and null flags (nonzero for NULL), one per field.
  const uint64_t* Slots(size_t row) const { return records_.get() + row * row_words_; }
  const int16_t* Nulls(size_t row) const { return NullFlags(Slots(row), field_count_); }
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
  size_t row_words_;
  size_t capacity_;
  size_t size_ = 0;
  std::unique_ptr<uint64_t[]> records_;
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

  // `row_text`: the most bytes of text one row stores.
  void Reset(size_t field_count, size_t row_text);

  // Room for the next rows, not yet counted: the first one's record, each
  // further row's row_words() after the one before, and in `*rows` how many
  // rows fit without another check (at least 1).
  uint64_t* BeginRows(size_t* rows) {
    if (!ready_) MakeRoom();
    *rows = rows_in_room_;
    return next_record_;
  }
  size_t row_words() const { return row_words_; }
  // Counts the first `rows` rows begun, at most as many as there was room
  // for.
  void CommitRows(size_t rows);

  // Stores `size` bytes (at most 65535) of the rows begun and returns the
  // slot value naming them. The room BeginRows() made is not checked again:
  // a row stores at most `row_text` bytes.
  uint64_t StoreText(const char* data, size_t size) {
    RowBlock& block = *newest_;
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

  // Makes the newest block ready for rows, beginning one where it is full or
  // missing and giving it text room for a row where it is short of that.
  void MakeRoom();
  // How many rows the newest block, ready, takes before it must be checked
  // again: each may store the most text of a row, and only the last may
  // take the block's text past its limit.
  size_t RowsInRoom(const RowBlock& block) const;
  // Appends the newest block, full, to the spill file.
  void Spill(const RowBlock& block);
  std::unique_ptr<RowBlock> ReadBack();

  size_t field_count_ = 0;
  size_t row_words_ = 0;
  size_t row_text_ = 0;
  size_t row_count_ = 0;
  // The block rows are added to, the last of blocks_; null when there is none.
  RowBlock* newest_ = nullptr;
  bool newest_full_ = false;
  // Whether the newest block takes the next row, with its room for text,
  // where that row's record goes, and how many rows it takes before the next
  // check.
  bool ready_ = false;
  uint64_t* next_record_ = nullptr;
  size_t rows_in_room_ = 0;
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
