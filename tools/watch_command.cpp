// tarnwick-cli watch FILE HOST: the window's countdown and timed cycles
// without a window, until SIGINT or SIGTERM.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/cycle_log.h"
#include "app/cycle_record.h"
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
  const std::optional<std::string> logFile = args.Value("--log");
  if (logFile && logFile->empty()) return UsageError(*args.command, "--log needs a file name");

  // On a terminal the status texts and the countdown; elsewhere (a file, a
  // pipe, the journal) plain lines: the settings, then one log line a cycle.
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  std::optional<TCycleLog> log;
  if (logFile) log.emplace(*logFile);
  bool logFailed = false;

  TStopSignals stop;
  TConsoleView view(args.arguments[0], args.arguments[1], std::to_string(*minutes), terminal);
  TPollCycle cycle(view, static_cast<uint16_t>(*port), kConnectTimeoutMs,
                   [&](const TCycleRecord& record) {
                     const std::string line = FormatCycleLine(record);
                     if (!terminal) {
                       std::printf("%s\n", line.c_str());
                     } else if (!record.send.sent || record.poll.result != TPollResult::Complete) {
                       // The reasons the status texts leave out.
                       std::printf("%s\n", CycleDetailText(record).c_str());
                     }
                     std::fflush(stdout);
                     if (log && !log->Append(line) && !logFailed) {
                       logFailed = true;
                       std::fprintf(stderr, "tarnwick-cli watch: cannot write the log %s\n",
                                    log->File().c_str());
                     }
                   });
  std::printf("Watching %s for %s port %d, poll rate %d min%s%s.\n", args.arguments[0].c_str(),
              args.arguments[1].c_str(), *port, *minutes,
              args.Has("--poll-at-start") ? ", first poll at start" : "",
              logFile ? (", log " + *logFile).c_str() : "");
  std::fflush(stdout);
  if (args.Has("--poll-at-start")) cycle.Button1Click(TCycleTrigger::Start);
  // One tick a second, the next second counted from the end of the tick as
  // the window's timer does after a cycle. A stop request is taken during
  // the wait, so a cycle under way is finished (and logged) first.
  while (!stop.WaitFor(std::chrono::seconds(1))) {
    cycle.Timer1Timer();
    if (terminal) view.ShowCountdown();
  }
  view.EndCountdownLine();
  std::printf("Stopped.\n");
  return 0;
}

}  // namespace

TCommand WatchCommand() {
  return {"watch",
          {"FILE", "HOST"},
          {{"--minutes", "P", "minutes between two polls, 1 to 999 (default 20)"},
           kPortOption,
           {"--poll-at-start", "", "run one cycle at once, then every P minutes"},
           {"--log", "FILE", "append each cycle's log line to FILE (rotated as the window's)"}},
          "poll and send every P minutes, as the window does",
          "Runs the window's cycle without a window: a countdown of P minutes,\n"
          "then a poll of FILE and a transmission to HOST, again and again. The\n"
          "first cycle comes P minutes after the start, or at once with\n"
          "--poll-at-start.\n\n"
          "On a terminal the status texts are printed as they happen, with the\n"
          "reasons after a cycle that did not go well, and the countdown line\n"
          "(\"Next Poll - N minutes (M:SS)\") in place. Otherwise\n"
          "(a file, a pipe, a service's journal) it prints plain lines: one with\n"
          "the settings at the start, then the cycle log line of every cycle\n"
          "(time, trigger, the poll's outcome, the two rows sent, the send's\n"
          "outcome and reason, the time each step took), and \"Stopped.\" at the\n"
          "end. --log FILE appends the same lines to FILE, which is rotated at\n"
          "256 KiB (FILE.1 to FILE.3 are kept).\n\n"
          "SIGINT (Ctrl-C) or SIGTERM ends it with exit status 0, after a cycle\n"
          "under way.",
          RunWatch};
}

}  // namespace tarnwick::cli
