// Counts what a workbook holds, read the way the poll reads its cells: every
// existing cell of every sheet through the sheet's Cells range, Item and the
// Value getter, so formula cells count by their evaluated value. What the
// command-line companion's stats command prints, and what the benchmarks use
// to read a whole workbook.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

struct TWorkbookStats {
  uint64_t Cells = 0;  // cells whose value is not Null
  uint64_t Nums = 0;   // doubles, dates (as their serial) and integers
  double NumSum = 0;   // their sum, sheet by sheet, rows down, columns across
  uint64_t Strs = 0;   // texts, wide or 8-bit
  uint64_t Chars = 0;  // the texts' total length in Unicode code points
  int Sheets = 0;      // worksheets read, not part of the line

  // "cells=N nums=N numsum=%.10e strs=N chars=N", without a line end.
  std::string Line() const;
};

// Opens the file (a UTF-8 path, the host's form of a file name) into a new
// workbook, counts every sheet's cells into stats and returns the open's
// result code (1 on success). After a partial read the stats cover what was
// read; a file that does not open leaves them at zero.
int CountWorkbookStats(const std::string& path, TWorkbookStats& stats);

}  // namespace tarnwick
