#include "export/row_text.h"

#include <cstring>
#include <string_view>

#include "db/blob.h"
#include "db/query.h"
#include "export/exact_number_text.h"
#include "export/hex_text.h"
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

}  // namespace

RowFormatter::RowFormatter(const FormatSettings& settings, const OutputSettings& output)
    : decimal_separator_(settings.decimal_separator),
      forms_(settings),
      null_text_(output.null_text),
      escape_(output.escape),
      delimiter_(output.csv ? output.delimiter : '\t'),
      csv_(output.csv),
      csv_quoting_{output.delimiter, output.quote_all, output.null_text},
      exact_numbers_(output.exact_numbers),
      hex_blobs_(output.hex_blobs) {}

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

void RowFormatter::AppendRow(const Query& query, const RowBlock& block, size_t row,
                             std::string* out, const Spill& spill) const {
  const std::vector<Field>& fields = query.fields();
  const uint64_t* slots = block.Slots(row);
  const uint8_t* nulls = block.Nulls(row);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out->push_back(delimiter_);
    if (nulls[i]) {
      out->append(null_text_);
    } else {
      AppendValue(query, block, fields[i], slots[i], out, spill);
    }
  }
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
      if (!exact_numbers_) {
        AppendFloatText(value, decimal_separator_, out);
      } else if (field.sql_type == SQL_FLOAT) {
        // Widened from a float when captured, so it narrows back unchanged.
        AppendShortestFloatText(static_cast<float>(value), decimal_separator_, out);
      } else {
        AppendShortestDoubleText(value, decimal_separator_, out);
      }
      break;
    }
    case ValueKind::kScaled:
      AppendScaledText(static_cast<int64_t>(slot), field.scale, decimal_separator_, out);
      break;
    case ValueKind::kDate: forms_.date.Append(UnpackCalendar(slot), out); break;
    case ValueKind::kTime: forms_.time.Append(UnpackCalendar(slot), out); break;
    case ValueKind::kDateTime: forms_.date_time.Append(UnpackCalendar(slot), out); break;
    case ValueKind::kBlob: AppendBlob(query, field, slot, out, spill); break;
    case ValueKind::kBoolean: out->append(slot != 0 ? "TRUE" : "FALSE"); break;
    case ValueKind::kInt128:
      AppendInt128Text(block.Text(slot).data(), field.scale, decimal_separator_, out);
      break;
    case ValueKind::kNull:  // never reached: every value is NULL
      break;
  }
  if (field.kind == ValueKind::kBlob) return;
  if (escape_) EscapeFrom(start, out);
  if (csv_) QuoteCsvFrom(start, csv_quoting_, out);
}

void RowFormatter::AppendBlob(const Query& query, const Field& field, uint64_t slot,
                              std::string* out, const Spill& spill) const {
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
    // Each segment is escaped, or its quotes doubled, as it comes, before
    // `spill` may take it.
    ReadBlobContent(query.database(), query.transaction(), id,
                    [this, hex, out, &spill](const char* data, size_t size) {
                      const size_t segment_start = out->size();
                      if (hex) {
                        AppendHexBytes(data, size, out);
                      } else {
                        out->append(data, size);
                      }
                      if (escape_) EscapeFrom(segment_start, out);
                      if (csv_) DoubleQuotesFrom(segment_start, out);
                      if (spill) spill(out);
                    });
  }
  if (csv_) out->push_back('"');
}
