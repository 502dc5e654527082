// tarnwick-cli listen: a stand-in for the display board. Accepts one
// connection after the other, reads each to its end and shows what a board
// would show, so that send and watch can be rehearsed without the device.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/board_text.h"
#include "tools/commands.h"
#include "tools/stop_signals.h"

namespace tarnwick::cli {
namespace {

// A sender that neither sends nor closes for this long is taken as done.
constexpr int kIdleMs = 30000;
// What is kept of a connection; longer ones are only counted.
constexpr size_t kKeptBytes = 65536;

// Owns one descriptor and closes it when it goes out of scope; a negative value means there is
// none and nothing is closed. Copying is deleted because two owners would close the same number
// twice, perhaps after it was reused for another descriptor.
class TSocket {
 public:
  explicit TSocket(int fd = -1) : fd_(fd) {}
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  ~TSocket() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Binds and listens on address:port; nullopt with the reason in error.
std::optional<int> Listen(const std::string& address, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int code = getaddrinfo(address.c_str(), service.c_str(), &hints, &found)) {
    error = gai_strerror(code);
    return std::nullopt;
  }
  const int fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  const int yes = 1;
  // The chain ends at the first call that fails, which leaves that call's errno for the message
  // below. SO_REUSEADDR lets a restarted listener bind while old connections on the port are still
  // in TIME_WAIT.
  bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
            bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 16) == 0;
  // Taken before freeaddrinfo and close, either of which may change errno.
  if (!ok) error = std::strerror(errno);
  freeaddrinfo(found);
  if (ok) return fd;
  if (fd >= 0) close(fd);
  return std::nullopt;
}

struct TReceived {
  std::string bytes;  // the first kKeptBytes
  size_t length = 0;  // all that came
  bool idle = false;  // ended by silence, not by the sender closing
  bool stopped = false;
};

// Reads the connection to its end, a stop request or kIdleMs of silence.
TReceived ReadToEnd(int fd, TStopSignals& stop) {
  TReceived received;
  char buffer[4096];
  for (;;) {
    pollfd entries[2] = {{fd, POLLIN, 0}, {stop.Descriptor(), POLLIN, 0}};
    // The timeout starts afresh on each pass, so it measures the silence since the last bytes and
    // not the length of the connection.
    const int ready = poll(entries, 2, kIdleMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      received.idle = true;
      return received;
    }
    if (stop.Requested()) {
      received.stopped = true;
      return received;
    }
    const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    // 0 is the sender's close and a negative count an error such as a reset; either way what has
    // come so far is the result, with both flags false.
    if (count <= 0) return received;
    received.length += static_cast<size_t>(count);
    // Cannot underflow, as no append takes more than the room left. With 65000 bytes kept and 4096
    // received, room is 536: 536 bytes are appended while length grows to 69096.
    const size_t room = kKeptBytes - received.bytes.size();
    received.bytes.append(buffer, std::min(room, static_cast<size_t>(count)));
  }
}

std::string PeerName(const sockaddr_storage& peer) {
  char host[INET6_ADDRSTRLEN] = "?";
  if (peer.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, host, sizeof host);
  } else if (peer.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, host, sizeof host);
  }
  return host;
}

// Shows one connection's message; whether it was a well-formed one.
bool Report(const TReceived& received, const std::string& peer) {
  // The sizes differ once bytes were dropped at the limit; such a connection counts as malformed
  // without its kept part being tried as a message.
  const std::optional<std::string> board =
      received.length == received.bytes.size() ? ShownBoard(received.bytes) : std::nullopt;
  if (board) {
    std::printf("message from %s:\n%s", peer.c_str(), board->c_str());
  } else {
    std::printf("malformed message from %s: %zu bytes%s\n", peer.c_str(), received.length,
                received.idle ? " (the sender went silent without closing)" : "");
  }
  // stdout is buffered in blocks when it is not a terminal; the flush lets a reading script see
  // each message as it comes.
  std::fflush(stdout);
  return board.has_value();
}

int RunListen(const TParsedArgs& args) {
  const std::optional<int> port = NumberOption(args, "--port", 23, 1, 65535);
  if (!port) return kUsageError;
  const std::string address = args.Value("--bind").value_or("127.0.0.1");
  const bool once = args.Has("--once");

  // Made before the socket, so that a signal from here on waits on the descriptor and the listener
  // ends through the loop below.
  TStopSignals stop;
  std::string error;
  const std::optional<int> fd = Listen(address, *port, error);
  if (!fd) {
    std::fprintf(stderr, "tarnwick-cli listen: cannot listen on %s port %d: %s\n", address.c_str(),
                 *port, error.c_str());
    if (*port < 1024) {
      std::fprintf(stderr,
                   "Ports below 1024 need privileges; choose another one with --port, for "
                   "example --port 2323, and send to it with the same --port.\n");
    } else {
      std::fprintf(stderr, "Choose another port with --port or another address with --bind.\n");
    }
    return 1;
  }
  const TSocket listener(*fd);
  std::printf("Listening on %s port %d.\n", address.c_str(), *port);
  std::fflush(stdout);

  for (;;) {
    pollfd entries[2] = {{listener.get(), POLLIN, 0}, {stop.Descriptor(), POLLIN, 0}};
    if (poll(entries, 2, -1) < 0 && errno != EINTR) return 1;
    if (stop.Requested()) break;
    if (!(entries[0].revents & POLLIN)) continue;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    // Lives for one pass of the loop, so the connection is closed before the next wait. Senders
    // that come meanwhile queue in the kernel, up to about the 16 given to listen.
    const TSocket connection(
        accept4(listener.get(), reinterpret_cast<sockaddr*>(&peer), &peerLength, SOCK_CLOEXEC));
    if (connection.get() < 0) continue;
    const TReceived received = ReadToEnd(connection.get(), stop);
    // A stop in the middle of a connection drops what was read without a report and ends with
    // status 0, even under --once.
    if (received.stopped) break;
    const bool wellFormed = Report(received, PeerName(peer));
    if (once) return wellFormed ? 0 : 1;
  }
  std::printf("Stopped.\n");
  return 0;
}

}  // namespace

// The default port stands both in this help and in RunListen's NumberOption call; a change must
// reach both.
TCommand ListenCommand() {
  return {"listen",
          {},
          {{"--bind", "ADDR", "the address to listen on (default 127.0.0.1)"},
           {"--port", "N", "the TCP port, 1 to 65535 (default 23, as the board)"},
           {"--once", "", "end after the first connection: 0 if it brought a message"}},
          "stand in for the display board",
          "Listens for the connections Tarnwick makes to the board, reads each to\n"
          "its end and prints the two rows as the board would show them, or, for\n"
          "anything that is not one 136-byte board message (STX \"01\", 64 bytes,\n"
          "ETX, STX \"02\", 64 bytes, ETX), that it is malformed and its length.\n"
          "Port 23 needs privileges; use --port with a higher port and send to\n"
          "that port. Runs until SIGINT (Ctrl-C) or SIGTERM, or with --once until\n"
          "the first connection has ended (exit status 0 for a well-formed\n"
          "message, 1 otherwise).",
          RunListen};
}

}  // namespace tarnwick::cli
