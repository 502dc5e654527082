// The transmission step.
#include "app/send_snapshot.h"

#include <exception>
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

TSendOutcome SendSnapshot(IPollerView& view, const TCellSnapshot& snapshot, TTcpClient& client,
                          int connectTimeoutMs) {
  TSendOutcome outcome;
  try {
    view.SetPanelText(kActivityPanel, "Sending Data...");
    view.PumpMessages();
    outcome.address = TrimControls(view.AddressText());
    client.SetHost(outcome.address);
    client.Connect(connectTimeoutMs, [&view] { view.PumpMessages(); });
    client.Write(BuildBoardMessage(snapshot));
    client.Disconnect();
    outcome.sent = true;
    view.SetPanelText(kActivityPanel, kSendCompleteText);
  } catch (const std::exception& error) {
    // The panel tells the operator to check the address; the reason goes
    // with the outcome. The next cycle tries again with a new connection.
    outcome.reason = error.what();
    view.SetPanelText(kActivityPanel, kSendErrorText);
  } catch (...) {
    outcome.reason = "unknown failure";
    view.SetPanelText(kActivityPanel, kSendErrorText);
  }
  return outcome;
}

}  // namespace tarnwick
