// Every fetched row's line, formed block by block and handed on in row order.
//
//   LineFormer former(query, formatter, sink, in_caller);
//   former.Add(block) ...      each block of rows, in order, as it is fetched
//   former.Finish();           waits for the last line to reach the sink
//
// Each line is followed by CR LF; `sink` gets the bytes in row order, a
// block's lines or about 1 MiB at a time, from one thread at a time. A
// block's memory is given back once its lines are formed. Lines are formed by
// threads of their own, so that the calling thread can go on fetching; only a
// few blocks (and a few MiB of them) are on their way at any time, and Add()
// waits while that many are. With `in_caller`, Add() forms the lines itself
// (the calling thread is the one that may read blobs), and a thread of their
// own hands them on, so the caller goes on reading while they are written.
// When no thread can be had (memory short), the calling thread does all.
//
// Errors: the first failure of forming a line (the database error of a blob
// read, std::bad_alloc) is raised by Finish(); no line is formed after it,
// and later blocks are dropped as they come. The destructor stops the
// threads and drops whatever was not handed on.
#ifndef QELT_EXPORT_RESULT_LINES_H_
#define QELT_EXPORT_RESULT_LINES_H_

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

class Query;
class RowBlock;
class RowFormatter;

class LineFormer {
 public:
  using Sink = std::function<void(std::string_view bytes)>;

  LineFormer(const Query& query, const RowFormatter& formatter, Sink sink, bool in_caller);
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

  void Work();
  void Form(const RowBlock& block, std::string* lines) const;
  void FormInCaller(const RowBlock& block);
  // Queues a job for the threads, waiting while too much is on its way;
  // drops it after a failure.
  void HandOver(Job job);
  // The caller's formed lines, to the threads or, without any, to the sink.
  void HandOnPending();
  bool Failed();
  void Stop();
  // A buffer for lines: one whose lines went to the sink, with its room, or a
  // new one. Reusing them spares the page faults of fresh memory per block.
  std::string TakeBuffer();

  const Query& query_;
  const RowFormatter& formatter_;
  Sink sink_;
  const bool in_caller_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> waiting_;
  size_t added_ = 0;      // blocks added
  size_t handed_on_ = 0;  // blocks whose lines went to the sink, in order
  size_t bytes_on_their_way_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
  // Emptied buffers of at most a few MiB, one for each thread and the caller.
  std::vector<std::string> spare_buffers_;

  // Formed in the calling thread and not yet handed on.
  std::string pending_;
};

#endif  // QELT_EXPORT_RESULT_LINES_H_
