// tarnwick-cli send FILE HOST: one cycle of the window, a poll of FILE and
// the transmission to HOST, with the status texts printed as they come.
#include <optional>
#include <string>

#include "app/poll_cycle.h"
#include "tools/commands.h"
#include "tools/console_view.h"

namespace tarnwick::cli {
namespace {

int RunSend(const TParsedArgs& args) {
  const std::optional<int> port = NumberOption(args, "--port", kBoardPort, 1, 65535);
  if (!port) return kUsageError;
  TConsoleView view(args.arguments[0], args.arguments[1], "20", true);
  TPollCycle cycle(view, static_cast<uint16_t>(*port));
  cycle.Button1Click();
  return view.Panel(kActivityPanel) == "Sending Data Complete." ? 0 : 1;
}

}  // namespace

TCommand SendCommand() {
  return {"send",
          {"FILE", "HOST"},
          {kPortOption},
          "poll a workbook once and send it to the board",
          "Runs one cycle as \"Poll Now\" does: polls FILE, then sends the board\n"
          "message to HOST (an address or a name) on a new TCP connection, with\n"
          "the window's status texts printed as they happen. The message is sent\n"
          "even when the poll fails (then blank).\n\n"
          "Exit status 0 exactly when the last text is \"Sending Data Complete.\".",
          RunSend};
}

}  // namespace tarnwick::cli
