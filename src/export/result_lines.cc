#include "export/result_lines.h"

#include <utility>

#include "db/record_cache.h"

namespace {

constexpr size_t kPieceSize = size_t{1} << 20;
// Enough for every thread to form a block while the one whose turn it is
// hands its lines on; few enough to keep memory flat. A block can always be
// on its way, however large.
constexpr size_t kBlocksPerThread = 4;
constexpr size_t kMaxBytesOnTheirWay = size_t{16} << 20;

}  // namespace

LineFormer::LineFormer(FormRow form_row, size_t workers, Sink sink, bool in_caller,
                       std::string line_end)
    : form_row_(std::move(form_row)),
      sink_(std::move(sink)),
      in_caller_(in_caller),
      line_end_(std::move(line_end)) {
  Start(workers);
}

LineFormer::LineFormer(FormLines form_lines, size_t workers, Sink sink)
    : form_lines_(std::move(form_lines)), sink_(std::move(sink)), in_caller_(false) {
  Start(workers);
}

// The workers keep the ordinary priority: at the lowest one (SCHED_IDLE) they
// waited behind every other process of a busy machine, and the fetching
// waited for them, so that a whole export took longer.
void LineFormer::Start(size_t workers) {
  spare_buffers_.reserve(workers + 1);
  threads_.reserve(workers);
  for (size_t i = 0; i < workers; ++i) {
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
  RaiseFailure();
  try {
    if (in_caller_ || threads_.empty()) {
      FormInCaller(*block);
    } else {
      const size_t bytes = block->bytes();
      HandOver({0, bytes, std::move(block), std::string()});
    }
  } catch (...) {
    KeepInOrder(std::current_exception());
  }
  RaiseFailure();
}

void LineFormer::KeepInOrder(std::exception_ptr failure) {
  // What was handed on before comes first: a failure in handing it on is
  // the first one.
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return failure_ || handed_on_ == added_; });
  if (!failure_) SetFailure(failure);
}

void LineFormer::SetFailure(std::exception_ptr failure) {
  failure_ = failure;
  failed_.store(true, std::memory_order_release);
}

void LineFormer::RaiseFailure() {
  // Asked after every row the caller forms: the flag spares the lock.
  if (!failed_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (failure_) std::rethrow_exception(failure_);
}

void LineFormer::HandOver(Job job) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] {
    return failure_ || added_ == handed_on_ ||
           (added_ - handed_on_ < threads_.size() * kBlocksPerThread &&
            bytes_on_their_way_ + job.bytes <= kMaxBytesOnTheirWay);
  });
  if (failure_) return;
  // Counted only once queued: a job that could not be queued is not waited for.
  const size_t bytes = job.bytes;
  job.number = added_;
  waiting_.push_back(std::move(job));
  ++added_;
  bytes_on_their_way_ += bytes;
  changed_.notify_all();
}

void LineFormer::HandOnPending() {
  if (pending_.empty()) return;
  if (threads_.empty()) {
    bool failed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      failed = failure_ != nullptr;
    }
    if (!failed) sink_(pending_);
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
  try {
    HandOnPending();
  } catch (...) {
    KeepInOrder(std::current_exception());
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return failure_ || handed_on_ == added_; });
  }
  Stop();
  RaiseFailure();
}

void LineFormer::Work() {
  // Nothing may leave the thread, or the process ends. Forming and the sink
  // fail inside the loop, which keeps their failures in row order; what
  // escapes it (a lock that can't be taken) is kept here, and the calling
  // thread raises it all the same.
  try {
    WorkOnJobs();
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) SetFailure(std::current_exception());
    }
    changed_.notify_all();
  }
}

void LineFormer::WorkOnJobs() {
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
    std::string lines;
    std::exception_ptr failed;
    try {
      lines = job.block ? TakeBuffer() : std::move(job.lines);
      if (form && job.block) Form(*job.block, &lines);
    } catch (...) {
      failed = std::current_exception();
    }
    job.block.reset();

    // Lines go on in the order of their rows: each block waits its turn, and
    // a failure counts only once every block before it has gone on.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || handed_on_ == job.number; });
    if (stopping_) return;
    if (failed && !failure_) SetFailure(failed);
    if (!failure_) {
      lock.unlock();
      try {
        sink_(lines);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      if (failed && !failure_) SetFailure(failed);
    }
    ++handed_on_;
    bytes_on_their_way_ -= job.bytes;
    // Enough spares for every thread and the caller to take one, in room
    // reserved beforehand, so keeping one can't fail; a buffer that grew
    // large for long rows is given back rather than kept.
    if (spare_buffers_.size() < spare_buffers_.capacity() && lines.capacity() <= 2 * kPieceSize) {
      lines.clear();
      spare_buffers_.push_back(std::move(lines));
    }
    changed_.notify_all();
  }
}

void LineFormer::Form(const RowBlock& block, std::string* lines) const {
  if (form_lines_) {
    form_lines_(block, lines);
    return;
  }
  for (size_t row = 0; row < block.size(); ++row) {
    form_row_(block, row, lines, no_spill_);
    AppendLineEnd(lines);
  }
}

// A line end is CR LF or LF; this runs for every line.
void LineFormer::AppendLineEnd(std::string* lines) const {
  lines->push_back(line_end_[0]);
  if (line_end_.size() > 1) lines->push_back(line_end_[1]);
}

void LineFormer::FormInCaller(const RowBlock& block) {
  // The spill runs inside a blob's read and raises nothing, so the read ends
  // and closes its blob; what failed meanwhile is raised after the row.
  Spill spill = [this](std::string* out) {
    if (out->size() < kPieceSize) return;
    try {
      HandOnPending();
    } catch (...) {
      pending_.clear();
      KeepInOrder(std::current_exception());
    }
  };
  if (form_lines_) {
    form_lines_(block, &pending_);
    spill(&pending_);
    RaiseFailure();
    return;
  }
  for (size_t row = 0; row < block.size(); ++row) {
    form_row_(block, row, &pending_, spill);
    AppendLineEnd(&pending_);
    // Checked here first: most lines leave less than a piece.
    if (pending_.size() >= kPieceSize) spill(&pending_);
    RaiseFailure();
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
