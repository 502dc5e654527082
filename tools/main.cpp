// tarnwick-cli: the window's poll and transmission without a window, a
// preview of what a workbook gives, and a stand-in for the display board.
#include <string>
#include <vector>

#include "app/heap_reuse.h"
#include "base/host_conversions.h"
#include "tools/commands.h"

int main(int argc, char** argv) {
  tarnwick::KeepFreedHeapForNextRead();
  tarnwick::SetHostSettings(tarnwick::HostSettingsFromLocale());
  using namespace tarnwick::cli;
  const std::vector<TCommand> commands = {DumpCommand(),  BoardCommand(),  SendCommand(),
                                          WatchCommand(), ListenCommand(), StatsCommand()};
  return RunCommandLine(commands, std::vector<std::string>(argv + 1, argv + argc));
}
