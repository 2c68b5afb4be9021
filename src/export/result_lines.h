// Every fetched row's line, formed block by block and handed on in row order.
//
//   LineFormer former(form_row, workers, sink, in_caller, line_end);
//     or LineFormer former(form_lines, workers, sink);
//   former.Add(block) ...      each block of rows, in order, as it is fetched
//   former.Finish();           waits for the last line to reach the sink
//
// `form_row` appends one row's text, without its line end; the former puts
// `line_end` (CR LF unless given: one or two bytes) after each line. `form_lines` appends a
// whole block's lines, each with its line end, so that it can take room for
// many rows at once; it is called as form_row is without `in_caller`.
// `sink` gets the bytes in row order, a block's lines or about 1 MiB at a
// time. Lines are formed by `workers` threads of their own, so that the
// calling thread can go on fetching; only a few blocks (and a few MiB of
// them) are on their way at any time, and Add() waits while that many are. A
// block's memory is given back once its lines are formed. With `in_caller`,
// Add() forms the lines itself (the calling thread is the one that may read
// blobs), passing `form_row` a spill that hands on what the line holds so
// far, and the threads only hand them on, so the caller goes on reading
// while they are written. With no worker (0, or none could be started for
// want of memory) the calling thread does all.
//
// form_row and sink: form_row runs on a worker, or on the calling thread
// inside Add() with `in_caller` or without workers; workers run it for
// several blocks at once, so without `in_caller` it must be safe to call from
// several threads at the same time. The sink is called by one thread at a
// time, a worker or the calling thread inside Add() or Finish(), never after
// Finish() or the destructor has returned. Both may throw anything.
//
// Errors: the first failure in row order (what form_row or the sink threw,
// std::bad_alloc) ends the work: no line is formed or handed on after it,
// and the blocks on their way are dropped. A worker keeps the failure, and
// the calling thread raises it: Add() raises it, at the latest at the next
// block, so the fetching stops soon; Finish() raises it too, and so does
// every later Add(). The destructor stops the threads (a worker finishes the
// block it is forming first) and drops whatever was not handed on; it
// raises nothing.
#ifndef QELT_EXPORT_RESULT_LINES_H_
#define QELT_EXPORT_RESULT_LINES_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class RowBlock;

class LineFormer {
 public:
  // Takes what *out holds so far, between the pieces of a long value.
  using Spill = std::function<void(std::string* out)>;
  using FormRow =
      std::function<void(const RowBlock& block, size_t row, std::string* out, const Spill& spill)>;
  using FormLines = std::function<void(const RowBlock& block, std::string* lines)>;
  using Sink = std::function<void(std::string_view bytes)>;

  LineFormer(FormRow form_row, size_t workers, Sink sink, bool in_caller,
             std::string line_end = "\r\n");
  LineFormer(FormLines form_lines, size_t workers, Sink sink);
  ~LineFormer();
  LineFormer(const LineFormer&) = delete;
  LineFormer& operator=(const LineFormer&) = delete;

  void Add(std::unique_ptr<RowBlock> block);
  void Finish();

 private:
  // A block to form, or lines the caller formed.
  struct Job {
    size_t number;
    size_t bytes;
    std::unique_ptr<RowBlock> block;
    std::string lines;
  };

  // Starts the workers; with none, the calling thread does all.
  void Start(size_t workers);
  void Work();
  void WorkOnJobs();
  void Form(const RowBlock& block, std::string* lines) const;
  void FormInCaller(const RowBlock& block);
  void AppendLineEnd(std::string* lines) const;
  // Queues a job for the threads, waiting while too much is on its way;
  // drops it after a failure.
  void HandOver(Job job);
  // The caller's formed lines, to the threads or, without any, to the sink.
  void HandOnPending();
  // Keeps a failure of the calling thread, unless one of the lines handed
  // on before it fails first.
  void KeepInOrder(std::exception_ptr failure);
  // Keeps the first failure; the mutex is held.
  void SetFailure(std::exception_ptr failure);
  void RaiseFailure();
  void Stop();
  // A buffer for lines: one whose lines went to the sink, with its room, or a
  // new one. Reusing them spares the page faults of fresh memory per block.
  std::string TakeBuffer();

  // One of the two is set.
  const FormRow form_row_;
  const FormLines form_lines_;
  const Sink sink_;
  const bool in_caller_;
  const std::string line_end_;
  // Passed to form_row_ on the workers, where nothing is spilled.
  const Spill no_spill_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> waiting_;
  size_t added_ = 0;      // blocks added
  size_t handed_on_ = 0;  // blocks whose lines went to the sink, in order
  size_t bytes_on_their_way_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
  // Set with failure_, read without the mutex.
  std::atomic<bool> failed_{false};
  std::vector<std::thread> threads_;
  // Emptied buffers of at most a few MiB, one for each thread and the caller.
  // Their room is reserved before the threads start, so keeping one never
  // allocates.
  std::vector<std::string> spare_buffers_;

  // Formed in the calling thread and not yet handed on.
  std::string pending_;
};

#endif  // QELT_EXPORT_RESULT_LINES_H_
