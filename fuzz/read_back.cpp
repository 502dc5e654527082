/*
 * Collects the positions of a sheet's existing cells first, then reads each one through its range
 * and checks what comes back.
 */
#include "fuzz/read_back.h"

#include <utility>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"

namespace tarnwick::fuzz {

void ReadBackSheetCells(TXLSWorkbook& book, int index) {
  std::vector<std::pair<int, int>> cells;
  // The 4096th cell makes the callback return false, which ends the walk.
  book.ForEachSheetCell(index, 0, 0, 65535, 255, [&](int row, int col) {
    cells.emplace_back(row, col);
    return cells.size() < 4096;
  });
  IXLSWorksheet* sheet = book.Sheets().Item(index);
  for (const auto& [row, col] : cells) {
    // Item counts from 1, the collected positions from 0.
    TXLSRef<IXLSRange> cell = sheet->Cells()->Item(row + 1, col + 1);
    FuzzCheck(bool(cell), "an existing cell has no range");
    FuzzCheck(cell->Value().Type() != VarType::Array, "one cell reads as an array");
    cell->Formula();
  }
}

}  // namespace tarnwick::fuzz
