// tarnwick-cli send FILE HOST: one cycle of the window, a poll of FILE and
// the transmission to HOST, with the status texts printed as they come.
#include <iostream>
#include <optional>
#include <string>

#include "app/cell_snapshot.h"
#include "app/poll_cycle.h"
#include "app/send_snapshot.h"
#include "app/tcp_client.h"
#include "app/workbook_poll.h"
#include "tools/commands.h"
#include "tools/console_view.h"

namespace tarnwick::cli {
namespace {

// Polls into snapshot, then sends from it, so the poll has to come first. The two arguments are
// indexed unchecked and rely on the FILE and HOST declared in SendCommand.
int RunSend(const TParsedArgs& args) {
  const std::optional<int> port = NumberOption(args, "--port", kBoardPort, 1, 65535);
  if (!port) return kUsageError;
  const std::string& file = args.arguments[0];
  // The "20" stands where RunWatch passes its minutes and equals that command's default; true
  // stands where it passes whether stdout is a terminal.
  TConsoleView view(file, args.arguments[1], "20", true);
  TCellSnapshot snapshot;
  const TPollOutcome poll = PollWorkbook(view, snapshot);
  // A one-shot command has no last values to fall back on.
  if (poll.result == TPollResult::Failed && !args.Has("--send-anyway")) {
    std::cerr << "tarnwick-cli send: " << file << ": nothing could be read: " << poll.reason
              << "; nothing sent\n";
    return 2;
  }
  TTcpClient client(static_cast<uint16_t>(*port));
  const TSendOutcome send = SendSnapshot(view, snapshot, client, kConnectTimeoutMs);
  // Set only after the send, since CycleEndText needs both outcomes; after a complete poll the
  // panel stays as SendSnapshot left it.
  if (poll.result != TPollResult::Complete) {
    view.SetPanelText(kActivityPanel, CycleEndText(poll, send));
  }
  if (!send.sent) std::cerr << "tarnwick-cli send: " << send.reason << "\n";
  // Tested before the send's outcome: with --send-anyway the blank board may have gone out, yet
  // the status is still 2. Status 0 needs a complete poll and a sent message.
  if (poll.result == TPollResult::Failed) return 2;
  return poll.result == TPollResult::Complete && send.sent ? 0 : 1;
}

}  // namespace

TCommand SendCommand() {
  return {"send",
          {"FILE", "HOST"},
          {kPortOption, {"--send-anyway", "", "send the blank board when FILE cannot be read"}},
          "poll a workbook once and send it to the board",
          "Runs one cycle as \"Poll Now\" does: polls FILE, then sends the board\n"
          "message to HOST (an address or a name) on a new TCP connection, with\n"
          "the window's status texts printed as they happen and the reason of a\n"
          "failed send on standard error. When nothing of FILE could be read,\n"
          "nothing is sent, unless --send-anyway is given (then the blank board).\n\n"
          "Exit status: 0 when the whole file was read and sent; 1 when the read\n"
          "stopped part way (what was read is sent) or the send failed; 2 when\n"
          "nothing could be read.",
          RunSend};
}

}  // namespace tarnwick::cli
