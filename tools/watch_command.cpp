// tarnwick-cli watch FILE HOST: the window's countdown and timed cycles
// without a window, until SIGINT or SIGTERM.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/poll_cycle.h"
#include "tools/commands.h"
#include "tools/console_view.h"
#include "tools/stop_signals.h"

namespace tarnwick::cli {
namespace {

int RunWatch(const TParsedArgs& args) {
  const std::optional<int> minutes = NumberOption(args, "--minutes", 20, 1, 999);
  if (!minutes) return kUsageError;
  const std::optional<int> port = NumberOption(args, "--port", kBoardPort, 1, 65535);
  if (!port) return kUsageError;

  TStopSignals stop;
  TConsoleView view(args.arguments[0], args.arguments[1], std::to_string(*minutes), true);
  TPollCycle cycle(view, static_cast<uint16_t>(*port));
  std::printf("Watching %s for %s port %d, poll rate %d min.\n", args.arguments[0].c_str(),
              args.arguments[1].c_str(), *port, *minutes);
  std::fflush(stdout);
  // One tick a second, the next second counted from the end of the tick as
  // the window's timer does after a cycle. A stop request is taken during
  // the wait, so a cycle under way is finished first.
  while (!stop.WaitFor(std::chrono::seconds(1))) {
    cycle.Timer1Timer();
    view.ShowCountdown();
  }
  view.EndCountdownLine();
  std::printf("Stopped.\n");
  return 0;
}

}  // namespace

TCommand WatchCommand() {
  return {"watch",
          {"FILE", "HOST"},
          {{"--minutes", "P", "minutes between two polls, 1 to 999 (default 20)"}, kPortOption},
          "poll and send every P minutes, as the window does",
          "Runs the window's cycle without a window: a countdown of P minutes,\n"
          "then a poll of FILE and a transmission to HOST, again and again. The\n"
          "status texts are printed as they happen, and the countdown line\n"
          "(\"Next Poll - N minutes (M:SS)\") in place on a terminal, otherwise\n"
          "once a minute. The first cycle comes P minutes after the start.\n"
          "SIGINT (Ctrl-C) or SIGTERM ends it, after a cycle under way.",
          RunWatch};
}

}  // namespace tarnwick::cli
