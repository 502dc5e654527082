// Loopback listener and refusing port on POSIX sockets.
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tarnwick::test {
namespace {

// Safety limit for a test's waits; never a measured time.
constexpr int kGiveUpMs = 20000;

// Binds a new socket to a free port of address; -1 on failure.
int BindFree(const std::string& address, uint16_t& port) {
  // Both pointers view this one zeroed buffer, which is large enough for either family. The port
  // is left at 0, and that makes bind pick a free one.
  sockaddr_storage storage{};
  socklen_t size = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    size = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    size = sizeof *v6;
  } else {
    return -1;
  }
  int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The kernel's choice of port is known only after bind, so getsockname writes the full address
  // back over the buffer.
  if (bind(fd, reinterpret_cast<sockaddr*>(&storage), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(storage.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
  return fd;
}

}  // namespace

TLoopbackListener::TLoopbackListener(const std::string& address, int backlog) {
  fd_ = BindFree(address, port_);
  // Non-blocking, so that taking from an empty queue answers at once.
  if (fd_ >= 0 && (listen(fd_, backlog) != 0 || fcntl(fd_, F_SETFL, O_NONBLOCK) != 0)) {
    close(fd_);
    fd_ = -1;
  }
}

TLoopbackListener::~TLoopbackListener() {
  if (fd_ >= 0) close(fd_);
}

std::optional<std::string> TLoopbackListener::TakeReceived() {
  // The listening socket's non-blocking mode makes an empty queue return here at once. The flags
  // given apply to the new connection.
  int connection = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (connection < 0) return std::nullopt;
  std::string received;
  char buffer[512];
  for (;;) {
    // Each pass starts a fresh wait, so the limit bounds the silence between pieces and not the
    // whole transfer. A timeout replaces the bytes so far with a marker, so a comparison with the
    // expected message fails.
    pollfd watch{connection, POLLIN, 0};
    if (poll(&watch, 1, kGiveUpMs) <= 0) {
      received = "<no end of stream>";
      break;
    }
    ssize_t got = read(connection, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received.append(buffer, static_cast<size_t>(got));
  }
  close(connection);
  return received;
}

bool TLoopbackListener::AcceptAndReset() {
  pollfd watch{fd_, POLLIN, 0};
  // The listening socket does not block, so accept4 alone would fail if the client had not
  // connected yet; poll does the waiting.
  if (poll(&watch, 1, kGiveUpMs) <= 0) return false;
  int connection = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return false;
  // Lingering on with a time of 0 makes close drop the connection with a reset instead of an
  // orderly end. It has to be set before close.
  linger reset{1, 0};
  setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(connection);
  return true;
}

TRefusingPort::TRefusingPort() {
  fd_ = BindFree("127.0.0.1", port_);
}

TRefusingPort::~TRefusingPort() {
  if (fd_ >= 0) close(fd_);
}

TSilentListener::TSilentListener() {
  if (!listener_.ok()) return;
  // Each filler that connects takes a place; the first that gets no answer
  // shows that the queue is full.
  while (!full_ && fillers_.size() < 16) {
    auto filler = std::make_unique<TTcpClient>(listener_.port());
    filler->SetHost("127.0.0.1");
    try {
      filler->Connect(300);
      fillers_.push_back(std::move(filler));
    } catch (const std::runtime_error&) {
      full_ = true;
    }
  }
}

}  // namespace tarnwick::test
