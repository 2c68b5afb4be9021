#include "export/row_text.h"

#include <cstring>

#include "db/blob.h"
#include "db/query.h"
#include "export/number_text.h"

RowFormatter::RowFormatter(const FormatSettings& settings)
    : decimal_separator_(settings.decimal_separator),
      forms_(settings) {}

void RowFormatter::AppendRow(const Query& query, const RowBlock& block, size_t row,
                             std::string* out, const Spill& spill) const {
  const std::vector<Field>& fields = query.fields();
  const uint64_t* slots = block.Slots(row);
  const uint8_t* nulls = block.Nulls(row);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out->push_back('\t');
    if (!nulls[i]) AppendValue(query, block, fields[i].kind, slots[i], out, spill);
  }
}

void RowFormatter::AppendValue(const Query& query, const RowBlock& block, ValueKind kind,
                               uint64_t slot, std::string* out, const Spill& spill) const {
  switch (kind) {
    case ValueKind::kText: {
      std::string_view text = block.Text(slot);
      out->append(text.substr(0, text.find('\0')));
      break;
    }
    case ValueKind::kSmallInt:
    case ValueKind::kInteger:
    case ValueKind::kLargeInt:
      AppendIntegerText(static_cast<int64_t>(slot), out);
      break;
    case ValueKind::kFloat: {
      double value;
      std::memcpy(&value, &slot, sizeof value);
      AppendFloatText(value, decimal_separator_, out);
      break;
    }
    case ValueKind::kScaled:
      AppendScaledText(static_cast<int64_t>(slot), decimal_separator_, out);
      break;
    case ValueKind::kDate:
      forms_.date.Append(UnpackCalendar(slot), out);
      break;
    case ValueKind::kTime:
      forms_.time.Append(UnpackCalendar(slot), out);
      break;
    case ValueKind::kDateTime:
      forms_.date_time.Append(UnpackCalendar(slot), out);
      break;
    case ValueKind::kBlob:
      if (slot != 0) {
        ISC_QUAD id;
        std::memcpy(&id, &slot, sizeof id);
        ReadBlobContent(query.database(), query.transaction(), id,
                        [out, &spill](const char* data, size_t size) {
                          out->append(data, size);
                          if (spill) spill(out);
                        });
      }
      break;
  }
}
