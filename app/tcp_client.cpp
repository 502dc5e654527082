// The board's TCP client on POSIX sockets: getaddrinfo for IPv4 and IPv6,
// a non-blocking connect watched with poll() in slices against one deadline
// for all addresses, then blocking writes with MSG_NOSIGNAL.
#include "app/tcp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tarnwick {
namespace {

using Clock = std::chrono::steady_clock;

// The reason of a socket error, in the words the operator reads.
std::string Reason(int error, int timeoutMs) {
  switch (error) {
    case ECONNREFUSED:
      return "connection refused";
    case ETIMEDOUT:
      return "no answer within " + std::to_string(timeoutMs) + " ms";
    case ECONNRESET:
      return "connection reset";
    case EPIPE:
      return "connection closed by the board";
    case ENETUNREACH:
      return "network unreachable";
    case EHOSTUNREACH:
      return "host unreachable";
    default:
      return std::strerror(error);
  }
}

struct AddrInfoDeleter {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// The numeric form of address, for messages.
std::string NumericAddress(const addrinfo& address) {
  char host[NI_MAXHOST] = "?";
  getnameinfo(address.ai_addr, address.ai_addrlen, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
  return host;
}

// Waits until a non-blocking connect on fd has finished or the deadline has
// passed, calling waiting after each slice without an answer. Returns 0
// when connected, else the errno value of the failure (ETIMEDOUT when the
// deadline passed).
int AwaitConnect(int fd, Clock::time_point deadline, const std::function<void()>& waiting) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return ETIMEDOUT;
    pollfd watch{fd, POLLOUT, 0};
    const int slice = static_cast<int>(std::min<decltype(left)>(left, TTcpClient::kWaitSliceMs));
    const int ready = poll(&watch, 1, slice);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (ready == 0) {
      if (waiting) waiting();
      continue;  // the deadline check above ends the wait
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

// Connects to one address. Returns the connected, blocking socket, or -1
// with the errno value of the failure in error.
int ConnectOne(const addrinfo& address, Clock::time_point deadline,
               const std::function<void()>& waiting, int& error) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                        address.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  error = 0;
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    error = errno == EINPROGRESS ? AwaitConnect(fd, deadline, waiting) : errno;
  }
  if (error == 0) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TTcpClient::TTcpClient(uint16_t port) : port_(port) {}

TTcpClient::~TTcpClient() {
  Disconnect();
}

void TTcpClient::SetHost(std::string host) {
  host_ = std::move(host);
}

void TTcpClient::Connect(int timeoutMs, const std::function<void()>& waiting) {
  Disconnect();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // An empty name would make getaddrinfo pick a local address; no host is
  // no destination.
  if (host_.empty()) throw std::runtime_error("no address given");

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port_);
  if (const int status = getaddrinfo(host_.c_str(), service.c_str(), &hints, &found); status != 0) {
    throw std::runtime_error("name not found: " + host_ + " (" + gai_strerror(status) + ")");
  }
  const std::unique_ptr<addrinfo, AddrInfoDeleter> addresses(found);

  int error = ETIMEDOUT;
  std::string tried = host_;
  for (const addrinfo* address = found; address; address = address->ai_next) {
    if (Clock::now() >= deadline) {
      error = ETIMEDOUT;
      break;
    }
    const std::string numeric = NumericAddress(*address);
    tried = numeric == host_ ? numeric : host_ + " (" + numeric + ")";
    socket_ = ConnectOne(*address, deadline, waiting, error);
    if (socket_ >= 0) {
      peer_ = tried;
      return;
    }
  }
  throw std::runtime_error("connect " + tried + " port " + service + ": " +
                           Reason(error, timeoutMs));
}

void TTcpClient::Write(std::string_view text) {
  if (socket_ < 0) throw std::runtime_error("write: not connected");
  while (!text.empty()) {
    const ssize_t sent = send(socket_, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("write to " + peer_ + " port " + std::to_string(port_) + ": " +
                               Reason(errno, 0));
    }
    text.remove_prefix(static_cast<size_t>(sent));
  }
}

void TTcpClient::Disconnect() {
  if (socket_ >= 0) close(std::exchange(socket_, -1));
}

}  // namespace tarnwick
