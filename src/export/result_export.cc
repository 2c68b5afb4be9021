#include "export/result_export.h"

#include "base/console.h"
#include "db/database.h"
#include "db/query.h"
#include "export/output_settings.h"
#include "export/result_file.h"

namespace {

bool HasBlobColumns(const Query& query) {
  for (const Field& field : query.fields()) {
    if (field.kind == ValueKind::kBlob) return true;
  }
  return false;
}

}  // namespace

ResultExport::ResultExport(Query& query, const FormatSettings& settings,
                           const OutputSettings& output, ResultFile* file)
    : query_(query),
      path_(output.result_path),
      file_(file),
      reads_blobs_(HasBlobColumns(query)),
      formatter_(settings, output),
      former_(
          query, formatter_, [file](std::string_view bytes) { file->Append(bytes); },
          reads_blobs_) {
  file_->Begin(path_);
  if (output.header) {
    std::string header;
    formatter_.AppendHeader(query, &header);
    header += "\r\n";
    file_->Append(header);
  }
}

void ResultExport::FetchRows() {
  if (reads_blobs_) {
    query_.FetchAll();
  } else {
    query_.FetchAll([this](std::unique_ptr<RowBlock> block) { former_.Add(std::move(block)); });
  }
}

void ResultExport::Write() {
  ConsoleLine("> Writing Result to: \"" + path_ + "\"");
  if (reads_blobs_) {
    while (std::unique_ptr<RowBlock> block = query_.TakeBlock()) former_.Add(std::move(block));
  }
  former_.Finish();
  file_->Finish(path_, query_.database()->name());
}
