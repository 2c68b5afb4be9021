/*
 * Streams a query's rows into the result file through a line former and a compressing output. The
 * constructor starts the new file and writes the byte-order mark and header before any row.
 * FetchRows() then feeds each fetched block to the former as it arrives or, with blob columns,
 * only fetches, so that Write() forms the lines on the calling thread. Write() ends the former,
 * the compression and the file in that order.
 */
#include "export/result_export.h"

#include <algorithm>
#include <thread>

#include "base/console.h"
#include "base/text_lines.h"
#include "db/database.h"
#include "db/query.h"
#include "export/output_settings.h"
#include "export/result_file.h"

namespace {

constexpr size_t kMaxLineWorkers = 8;

bool HasBlobColumns(const Query& query) {
  for (const Field& field : query.fields()) {
    if (field.kind == ValueKind::kBlob) return true;
  }
  return false;
}

// The calling thread keeps a core for fetching. With blob columns it forms
// the lines itself, and one thread hands them on.
size_t LineWorkers(bool reads_blobs) {
  if (reads_blobs) return 1;
  size_t cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may give 0; with 0 or 1 core this yields 1 worker, with 16 cores 15 is
  // clamped to 8.
  return std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, kMaxLineWorkers);
}

}  // namespace

// former_ is declared after reads_blobs_, output_ and formatter_, so MakeFormer() in this
// initializer list sees them already built.
ResultExport::ResultExport(Query& query, const FormatSettings& settings,
                           const OutputSettings& output, ResultFile* file)
    : query_(query),
      path_(output.result_path),
      file_(file),
      reads_blobs_(HasBlobColumns(query)),
      output_(output.compression, output.compress_level, file),
      formatter_(query.fields(), settings, output),
      former_(MakeFormer(output.line_end)) {
  // Begin() must precede any Append(), which output_ passes on to the file.
  file_->Begin(path_);
  if (output.byte_order_mark) output_.Append(kUtf8ByteOrderMark);
  if (output.header) {
    std::string header;
    formatter_.AppendHeader(query, &header);
    header += output.line_end;
    output_.Append(header);
  }
}

// With blob columns the calling thread forms each row, reading its blobs;
// otherwise the workers form whole blocks of rows.
LineFormer ResultExport::MakeFormer(const std::string& line_end) {
  LineFormer::Sink sink = [this](std::string_view bytes) { output_.Append(bytes); };
  if (reads_blobs_) {
    return LineFormer(
        [this](const RowBlock& block, size_t row, std::string* out,
               const LineFormer::Spill& spill) {
          formatter_.AppendRow(query_, block, row, out, spill);
        },
        LineWorkers(true), std::move(sink), true, line_end);
  }
  return LineFormer([this](const RowBlock& block,
                           std::string* lines) { formatter_.AppendLines(query_, block, lines); },
                    LineWorkers(false), std::move(sink));
}

void ResultExport::FetchRows() {
  if (reads_blobs_) {
    query_.FetchAll();
  } else {
    // former_.Add() raises a failure of forming or writing, which ends the fetching here.
    query_.FetchAll([this](std::unique_ptr<RowBlock> block) { former_.Add(std::move(block)); });
  }
}

void ResultExport::Write() {
  ConsoleLine("> Writing Result to: \"" + path_ + "\"");
  // Blocks are taken until TakeBlock() returns null.
  if (reads_blobs_) {
    while (std::unique_ptr<RowBlock> block = query_.TakeBlock()) former_.Add(std::move(block));
  }
  former_.Finish();
  output_.Finish();
  file_->Finish(path_, query_.database()->name());
}
