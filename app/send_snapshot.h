// The transmission step: one board message per cycle over a fresh TCP
// connection to the address shown in the front end. Its progress and its
// outcome go to the activity panel.
#pragma once

#include <cstdint>
#include <string>

#include "app/cell_snapshot.h"
#include "app/poller_view.h"
#include "app/tcp_client.h"

namespace tarnwick {

inline constexpr uint16_t kBoardPort = 23;
inline constexpr int kConnectTimeoutMs = 10000;

inline constexpr const char* kSendCompleteText = "Sending Data Complete.";
inline constexpr const char* kSendErrorText = "Error sending data. Check IP.";

struct TSendOutcome {
  bool sent = false;
  std::string address;  // the host the message went or was meant to go to
  std::string reason;   // why it did not go: the client's message; empty when sent
};

// Shows "Sending Data..." and pumps once, takes the address text trimmed of
// bytes 0x00..0x20 at both ends as the client's host, connects within
// connectTimeoutMs (pumping the view's events while the board does not
// answer), writes the board message of snapshot and disconnects, then
// shows kSendCompleteText. Any failure skips the rest and shows
// kSendErrorText; nothing escapes. The table is not changed.
TSendOutcome SendSnapshot(IPollerView& view, const TCellSnapshot& snapshot, TTcpClient& client,
                          int connectTimeoutMs);

}  // namespace tarnwick
