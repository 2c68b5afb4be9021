#include "export/result_lines.h"

#include <algorithm>

#include "db/query.h"
#include "export/row_text.h"

namespace {

constexpr size_t kPieceSize = size_t{1} << 20;
constexpr size_t kMaxThreads = 8;
// Enough for every thread to form a block while the one whose turn it is
// hands its lines on; few enough to keep memory flat. A block can always be
// on its way, however large.
constexpr size_t kBlocksPerThread = 4;
constexpr size_t kMaxBytesOnTheirWay = size_t{16} << 20;

// The calling thread keeps a core for fetching.
size_t ThreadCount() {
  size_t cores = std::thread::hardware_concurrency();
  return std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, kMaxThreads);
}

}  // namespace

LineFormer::LineFormer(const Query& query, const RowFormatter& formatter, Sink sink, bool in_caller)
    : query_(query), formatter_(formatter), sink_(std::move(sink)), in_caller_(in_caller) {
  // Lines formed by the caller are handed on in order by one thread.
  const size_t count = in_caller ? 1 : ThreadCount();
  threads_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    try {
      threads_.emplace_back(&LineFormer::Work, this);
    } catch (const std::exception&) {
      break;  // the threads there are do the work, or the caller does
    }
  }
  if (in_caller_) pending_ = TakeBuffer();
}

LineFormer::~LineFormer() { Stop(); }

void LineFormer::Add(std::unique_ptr<RowBlock> block) {
  if (in_caller_ || threads_.empty()) {
    if (Failed()) return;
    try {
      FormInCaller(*block);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
    }
    return;
  }
  const size_t bytes = block->bytes();
  HandOver({0, bytes, std::move(block), std::string()});
}

bool LineFormer::Failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_ != nullptr;
}

void LineFormer::HandOver(Job job) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    return failure_ || added_ == handed_on_ ||
           (added_ - handed_on_ < threads_.size() * kBlocksPerThread &&
            bytes_on_their_way_ + job.bytes <= kMaxBytesOnTheirWay);
  });
  if (failure_) return;
  job.number = added_++;
  bytes_on_their_way_ += job.bytes;
  waiting_.push_back(std::move(job));
  changed_.notify_all();
}

void LineFormer::HandOnPending() {
  if (pending_.empty()) return;
  if (threads_.empty()) {
    sink_(pending_);
    pending_.clear();
    return;
  }
  const size_t bytes = pending_.size();
  HandOver({0, bytes, nullptr, std::move(pending_)});
  pending_ = TakeBuffer();
}

std::string LineFormer::TakeBuffer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_buffers_.empty()) {
      std::string buffer = std::move(spare_buffers_.back());
      spare_buffers_.pop_back();
      return buffer;
    }
  }
  std::string buffer;
  // A piece passes its size by at most a segment and a few values.
  buffer.reserve(in_caller_ ? kPieceSize + kPieceSize / 8 : 0);
  return buffer;
}

void LineFormer::Finish() {
  if (!Failed()) HandOnPending();
  if (!threads_.empty()) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || handed_on_ == added_; });
  }
  Stop();
  if (failure_) std::rethrow_exception(failure_);
}

void LineFormer::Work() {
  for (;;) {
    Job job{};
    bool form;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
      form = !failure_;
    }
    std::string lines = job.block ? TakeBuffer() : std::move(job.lines);
    std::exception_ptr failed;
    if (form && job.block) {
      try {
        Form(*job.block, &lines);
      } catch (...) {
        failed = std::current_exception();
      }
    }
    job.block.reset();

    // Lines go on in the order of their rows: each block waits its turn.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || handed_on_ == job.number; });
    if (stopping_) return;
    if (failed && !failure_) failure_ = failed;
    if (!failure_) {
      lock.unlock();
      sink_(lines);
      lock.lock();
    }
    ++handed_on_;
    bytes_on_their_way_ -= job.bytes;
    // Enough spares for every thread and the caller to take one; a buffer
    // that grew large for long rows is given back rather than kept.
    if (spare_buffers_.size() <= threads_.size() && lines.capacity() <= 2 * kPieceSize) {
      lines.clear();
      spare_buffers_.push_back(std::move(lines));
    }
    changed_.notify_all();
  }
}

void LineFormer::Form(const RowBlock& block, std::string* lines) const {
  for (size_t row = 0; row < block.size(); ++row) {
    formatter_.AppendRow(query_, block, row, lines);
    *lines += "\r\n";
  }
}

void LineFormer::FormInCaller(const RowBlock& block) {
  RowFormatter::Spill spill = [this](std::string* out) {
    if (out->size() >= kPieceSize) HandOnPending();
  };
  for (size_t row = 0; row < block.size(); ++row) {
    formatter_.AppendRow(query_, block, row, &pending_, spill);
    pending_ += "\r\n";
    spill(&pending_);
  }
}

void LineFormer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}
