#include "export/row_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "db/blob.h"
#include "db/query.h"
#include "db/record_cache.h"
#include "export/exact_number_text.h"
#include "export/hex_text.h"
#include "export/number_text.h"

namespace {

// The value in a slot's first bytes, where the capture leaves integers and
// floats of fewer than 8 bytes as the client library delivers them.
template <typename Value>
Value SlotValue(uint64_t slot) {
  Value value;
  std::memcpy(&value, &slot, sizeof value);
  return value;
}

// Writes the bytes of *out from `start` on with backslash, TAB, LF, CR and
// byte 0 as two-byte sequences: the value keeps to its place on its line,
// and a reader can undo every sequence, since a backslash of the value's own
// is doubled.
void EscapeFrom(size_t start, std::string* out) {
  static constexpr std::string_view kSpecial("\\\t\n\r\0", 5);
  size_t first = out->find_first_of(kSpecial, start);
  if (first == std::string::npos) return;
  std::string rest = out->substr(first);
  out->resize(first);
  for (char c : rest) {
    switch (c) {
      case '\\': out->append("\\\\"); break;
      case '\t': out->append("\\t"); break;
      case '\n': out->append("\\n"); break;
      case '\r': out->append("\\r"); break;
      case '\0': out->append("\\0"); break;
      default: out->push_back(c); break;
    }
  }
}

// A text slot's size, which its text can't pass.
size_t TextSlotSize(uint64_t slot) {
  return static_cast<size_t>(slot & ((uint64_t{1} << RowBlock::kSlotLengthBits) - 1));
}

// The most room a value beside a blob is written into on the stack.
constexpr size_t kValueRoom = 320;
// The room taken at a time for rows of a block.
constexpr size_t kRoomStep = 1536;

// Whether a word holds a byte 0.
bool HasZeroByte(uint64_t word) {
  return ((word - 0x0101010101010101) & ~word & 0x8080808080808080) != 0;
}

uint64_t WordAt(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

void PutWord(char* at, uint64_t word) { std::memcpy(at, &word, sizeof word); }

// Writes a text up to its first byte 0. Most texts are short: from 8 to 32
// bytes are read and written as overlapping words, without a call.
inline __attribute__((always_inline)) char* WriteText(std::string_view text, char* out) {
  const char* data = text.data();
  const size_t size = text.size();
  if (size >= 8 && size <= 16) {
    const uint64_t head = WordAt(data);
    const uint64_t tail = WordAt(data + size - 8);
    if (!HasZeroByte(head) && !HasZeroByte(tail)) {
      PutWord(out, head);
      PutWord(out + size - 8, tail);
      return out + size;
    }
  } else if (size > 16 && size <= 32) {
    const uint64_t first = WordAt(data);
    const uint64_t second = WordAt(data + 8);
    const uint64_t third = WordAt(data + size - 16);
    const uint64_t last = WordAt(data + size - 8);
    if (!HasZeroByte(first) && !HasZeroByte(second) && !HasZeroByte(third) && !HasZeroByte(last)) {
      PutWord(out, first);
      PutWord(out + 8, second);
      PutWord(out + size - 16, third);
      PutWord(out + size - 8, last);
      return out + size;
    }
  }
  const void* zero = std::memchr(data, '\0', size);
  const size_t shown = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data) : size;
  std::memcpy(out, data, shown);
  return out + shown;
}

}  // namespace

// Takes a blob's segments straight into the line, each as hex digits,
// escaped or its double quotes doubled as it comes, before `spill` may take
// it.
class RowFormatter::BlobText : public BlobSegmentTaker {
 public:
  BlobText(const RowFormatter& formatter, bool hex, std::string* out, const Spill& spill)
      : formatter_(formatter), hex_(hex), out_(out), spill_(spill) {}
  char* Room(size_t size) override {
    start_ = out_->size();
    room_ = size;
    // A hex segment is read into the last third of the room for its digits,
    // which are written from the front over it.
    out_->resize(start_ + (hex_ ? 3 * size : size));
    return &(*out_)[start_ + (hex_ ? 2 * size : 0)];
  }
  void Took(size_t size) override {
    if (hex_) {
      char* const digits = &(*out_)[start_];
      WriteHexBytes(digits + 2 * room_, size, digits);
      out_->resize(start_ + 2 * size);
    } else if (size != room_) {  // most segments fill their room
      out_->resize(start_ + size);
    }
    if (size == 0) return;
    if (formatter_.escape_) EscapeFrom(start_, out_);
    if (formatter_.csv_) DoubleQuotesFrom(start_, out_);
    if (spill_) spill_(out_);
  }

 private:
  const RowFormatter& formatter_;
  const bool hex_;
  std::string* const out_;
  const Spill& spill_;
  size_t start_ = 0;
  size_t room_ = 0;
};

RowFormatter::RowFormatter(const std::vector<Field>& fields, const FormatSettings& settings,
                           const OutputSettings& output)
    : fields_(fields),
      decimal_separator_(settings.decimal_separator),
      forms_(settings),
      null_text_(output.null_text),
      escape_(output.escape),
      delimiter_(output.csv ? output.delimiter : '\t'),
      csv_(output.csv),
      csv_quoting_{output.delimiter, output.quote_all, output.null_text},
      hex_blobs_(output.hex_blobs),
      line_end_{output.line_end[0], output.line_end.size() > 1 ? output.line_end[1] : '\0'},
      line_end_size_(output.line_end.size()) {
  whole_rows_ = !escape_ && !csv_;
  for (size_t i = 0; i < fields_.size(); ++i) {
    const Field& field = fields_[i];
    Column column{Writer::kNull, field.scale, 0};
    switch (field.kind) {
      case ValueKind::kText:
        column.writer = Writer::kText;
        text_columns_.push_back(i);
        break;
      case ValueKind::kSmallInt:
      case ValueKind::kInteger:
      case ValueKind::kLargeInt:
        column.writer = field.slot_bytes == 2   ? Writer::kInteger16
                        : field.slot_bytes == 4 ? Writer::kInteger32
                                                : Writer::kInteger;
        column.room = kIntegerTextRoom;
        break;
      case ValueKind::kFloat:
        if (field.slot_bytes == 4) {
          column.writer = output.exact_numbers ? Writer::kShortestFloat32 : Writer::kFloat32;
        } else {
          column.writer = !output.exact_numbers         ? Writer::kFloat
                          : field.sql_type == SQL_FLOAT ? Writer::kShortestFloat
                                                        : Writer::kShortestDouble;
        }
        column.room = std::max(kFloatTextRoom, kShortestTextRoom);
        break;
      case ValueKind::kScaled:
        column.writer = field.slot_bytes == 2   ? Writer::kScaled16
                        : field.slot_bytes == 4 ? Writer::kScaled32
                                                : Writer::kScaled;
        column.room = ScaledTextRoom(field.scale);
        break;
      case ValueKind::kDate:
        column.writer = Writer::kDate;
        column.room = forms_.date.room();
        break;
      case ValueKind::kTime:
        column.writer = Writer::kTime;
        column.room = forms_.time.room();
        break;
      case ValueKind::kDateTime:
        column.writer = Writer::kDateTime;
        column.room = forms_.date_time.room();
        break;
      case ValueKind::kBoolean:
        column.writer = Writer::kBoolean;
        column.room = 5;  // FALSE
        break;
      case ValueKind::kInt128:
        column.writer = Writer::kInt128;
        column.room = Int128TextRoom(field.scale);
        break;
      case ValueKind::kBlob:
        column.writer = Writer::kBlob;
        whole_rows_ = false;
        break;
      case ValueKind::kNull: break;
    }
    column.room = std::max(column.room, null_text_.size()) + 1;
    row_room_ += column.room;
    columns_.push_back(column);
  }
}

void RowFormatter::AppendHeader(const Query& query, std::string* out) const {
  const std::vector<Field>& fields = query.fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out->push_back(delimiter_);
    const size_t start = out->size();
    out->append(fields[i].name);
    if (escape_) EscapeFrom(start, out);
    if (csv_) QuoteCsvFrom(start, csv_quoting_, out);
  }
}

// Inline in AppendLines(), so that what it reads of the formatter is read
// once for a block, not for each row.
inline __attribute__((always_inline)) char* RowFormatter::WriteValues(const RowBlock& block,
                                                                      const uint64_t* slots,
                                                                      const int16_t* nulls,
                                                                      char* at) const {
  // Each value is followed by the delimiter, and the last one's taken back.
  // The members are read into locals first: a store through `at` could
  // change them as far as the compiler knows, so they would be read again
  // after every byte.
  const char delimiter = delimiter_;
  const char* const null_text = null_text_.data();
  const size_t null_size = null_text_.size();
  const Column* const begin = columns_.data();
  const Column* const end = begin + columns_.size();
  for (const Column* column = begin; column != end; ++column, ++slots, ++nulls) {
    at = *nulls ? WriteBytes(null_text, null_size, at) : WriteValue(*column, block, *slots, at);
    *at++ = delimiter;
  }
  return begin == end ? at : at - 1;
}

void RowFormatter::AppendLines(const Query& query, const RowBlock& block, std::string* out) const {
  const size_t rows = block.size();
  if (!whole_rows_) {
    for (size_t row = 0; row < rows; ++row) {
      AppendRow(query, block, row, out);
      out->append(line_end_, line_end_size_);
    }
    return;
  }
  // Room is taken for several rows at once, each row's most with its line
  // end, and what is left is given back after the last. The string fills
  // new room with zeros first; in steps of less than 2 KiB that takes a few
  // vector stores, in larger ones the C library's byte-wise string store.
  const size_t line_room = row_room_ + 2;
  size_t used = out->size();
  for (size_t row = 0; row < rows; ++row) {
    const uint64_t* slots = block.Slots(row);
    size_t room = line_room;
    for (size_t i : text_columns_) room += TextSlotSize(slots[i]);
    if (out->size() - used < room) out->resize(used + std::max(room, kRoomStep));
    char* const begin = &(*out)[0];
    char* at = WriteValues(block, slots, block.Nulls(row), begin + used);
    at[0] = line_end_[0];
    at[1] = line_end_[1];
    used = static_cast<size_t>(at + line_end_size_ - begin);
  }
  out->resize(used);
}

// Inline in AppendRow(), its one caller, which runs for every row with blobs.
inline __attribute__((always_inline)) void RowFormatter::AppendBlob(const Query& query,
                                                                    const Field& field,
                                                                    uint64_t slot, std::string* out,
                                                                    const Spill& spill) const {
  // In CSV the content is quoted whatever it holds: `spill` may take its
  // start before its end shows whether it needs quotes.
  if (csv_) out->push_back('"');
  const bool hex = hex_blobs_ && field.binary;
  if (hex) {
    const size_t prefix_start = out->size();
    out->append(kByteaHexPrefix);
    if (escape_) EscapeFrom(prefix_start, out);
  }
  if (slot != 0) {
    ISC_QUAD id;
    std::memcpy(&id, &slot, sizeof id);
    BlobText taker(*this, hex, out, spill);
    ReadBlobContent(query.database(), query.transaction(), id, &taker);
  }
  if (csv_) out->push_back('"');
}

void RowFormatter::AppendRow(const Query& query, const RowBlock& block, size_t row,
                             std::string* out, const Spill& spill) const {
  const uint64_t* slots = block.Slots(row);
  const int16_t* nulls = block.Nulls(row);
  // Read once: stores into *out could change them as far as the compiler
  // knows.
  const size_t count = fields_.size();
  const char delimiter = delimiter_;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out->push_back(delimiter);
    const Column& column = columns_[i];
    if (nulls[i]) {
      out->append(null_text_);
    } else if (column.writer == Writer::kBlob) {
      AppendBlob(query, fields_[i], slots[i], out, spill);
    } else if (!escape_ && !csv_ &&
               column.room + (column.writer == Writer::kText ? TextSlotSize(slots[i]) : 0) <=
                   kValueRoom) {
      // A value beside a blob, written as in a whole row.
      char text[kValueRoom];
      out->append(text, static_cast<size_t>(WriteValue(column, block, slots[i], text) - text));
    } else {
      AppendValue(column, block, slots[i], out);
    }
  }
}

// Inline in the loops over a row's values, where it is chosen by column.
inline __attribute__((always_inline)) char* RowFormatter::WriteValue(const Column& column,
                                                                     const RowBlock& block,
                                                                     uint64_t slot,
                                                                     char* at) const {
  switch (column.writer) {
    case Writer::kText: return WriteText(block.Text(slot), at);
    case Writer::kInteger: return WriteIntegerText(SlotValue<int64_t>(slot), at);
    case Writer::kInteger32: return WriteIntegerText(SlotValue<int32_t>(slot), at);
    case Writer::kInteger16: return WriteIntegerText(SlotValue<int16_t>(slot), at);
    case Writer::kFloat: return WriteFloatText(SlotValue<double>(slot), decimal_separator_, at);
    case Writer::kFloat32: return WriteFloatText(SlotValue<float>(slot), decimal_separator_, at);
    case Writer::kShortestDouble:
      return WriteShortestDoubleText(SlotValue<double>(slot), decimal_separator_, at);
    case Writer::kShortestFloat:
      return WriteShortestFloatText(static_cast<float>(SlotValue<double>(slot)), decimal_separator_,
                                    at);
    case Writer::kShortestFloat32:
      return WriteShortestFloatText(SlotValue<float>(slot), decimal_separator_, at);
    case Writer::kScaled:
      return WriteScaledText(SlotValue<int64_t>(slot), column.scale, decimal_separator_, at);
    case Writer::kScaled32:
      return WriteScaledText(SlotValue<int32_t>(slot), column.scale, decimal_separator_, at);
    case Writer::kScaled16:
      return WriteScaledText(SlotValue<int16_t>(slot), column.scale, decimal_separator_, at);
    case Writer::kDate: return forms_.date.WritePacked(slot, at);
    case Writer::kTime: return forms_.time.WritePacked(slot, at);
    case Writer::kDateTime: return forms_.date_time.WritePacked(slot, at);
    case Writer::kBoolean:
      return slot != 0 ? WriteBytes("TRUE", 4, at) : WriteBytes("FALSE", 5, at);
    case Writer::kInt128:
      return WriteInt128Text(block.Text(slot).data(), column.scale, decimal_separator_, at);
    case Writer::kBlob:  // never here: blobs are read value by value
    case Writer::kNull:  // never reached: every value is NULL
      break;
    default:  // every column has one of the writers above
      __builtin_unreachable();
  }
  return at;
}

// Written by the column's writer too, into room taken in the line, and
// then escaped or quoted in place.
void RowFormatter::AppendValue(const Column& column, const RowBlock& block, uint64_t slot,
                               std::string* out) const {
  const size_t start = out->size();
  out->resize(start + column.room + (column.writer == Writer::kText ? TextSlotSize(slot) : 0));
  char* const end = WriteValue(column, block, slot, &(*out)[start]);
  out->resize(static_cast<size_t>(end - out->data()));
  if (escape_) EscapeFrom(start, out);
  if (csv_) QuoteCsvFrom(start, csv_quoting_, out);
}
