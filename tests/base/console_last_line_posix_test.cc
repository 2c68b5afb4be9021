// The console's last line, written by a thread that ends the process while
// another may be writing lines. Each case runs in a child process of its own
// (the console stays taken after the last line).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/console.h"

namespace {

using std::chrono::milliseconds;

std::string written;
std::atomic<bool> hold_writes{false};
std::atomic<bool> in_write{false};

OutputKind File() { return OutputKind::kOther; }
OutputKind Terminal() { return OutputKind::kCharDevice; }

int Record(const char* data, size_t size) {
  in_write = true;
  while (hold_writes) std::this_thread::sleep_for(milliseconds(1));
  written.append(data, size);
  in_write = false;
  return 0;
}

int NoInput(char*, size_t, size_t* got) {
  *got = 0;
  return 0;
}

// Ends the child with 0 when `ok`, else with 1 after saying why.
[[noreturn]] void Exit(bool ok, const std::string& why) {
  if (!ok) {
    ssize_t ignored = write(2, why.data(), why.size());
    (void)ignored;
  }
  _exit(ok ? 0 : 1);
}

TEST(ConsoleLastLineTest, ComesAfterTheLinesBeforeItAndNothingComesAfter) {
  EXPECT_EXIT(
      {
        BindConsole({File, Record, NoInput});
        ConsoleLine("one");
        const bool done = ConsoleLastLine("last", milliseconds(1000));
        std::thread([] { ConsoleLine("late"); }).detach();
        std::this_thread::sleep_for(milliseconds(200));
        Exit(done && written == "one\r\nlast\r\n", "written: " + written);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConsoleLastLineTest, GivesUpOnALineThatCantBeWritten) {
  EXPECT_EXIT(
      {
        BindConsole({Terminal, Record, NoInput});
        hold_writes = true;
        std::thread busy([] { ConsoleLine("busy"); });
        while (!in_write) std::this_thread::sleep_for(milliseconds(1));
        const bool refused = !ConsoleLastLine("last", milliseconds(100));
        const bool nothing = written.empty();
        hold_writes = false;
        busy.join();
        const bool done = ConsoleLastLine("last", milliseconds(100));
        Exit(refused && nothing && done && written == "busy\r\nlast\r\n", "written: " + written);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
