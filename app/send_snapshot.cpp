// The transmission step.
#include "app/send_snapshot.h"

#include <string>
#include <string_view>

#include "app/board_message.h"

namespace tarnwick {
namespace {

// Removes the bytes 0x00..0x20 from both ends, as the host's Trim does.
std::string TrimControls(std::string_view text) {
  auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

void SendSnapshot(IPollerView& view, const TCellSnapshot& snapshot, TTcpClient& client,
                  int connectTimeoutMs) {
  try {
    view.SetPanelText(kActivityPanel, "Sending Data...");
    view.PumpMessages();
    client.SetHost(TrimControls(view.AddressText()));
    client.Connect(connectTimeoutMs);
    client.Write(BuildBoardMessage(snapshot));
    client.Disconnect();
    view.SetPanelText(kActivityPanel, "Sending Data Complete.");
  } catch (...) {
    // Whatever went wrong, the operator is told to check the address; the
    // next cycle tries again with a new connection.
    view.SetPanelText(kActivityPanel, "Error sending data. Check IP.");
  }
}

}  // namespace tarnwick
