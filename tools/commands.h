// The commands of tarnwick-cli, one file each.
#pragma once

#include "tools/command_line.h"

namespace tarnwick::cli {

TCommand DumpCommand();
TCommand BoardCommand();
TCommand SendCommand();
TCommand WatchCommand();
TCommand ListenCommand();
TCommand StatsCommand();

// The option every command that reaches the board takes.
inline constexpr TOptionSpec kPortOption{"--port", "N",
                                         "the board's TCP port, 1 to 65535 (default 23)"};

}  // namespace tarnwick::cli
