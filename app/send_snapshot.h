// The transmission step: one board message per cycle over a fresh TCP
// connection to the address shown in the front end. Its progress and its
// outcome go to the activity panel.
#pragma once

#include <cstdint>

#include "app/cell_snapshot.h"
#include "app/poller_view.h"
#include "app/tcp_client.h"

namespace tarnwick {

inline constexpr uint16_t kBoardPort = 23;
inline constexpr int kConnectTimeoutMs = 10000;

// Shows "Sending Data..." and pumps once, takes the address text trimmed of
// bytes 0x00..0x20 at both ends as the client's host, connects within
// connectTimeoutMs, writes the board message of snapshot and disconnects,
// then shows "Sending Data Complete.". Any failure skips the rest and shows
// "Error sending data. Check IP."; nothing escapes. The table is not
// changed.
void SendSnapshot(IPollerView& view, const TCellSnapshot& snapshot, TTcpClient& client,
                  int connectTimeoutMs);

}  // namespace tarnwick
