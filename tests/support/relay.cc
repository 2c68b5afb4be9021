#include "relay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// Written by the relay process, read by the test's, in memory both share.
struct Relay::Shared {
  std::atomic<bool> stop_now{false};
  std::atomic<bool> stopped{false};
  std::atomic<size_t> requests{0};
};

namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("relay: ") + what + ": " + std::strerror(errno));
}

// Small pieces go out at once, as the client library and the server send
// theirs: without it each answer could wait for the acknowledgement of the
// one before.
void NoDelay(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  NoDelay(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(1);
  return fd;
}

// The relay process: passes bytes between each program connection and a
// connection of its own to the server, until it stops; then it holds
// everything open and waits to be ended.
[[noreturn]] void Serve(int listener, int server_port, const RelayOptions& options,
                        Relay::Shared* shared) {
  struct Pair {
    int program, server;
    bool program_spoke_last = false;
  };
  std::vector<Pair> pairs;
  size_t answered_bytes = 0;
  const auto stop = [shared] {
    shared->stopped = true;
    for (;;) pause();
  };
  if (!options.forward) stop();
  for (;;) {
    if (shared->stop_now) stop();
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (const Pair& p : pairs) {
      fds.push_back({p.program, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), 10) <= 0) continue;
    // A connection taken now is polled from the next round on.
    const size_t polled = pairs.size();
    if (fds[0].revents & POLLIN) {
      const int program = accept(listener, nullptr, nullptr);
      if (program >= 0) {
        NoDelay(program);
        pairs.push_back({program, Connect(server_port)});
      }
    }
    for (size_t i = 0; i < polled; ++i) {
      Pair& p = pairs[i];
      for (const bool from_program : {true, false}) {
        if (!(fds[1 + 2 * i + (from_program ? 0 : 1)].revents & (POLLIN | POLLHUP))) continue;
        char buffer[65536];
        const ssize_t n = read(from_program ? p.program : p.server, buffer, sizeof buffer);
        // A side that closes ends the relay's part: the test ends the rest.
        if (n <= 0) stop();
        size_t pass = static_cast<size_t>(n);
        if (from_program) {
          if (!p.program_spoke_last) ++shared->requests;
          p.program_spoke_last = true;
        } else {
          p.program_spoke_last = false;
          if (options.requests > 0 && shared->requests >= options.requests) stop();
          if (options.answer_bytes > 0 && answered_bytes + pass >= options.answer_bytes) {
            pass = options.answer_bytes - answered_bytes;
          }
          answered_bytes += pass;
        }
        const int to = from_program ? p.server : p.program;
        for (size_t done = 0; done < pass;) {
          const ssize_t w = write(to, buffer + done, pass - done);
          if (w <= 0) stop();
          done += static_cast<size_t>(w);
        }
        if (options.answer_bytes > 0 && answered_bytes >= options.answer_bytes) stop();
      }
    }
  }
}

}  // namespace

Relay::Relay(int server_port, const RelayOptions& options) {
  void* memory =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) Fail("mmap");
  shared_ = new (memory) Shared;
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail("listen");
  }
  port_ = ntohs(address.sin_port);
  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) Serve(listener, server_port, options, shared_);
  close(listener);
}

Relay::~Relay() {
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  munmap(shared_, sizeof(Shared));
}

void Relay::Stop() {
  shared_->stop_now = true;
  while (!shared_->stopped) usleep(1000);
}

bool Relay::Stopped() const { return shared_->stopped; }

size_t Relay::Requests() const { return shared_->requests; }
