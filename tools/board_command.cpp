// tarnwick-cli board FILE: one poll of FILE into a fresh snapshot table and
// the board as it will look, or with --raw the message bytes themselves.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/board_message.h"
#include "app/cell_snapshot.h"
#include "app/workbook_poll.h"
#include "tools/board_text.h"
#include "tools/commands.h"
#include "tools/console_view.h"

namespace tarnwick::cli {
namespace {

int RunBoard(const TParsedArgs& args) {
  TConsoleView view(args.arguments[0], "", "", false);
  TCellSnapshot snapshot;
  PollWorkbook(view, snapshot);
  const std::string message = BuildBoardMessage(snapshot);
  if (args.Has("--raw")) {
    std::fwrite(message.data(), 1, message.size(), stdout);
  } else {
    std::cout << view.Panel(kActivityPanel) << "\n" << ShownBoard(message).value_or("");
  }
  return 0;
}

}  // namespace

TCommand BoardCommand() {
  return {"board",
          {"FILE"},
          {{"--raw", "", "write only the 136 message bytes"}},
          "show the board a poll of a workbook gives",
          "Polls FILE as the window does, into a blank snapshot table, and prints\n"
          "the poll's status text and the two rows of the board: 16 fields of 4\n"
          "characters each between | marks. Control characters, which the board\n"
          "message carries as they are, are shown as ^C (0x03) and the like.\n"
          "Exit status 0, whatever the poll found.",
          RunBoard};
}

}  // namespace tarnwick::cli
