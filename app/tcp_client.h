// A small TCP client for the board: set a host, connect with a time-out,
// write text, disconnect. Nothing is ever read. The port is fixed by the
// owner at construction (the board listens on 23; tests use a free loopback
// port).
//
// Failures are thrown as std::runtime_error whose message names the cause
// and the address tried, e.g. "connect 127.0.0.1 port 23: connection
// refused", "connect 10.0.0.9 port 23: no answer within 10000 ms", "name
// not found: board.example (Name or service not known)". The connection
// lives only between Connect and Disconnect.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarnwick {

class TTcpClient {
 public:
  // How often Connect hands control back while it waits for an answer.
  static constexpr int kWaitSliceMs = 50;

  explicit TTcpClient(uint16_t port);
  TTcpClient(const TTcpClient&) = delete;
  TTcpClient& operator=(const TTcpClient&) = delete;
  ~TTcpClient();  // closes a connection still open

  // Only stores the host: a dotted IPv4 address, an IPv6 address or a name.
  void SetHost(std::string host);

  // Resolves the stored host (IPv4 and IPv6) and connects to the first of
  // its addresses that answers, all within timeoutMs (> 0) from the call;
  // the name lookup itself is not interrupted. While no answer has come,
  // waiting calls every kWaitSliceMs (a fast answer calls it never), so
  // that a front end can handle its events; waiting must not call Connect
  // again. A connection left open by an earlier failed write is closed
  // first. On failure the client is closed, so the next Connect starts
  // afresh.
  void Connect(int timeoutMs, const std::function<void()>& waiting = {});

  // Sends every byte of text, in order, on the open connection. A peer that
  // has gone away gives an error, never a signal. The connection stays open
  // after a failure until Disconnect or the next Connect.
  void Write(std::string_view text);

  // Closes the connection; nothing happens when none is open.
  void Disconnect();

 private:
  uint16_t port_;
  std::string host_;
  std::string peer_;  // the address connected to, for messages
  int socket_ = -1;
};

}  // namespace tarnwick
