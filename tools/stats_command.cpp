// tarnwick-cli stats FILE: the counts of every value a workbook holds.
#include <iostream>

#include "app/open_result.h"
#include "app/workbook_stats.h"
#include "tools/commands.h"

namespace tarnwick::cli {
namespace {

int RunStats(const TParsedArgs& args) {
  TWorkbookStats stats;
  const int result = CountWorkbookStats(args.arguments[0], stats);
  // The number of sheets counted, not the result code, decides between nothing read (2) and a
  // partial read (1).
  if (stats.Sheets == 0) {
    std::cerr << "tarnwick-cli stats: " << args.arguments[0]
              << ": nothing could be read: " << DescribeOpenResult(result) << "\n";
    return 2;
  }
  // Counts go to standard output and complaints to standard error, so a partial read still gives a
  // usable line in a pipe.
  std::cout << stats.Line() << "\n";
  // 1 is the result of a full read; another value, with at least one sheet counted, means the read
  // broke off.
  if (result == 1) return 0;
  std::cerr << "tarnwick-cli stats: " << args.arguments[0] << ": the read stopped with "
            << DescribeOpenResult(result) << "; the counts cover what was read\n";
  return 1;
}

}  // namespace

TCommand StatsCommand() {
  return {"stats",
          {"FILE"},
          {},
          "count the values of a workbook",
          "Reads every existing cell of every sheet of FILE and prints one line:\n"
          "cells=N (cells that have a value) nums=N (numbers, dates, integers)\n"
          "numsum=X (their sum) strs=N (texts) chars=N (their characters).\n\n"
          "Exit status: 0 when the whole file was read; 1 when the read stopped\n"
          "part way (the counts then cover what was read); 2 when nothing could\n"
          "be read (no line is printed).",
          RunStats};
}

}  // namespace tarnwick::cli
