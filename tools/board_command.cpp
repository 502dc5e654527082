// tarnwick-cli board FILE: one poll of FILE into a fresh snapshot table and
// the board as it will look, or with --raw the message bytes themselves.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/board_message.h"
#include "app/board_text.h"
#include "app/cell_snapshot.h"
#include "app/workbook_poll.h"
#include "tools/commands.h"
#include "tools/console_view.h"

namespace tarnwick::cli {
namespace {

// The columns the 16 fields come from, above the rows.
constexpr const char* kFieldLabels =
    "|A   |B   |C   |D   |E   |F   |G   |H   |I   |J   |K   |L   |M   |N   |O   |P   |\n";

// RunCommandLine has already checked the argument count, so arguments[0] exists here. The message
// is built from the snapshot whatever the poll's result, so a failed poll still prints a board or
// raw bytes, and the result only decides the sheet line, the error text and the exit status.
int RunBoard(const TParsedArgs& args) {
  const std::string& file = args.arguments[0];
  // With printActivity false the texts set during the poll stay in the view's panels. Printed as
  // they came, they would mix with the message bytes that --raw writes to the same stream.
  TConsoleView view(file, "", "", false);
  TCellSnapshot snapshot;
  const TPollOutcome poll = PollWorkbook(view, snapshot);
  const std::string message = BuildBoardMessage(snapshot);
  if (args.Has("--raw")) {
    // The explicit size writes a zero byte like any other, where a C string call would stop at it.
    std::fwrite(message.data(), 1, message.size(), stdout);
  } else {
    std::cout << view.Panel(kActivityPanel) << "\n";
    if (poll.result != TPollResult::Failed) {
      std::cout << "Sheet \"" << poll.sheet << "\" (the first worksheet"
                << (poll.sheetHidden ? ", hidden in the workbook" : "") << "), "
                << poll.cellsWithValue << " of 32 cells with a value\n";
    }
    // When ShownBoard gives no text, the labels stand alone.
    std::cout << kFieldLabels << ShownBoard(message).value_or("");
  }
  // Flushed first, so that the board comes before the error text when both streams go to one
  // terminal.
  std::cout.flush();
  switch (poll.result) {
    case TPollResult::Complete:
      return 0;
    case TPollResult::Partial:
      std::cerr << "tarnwick-cli board: " << file << ": the read stopped with " << poll.reason
                << "; the cells read before are shown\n";
      return 1;
    case TPollResult::Failed:
      break;
  }
  std::cerr << "tarnwick-cli board: " << file << ": nothing could be read: " << poll.reason << "\n";
  return 2;
}

}  // namespace

// The empty argument of --raw makes it a flag, so RunCommandLine refuses "--raw=x".
TCommand BoardCommand() {
  return {"board",
          {"FILE"},
          {{"--raw", "", "write only the 136 message bytes"}},
          "show the board a poll of a workbook gives",
          "Polls FILE as the window does, into a blank snapshot table, and prints\n"
          "the poll's status text, the sheet read (the first worksheet in the\n"
          "file's sheet order, hidden or not, and said so when hidden; chart sheets\n"
          "are passed over) with\n"
          "how many of the 32 cells have a value, the columns A to P, and the two\n"
          "rows of the board (rows 2 and 3 of the sheet): 16 fields of 4\n"
          "characters each between | marks. Control characters, which the board\n"
          "message carries as they are, are shown as ^C (0x03) and the like.\n\n"
          "Exit status: 0 when the whole file was read; 1 when the read stopped\n"
          "part way (the cells read are shown); 2 when nothing could be read (the\n"
          "blank board is shown).",
          RunBoard};
}

}  // namespace tarnwick::cli
