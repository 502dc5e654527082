// A TCP listener on a free loopback port for tests that send to the board.
// Connections wait in the listen queue until a test takes them, so a test
// can run a whole transmission first and look at what arrived afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/tcp_client.h"

namespace tarnwick::test {

class TLoopbackListener {
 public:
  // Listens on a free port of address ("127.0.0.1" or "::1") with backlog.
  // ok() is false when the address cannot be bound (no IPv6, for one).
  explicit TLoopbackListener(const std::string& address = "127.0.0.1", int backlog = 16);
  TLoopbackListener(const TLoopbackListener&) = delete;
  TLoopbackListener& operator=(const TLoopbackListener&) = delete;
  ~TLoopbackListener();

  bool ok() const { return fd_ >= 0; }
  uint16_t port() const { return port_; }

  // Takes a connection waiting in the queue and reads it to end of stream;
  // nullopt when none waits. Reading gives up after some seconds of
  // silence, so a client that never closes fails the test instead of
  // hanging it.
  std::optional<std::string> TakeReceived();
  // Waits for one connection and closes it at once with a reset (SO_LINGER
  // of 0), as a board that goes away would. Returns whether one came.
  bool AcceptAndReset();

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A port on 127.0.0.1 that refuses connections: bound by a socket that never
// listens, for as long as the object lives.
class TRefusingPort {
 public:
  TRefusingPort();
  TRefusingPort(const TRefusingPort&) = delete;
  TRefusingPort& operator=(const TRefusingPort&) = delete;
  ~TRefusingPort();

  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A loopback port that takes connections into its queue and never answers
// once the queue is full: a listener with a backlog of 0 whose one place is
// taken by a connection of its own, as a board that hangs would behave.
// full() is false when the queue never filled.
class TSilentListener {
 public:
  TSilentListener();
  bool full() const { return full_; }
  uint16_t port() const { return listener_.port(); }

 private:
  TLoopbackListener listener_{"127.0.0.1", 0};
  std::vector<std::unique_ptr<TTcpClient>> fillers_;
  bool full_ = false;
};

}  // namespace tarnwick::test
