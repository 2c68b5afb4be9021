#include "export/result_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/record_cache.h"

namespace {

constexpr size_t kSegment = 16384;

// A block of `rows` rows with one value each: the row's number, from `first` on.
std::unique_ptr<RowBlock> BlockOf(size_t first, size_t rows) {
  RecordCache cache;
  cache.Reset(1, 0);
  for (size_t i = 0; i < rows; ++i) {
    size_t room;
    uint64_t* slots = cache.BeginRows(&room);
    int16_t* nulls = RowBlock::NullFlags(slots, 1);
    slots[0] = first + i;
    nulls[0] = 0;
    cache.CommitRows(1);
  }
  return cache.TakeBlock();
}

// Row n's text: its number, filled up to `length` bytes with a letter of its own.
std::string Text(uint64_t n, size_t length) {
  std::string text = std::to_string(n) + ":";
  if (text.size() < length) text.append(length - text.size(), static_cast<char>('a' + n % 26));
  return text;
}

// The lines of rows first to end - 1.
std::string Lines(size_t first, size_t end, size_t length) {
  std::string lines;
  for (size_t n = first; n < end; ++n) lines += Text(n, length) + "\r\n";
  return lines;
}

// Forms a row as Text(n, length), in segments with a spill after each, the
// way a blob's content comes. `hook` runs first for each row: it may sleep
// or throw.
LineFormer::FormRow Forming(size_t length, std::function<void(uint64_t n)> hook = nullptr) {
  return [length, hook](const RowBlock& block, size_t row, std::string* out,
                        const LineFormer::Spill& spill) {
    const uint64_t n = block.Slots(row)[0];
    if (hook) hook(n);
    const std::string text = Text(n, length);
    for (size_t done = 0; done < text.size(); done += kSegment) {
      out->append(text, done, kSegment);
      if (spill) spill(out);
    }
  };
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What reached the sink. The sink may throw at a given call, with the
// number of that call.
struct DiskFull {
  int call;
};
struct Sunk {
  std::string bytes;
  int calls = 0;
  std::atomic<bool> inside{false};
  std::atomic<bool> overlapped{false};
  int throw_at_call = 0;
  int sleep_ms = 0;
};

LineFormer::Sink Into(Sunk* sunk) {
  return [sunk](std::string_view bytes) {
    if (sunk->inside.exchange(true)) sunk->overlapped = true;
    ++sunk->calls;
    if (sunk->sleep_ms) SleepMs(sunk->sleep_ms);
    if (sunk->calls == sunk->throw_at_call) {
      sunk->inside = false;
      throw DiskFull{sunk->calls};
    }
    sunk->bytes.append(bytes);
    sunk->inside = false;
  };
}

// The three ways the former runs: workers form the lines; the caller forms
// them and a thread hands them on; the caller does all.
struct Mode {
  const char* name;
  size_t workers;
  bool in_caller;
};
const Mode kModes[] = {
    {"eight workers", 8, false},
    {"caller forms, a thread hands on", 1, true},
    {"caller does all", 0, false},
};

// Adds `count` blocks of `rows` rows until Add() raises, as a fetch loop
// does; returns how many Add() took without raising. The failure raised is
// rethrown by `raised`, empty when none was.
size_t AddBlocks(LineFormer* former, size_t count, size_t rows, std::exception_ptr* raised) {
  for (size_t b = 0; b < count; ++b) {
    try {
      former->Add(BlockOf(b * rows, rows));
    } catch (...) {
      *raised = std::current_exception();
      return b;
    }
  }
  return count;
}

std::string MessageOf(std::exception_ptr failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string FinishMessage(LineFormer* former) {
  try {
    former->Finish();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(LineFormerTest, EveryLineInRowOrderWhateverOrderTheBlocksAreFormedIn) {
  struct Case {
    Mode mode;
    size_t blocks;
    size_t rows;
    size_t length;
  };
  std::vector<Case> cases;
  for (const Mode& mode : kModes) cases.push_back({mode, 48, 50, 8});
  // Lines longer than a piece: the caller hands them on in the middle of a
  // row, between segments.
  cases.push_back({kModes[1], 4, 10, 300000});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode.name) + ", lines of " + std::to_string(c.length));
    // In each round of eight blocks the later ones are formed first.
    const size_t rows = c.rows;
    auto later_first = [rows](uint64_t n) {
      if (n % rows == 0) SleepMs(static_cast<int>(7 - n / rows % 8));
    };
    Sunk sunk;
    LineFormer former(Forming(c.length, later_first), c.mode.workers, Into(&sunk),
                      c.mode.in_caller);
    for (size_t b = 0; b < c.blocks; ++b) former.Add(BlockOf(b * c.rows, c.rows));
    former.Finish();
    EXPECT_TRUE(sunk.bytes == Lines(0, c.blocks * c.rows, c.length));
    EXPECT_FALSE(sunk.overlapped);
  }
}

TEST(LineFormerTest, AFailureInABlockLeavesTheBlocksBeforeItAndRaisesTheFirst) {
  constexpr size_t kRows = 10;
  constexpr size_t kBlocks = 100;
  constexpr size_t kFailing = 3;
  // Block 3 fails late in its first row; block 5 fails at once, sooner in
  // time but later in row order.
  auto failing = [](uint64_t n) {
    if (n == kFailing * kRows + 5) {
      SleepMs(20);
      throw std::runtime_error("block 3");
    }
    if (n == 5 * kRows) throw std::runtime_error("block 5");
  };
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    Sunk sunk;
    std::atomic<size_t> formed_after{0};
    auto count_later = [&](uint64_t n) {
      if (n >= (kFailing + 1) * kRows) ++formed_after;
      failing(n);
    };
    LineFormer former(Forming(8, count_later), mode.workers, Into(&sunk), mode.in_caller);
    std::exception_ptr raised;
    const size_t taken = AddBlocks(&former, kBlocks, kRows, &raised);
    // The fetching stops soon: once a few blocks more are on their way at
    // most, Add() has to wait for them and meets the failure.
    EXPECT_EQ(MessageOf(raised), "block 3");
    EXPECT_LE(taken, kFailing + 4 * mode.workers);
    EXPECT_EQ(FinishMessage(&former), "block 3");
    if (mode.in_caller || mode.workers == 0) {
      // The caller meets its own failure in the block that fails; what it
      // formed and had not yet handed on is dropped.
      EXPECT_EQ(taken, kFailing);
      EXPECT_EQ(formed_after, 0u);
      const std::string before = Lines(0, kFailing * kRows, 8);
      EXPECT_TRUE(before.compare(0, sunk.bytes.size(), sunk.bytes) == 0);
    } else {
      EXPECT_TRUE(sunk.bytes == Lines(0, kFailing * kRows, 8));
    }
  }
}

TEST(LineFormerTest, ASinkThatThrowsIsRaisedOnTheCallingThreadAndNothingFollows) {
  // Blocks of 10 lines of 20000 bytes: the caller hands its lines on in
  // pieces of about 5 blocks.
  constexpr size_t kRows = 10;
  constexpr size_t kLength = 20000;
  constexpr size_t kBlocks = 100;
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    Sunk sunk;
    sunk.throw_at_call = 3;
    LineFormer former(Forming(kLength), mode.workers, Into(&sunk), mode.in_caller);
    std::exception_ptr raised;
    const size_t taken = AddBlocks(&former, kBlocks, kRows, &raised);
    ASSERT_TRUE(raised);
    try {
      std::rethrow_exception(raised);
    } catch (const DiskFull& failure) {
      EXPECT_EQ(failure.call, 3);
    }
    // Four pieces at most wait behind the one that failed.
    EXPECT_LT(taken, 40u);
    try {
      former.Finish();
      ADD_FAILURE() << "Finish() raised nothing";
    } catch (const DiskFull& failure) {
      EXPECT_EQ(failure.call, 3);
    }
    EXPECT_EQ(sunk.calls, 3);
    const std::string all = Lines(0, kBlocks * kRows, kLength);
    EXPECT_TRUE(all.compare(0, sunk.bytes.size(), sunk.bytes) == 0);
    if (!mode.in_caller && mode.workers > 0) {
      EXPECT_TRUE(sunk.bytes == Lines(0, 2 * kRows, kLength));
    }
  }
}

TEST(LineFormerTest, DestroyedWithBlocksOnTheirWay) {
  struct Case {
    Mode mode;
    size_t blocks;
    size_t length;
    bool failing;
  };
  // Enough blocks that Add() waits for room and meets a failure in block 30.
  const Case cases[] = {
      {kModes[0], 80, 8, false},
      {kModes[0], 80, 8, true},
      // Pieces queued for the thread that hands them on.
      {kModes[1], 40, 20000, false},
      {kModes[1], 40, 20000, true},
  };
  constexpr size_t kRows = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode.name) + (c.failing ? ", after a failure" : ""));
    Sunk sunk;
    sunk.sleep_ms = 2;
    auto slow = [&](uint64_t n) {
      if (n % kRows == 0 && !c.mode.in_caller) SleepMs(3);
      if (c.failing && n == 30 * kRows) throw std::runtime_error("block 30");
    };
    {
      LineFormer former(Forming(c.length, slow), c.mode.workers, Into(&sunk), c.mode.in_caller);
      std::exception_ptr raised;
      AddBlocks(&former, c.blocks, kRows, &raised);
      EXPECT_EQ(MessageOf(raised), c.failing ? "block 30" : "");
    }
    // Whatever went on went on whole and in order.
    const std::string all = Lines(0, c.blocks * kRows, c.length);
    EXPECT_TRUE(all.compare(0, sunk.bytes.size(), sunk.bytes) == 0);
    if (!c.mode.in_caller) {
      EXPECT_EQ(sunk.bytes.size() % (kRows * (c.length + 2)), 0u);
    }
    EXPECT_FALSE(sunk.overlapped);
  }
}

}  // namespace
