// A relay on loopback between a program and a server, for tests of what a
// network path that dies does to a run.
//
//   Relay relay(3050, options);      a process of its own, listening on a
//                                    free loopback port: relay.port()
//   ... run the program against "localhost/{port}:{path}" ...
//   relay.Stop();                    stops passing now
//   relay.Stopped(), relay.Requests()
//   (destructor)                     ends the relay by its process id; both
//                                    of its sockets close then
//
// Once it stops, the relay passes nothing more in either direction and reads
// nothing more, but holds both sockets open: the program and the server see a
// peer that neither answers nor goes away, as when a firewall starts dropping
// a connection. A request is what the program sends before the server
// answers; what it sends after an answer begins the next request.
#ifndef QELT_TESTS_SUPPORT_RELAY_H_
#define QELT_TESTS_SUPPORT_RELAY_H_

#include <sys/types.h>

#include <cstddef>

struct RelayOptions {
  // Stops when the server answers request number `requests`: that request
  // has reached the server, its answer never reaches the program. 0: never.
  size_t requests = 0;
  // Stops after this many bytes of the server's answers have passed; the
  // piece that crosses the mark is passed up to it. 0: never.
  size_t answer_bytes = 0;
  // False: connections are taken but nothing is ever read, answered or
  // passed on, as by a server that hangs.
  bool forward = true;
};

class Relay {
 public:
  Relay(int server_port, const RelayOptions& options);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  void Stop();
  // True once it has stopped passing, by its options or by Stop().
  bool Stopped() const;
  // The requests the program has begun so far.
  size_t Requests() const;

  // What the relay process and the test's share.
  struct Shared;

 private:
  Shared* shared_;
  int port_ = 0;
  pid_t pid_ = -1;
};

#endif  // QELT_TESTS_SUPPORT_RELAY_H_
