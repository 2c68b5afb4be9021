#include "export/result_lines.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "db/query.h"
#include "export/row_text.h"

namespace {

// The content is held in blocks of about this size: it grows without being
// copied, and goes out one block per write.
constexpr size_t kBlockSize = size_t{1} << 20;
// A thread of its own is worth it from this many row blocks on.
constexpr size_t kMinBlocksPerStretch = 4;
constexpr size_t kMaxStretches = 8;

struct Stretch {
  size_t first = 0;
  size_t end = 0;
  std::vector<std::string> content;
  std::exception_ptr failure;
  bool in_thread = false;
};

void FormStretch(Query& query, const RowFormatter& formatter, Stretch* stretch) {
  try {
    std::vector<std::string>& content = stretch->content;
    for (size_t row = stretch->first; row < stretch->end; ++row) {
      if (content.empty() || content.back().size() >= kBlockSize) {
        content.emplace_back();
        content.back().reserve(kBlockSize + kBlockSize / 4);
      }
      formatter.AppendRow(query, row, &content.back());
      content.back() += "\r\n";
      // A row is visited once: its memory can go as soon as its line is formed.
      if ((row + 1) % RecordCache::kRowsPerBlock == 0) query.ReleaseRows(stretch->first, row + 1);
    }
    query.ReleaseRows(stretch->first, stretch->end);
  } catch (...) {
    stretch->failure = std::current_exception();
  }
}

size_t StretchCount(const Query& query, size_t rows) {
  for (const Field& field : query.fields()) {
    if (field.kind == ValueKind::kBlob) return 1;
  }
  size_t blocks = rows / RecordCache::kRowsPerBlock;
  size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<size_t>(1, std::min({cores, kMaxStretches, blocks / kMinBlocksPerStretch}));
}

}  // namespace

std::vector<std::string> FormResultLines(Query& query, size_t rows,
                                         const RowFormatter& formatter) {
  // Stretches start at row blocks, so no two release the same block.
  const size_t count = StretchCount(query, rows);
  const size_t blocks_each =
      (rows + RecordCache::kRowsPerBlock - 1) / RecordCache::kRowsPerBlock / count;
  std::vector<Stretch> stretches(count);
  for (size_t i = 0; i < count; ++i) {
    stretches[i].first = i * blocks_each * RecordCache::kRowsPerBlock;
    stretches[i].end = i + 1 == count ? rows : (i + 1) * blocks_each * RecordCache::kRowsPerBlock;
  }

  // The calling thread takes the first stretch, and any that found no
  // thread (one can't be had when memory is short). Nothing may throw while
  // threads run, so their room is made first.
  std::vector<std::thread> threads;
  threads.reserve(count - 1);
  for (size_t i = 1; i < count; ++i) {
    try {
      threads.emplace_back(FormStretch, std::ref(query), std::cref(formatter), &stretches[i]);
      stretches[i].in_thread = true;
    } catch (const std::exception&) {
      // Formed below, in this thread.
    }
  }
  FormStretch(query, formatter, &stretches[0]);
  for (size_t i = 1; i < count; ++i) {
    if (!stretches[i].in_thread) FormStretch(query, formatter, &stretches[i]);
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> content;
  for (Stretch& stretch : stretches) {
    if (stretch.failure) std::rethrow_exception(stretch.failure);
    for (std::string& block : stretch.content) content.push_back(std::move(block));
  }
  return content;
}
