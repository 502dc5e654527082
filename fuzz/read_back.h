// Reading back what a part target stored: the existing cells of a sheet.
#pragma once

namespace tarnwick {
class TXLSWorkbook;
}

namespace tarnwick::fuzz {

// Reads up to 4096 existing cells of sheet index (1-based) through Value
// and Formula; a cell without a range or reading as an array stops the
// process (FuzzCheck).
void ReadBackSheetCells(TXLSWorkbook& book, int index);

}  // namespace tarnwick::fuzz
