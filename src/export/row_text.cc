#include "export/row_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "db/blob.h"
#include "db/query.h"
#include "db/record_cache.h"
#include "export/number_text.h"

namespace {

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

// A row whose text takes at most this many bytes is written on the stack.
constexpr size_t kStackRoom = 2048;

char* WriteBytes(const char* data, size_t size, char* out) {
  std::memcpy(out, data, size);
  return out + size;
}

}  // namespace

// Takes a blob's segments into the line, each escaped as it comes, before
// `spill` may take it.
class RowFormatter::BlobText : public BlobSegmentTaker {
 public:
  BlobText(bool escape, std::string* out, const Spill& spill)
      : escape_(escape), out_(out), spill_(spill) {}
  void Take(const char* data, size_t size) override {
    const size_t start = out_->size();
    out_->append(data, size);
    if (escape_) EscapeFrom(start, out_);
    if (spill_) spill_(out_);
  }

 private:
  const bool escape_;
  std::string* const out_;
  const Spill& spill_;
};

RowFormatter::RowFormatter(const std::vector<Field>& fields, const FormatSettings& settings,
                           const OutputSettings& output)
    : fields_(fields),
      decimal_separator_(settings.decimal_separator),
      forms_(settings),
      null_text_(output.null_text),
      escape_(output.escape) {
  whole_rows_ = !escape_;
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
        column.writer = Writer::kInteger;
        column.room = kIntegerTextRoom;
        break;
      case ValueKind::kFloat:
        column.writer = Writer::kFloat;
        column.room = kFloatTextRoom;
        break;
      case ValueKind::kScaled:
        column.writer = Writer::kScaled;
        column.room = ScaledTextRoom(field.scale);
        break;
      case ValueKind::kDate:
        column.writer = Writer::kDate;
        column.room = forms_.date.max_size();
        break;
      case ValueKind::kTime:
        column.writer = Writer::kTime;
        column.room = forms_.time.max_size();
        break;
      case ValueKind::kDateTime:
        column.writer = Writer::kDateTime;
        column.room = forms_.date_time.max_size();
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
    if (i > 0) out->push_back('\t');
    const size_t start = out->size();
    out->append(fields[i].name);
    if (escape_) EscapeFrom(start, out);
  }
}

void RowFormatter::AppendRow(const Query& query, const RowBlock& block, size_t row,
                             std::string* out, const Spill& spill) const {
  if (whole_rows_) {
    WriteRow(block, row, out);
    return;
  }
  const uint64_t* slots = block.Slots(row);
  const uint8_t* nulls = block.Nulls(row);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) out->push_back('\t');
    if (nulls[i]) {
      out->append(null_text_);
    } else {
      AppendValue(query, block, fields_[i], slots[i], out, spill);
    }
  }
}

void RowFormatter::WriteRow(const RowBlock& block, size_t row, std::string* out) const {
  const uint64_t* slots = block.Slots(row);
  const uint8_t* nulls = block.Nulls(row);
  size_t room = row_room_;
  for (size_t i : text_columns_) room += TextSlotSize(slots[i]);
  // A row that fits goes through a buffer on the stack, which needs no
  // filling beforehand as the string's own room would.
  char buffer[kStackRoom];
  if (room <= sizeof buffer) {
    out->append(buffer, static_cast<size_t>(WriteValues(block, slots, nulls, buffer) - buffer));
    return;
  }
  const size_t start = out->size();
  out->resize(start + room);
  char* end = WriteValues(block, slots, nulls, &(*out)[start]);
  out->resize(static_cast<size_t>(end - out->data()));
}

char* RowFormatter::WriteValues(const RowBlock& block, const uint64_t* slots,
                                const uint8_t* nulls, char* at) const {
  // Each value is followed by a TAB, and the last one's taken back.
  const Column* const columns = columns_.data();
  const size_t count = columns_.size();
  for (size_t i = 0; i < count; ++i) {
    if (nulls[i]) {
      at = WriteBytes(null_text_.data(), null_text_.size(), at);
      *at++ = '\t';
      continue;
    }
    const uint64_t slot = slots[i];
    switch (columns[i].writer) {
      case Writer::kText: {
        const std::string_view text = block.Text(slot);
        const void* zero = std::memchr(text.data(), '\0', text.size());
        const size_t size =
            zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.data()) : text.size();
        at = WriteBytes(text.data(), size, at);
        break;
      }
      case Writer::kInteger: at = WriteIntegerText(static_cast<int64_t>(slot), at); break;
      case Writer::kFloat: {
        double value;
        std::memcpy(&value, &slot, sizeof value);
        at = WriteFloatText(value, decimal_separator_, at);
        break;
      }
      case Writer::kScaled:
        at = WriteScaledText(static_cast<int64_t>(slot), columns[i].scale, decimal_separator_, at);
        break;
      case Writer::kDate: at = forms_.date.Write(UnpackCalendar(slot), at); break;
      case Writer::kTime: at = forms_.time.Write(UnpackCalendar(slot), at); break;
      case Writer::kDateTime: at = forms_.date_time.Write(UnpackCalendar(slot), at); break;
      case Writer::kBoolean:
        at = slot != 0 ? WriteBytes("TRUE", 4, at) : WriteBytes("FALSE", 5, at);
        break;
      case Writer::kInt128:
        at = WriteInt128Text(block.Text(slot).data(), columns[i].scale, decimal_separator_, at);
        break;
      case Writer::kBlob:  // never here: rows with blobs go value by value
      case Writer::kNull:  // never reached: every value is NULL
        break;
    }
    *at++ = '\t';
  }
  return count == 0 ? at : at - 1;
}

void RowFormatter::AppendValue(const Query& query, const RowBlock& block, const Field& field,
                               uint64_t slot, std::string* out, const Spill& spill) const {
  const size_t start = out->size();
  switch (field.kind) {
    case ValueKind::kText: {
      std::string_view text = block.Text(slot);
      out->append(text.substr(0, text.find('\0')));
      break;
    }
    case ValueKind::kSmallInt:
    case ValueKind::kInteger:
    case ValueKind::kLargeInt: AppendIntegerText(static_cast<int64_t>(slot), out); break;
    case ValueKind::kFloat: {
      double value;
      std::memcpy(&value, &slot, sizeof value);
      AppendFloatText(value, decimal_separator_, out);
      break;
    }
    case ValueKind::kScaled:
      AppendScaledText(static_cast<int64_t>(slot), field.scale, decimal_separator_, out);
      break;
    case ValueKind::kDate: forms_.date.Append(UnpackCalendar(slot), out); break;
    case ValueKind::kTime: forms_.time.Append(UnpackCalendar(slot), out); break;
    case ValueKind::kDateTime: forms_.date_time.Append(UnpackCalendar(slot), out); break;
    case ValueKind::kBlob:
      if (slot != 0) {
        ISC_QUAD id;
        std::memcpy(&id, &slot, sizeof id);
        BlobText taker(escape_, out, spill);
        ReadBlobContent(query.database(), query.transaction(), id, &taker);
      }
      break;
    case ValueKind::kBoolean: out->append(slot != 0 ? "TRUE" : "FALSE"); break;
    case ValueKind::kInt128:
      AppendInt128Text(block.Text(slot).data(), field.scale, decimal_separator_, out);
      break;
    case ValueKind::kNull:  // never reached: every value is NULL
      break;
  }
  if (escape_ && field.kind != ValueKind::kBlob) EscapeFrom(start, out);
}
