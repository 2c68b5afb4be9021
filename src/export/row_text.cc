#include "export/row_text.h"

#include <cstring>

#include "db/blob.h"
#include "db/query.h"
#include "export/number_text.h"

RowFormatter::RowFormatter(const FormatSettings& settings)
    : decimal_separator_(settings.decimal_separator),
      forms_(settings) {}

void RowFormatter::AppendRow(const Query& query, size_t row, std::string* out) const {
  const std::vector<Field>& fields = query.fields();
  const uint64_t* slots = query.cache().RowSlots(row);
  const uint8_t* nulls = query.cache().RowNulls(row);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out->push_back('\t');
    if (!nulls[i]) AppendValue(query, fields[i], slots[i], out);
  }
}

void RowFormatter::AppendValue(const Query& query, const Field& field, uint64_t slot,
                               std::string* out) const {
  switch (field.kind) {
    case ValueKind::kText: {
      std::string_view text = query.cache().Text(slot);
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
        AppendBlobContent(query.database(), query.transaction(), id, out);
      }
      break;
    case ValueKind::kBoolean:
      out->append(slot != 0 ? "TRUE" : "FALSE");
      break;
    case ValueKind::kInt128:
      AppendInt128Text(query.cache().Text(slot).data(), field.scale, decimal_separator_, out);
      break;
    case ValueKind::kNull:  // never reached: every value is NULL
      break;
  }
}
