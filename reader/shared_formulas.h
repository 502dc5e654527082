// The shared formulas of the worksheet being read. A group of cells with the
// same formula, shifted, is written once as a SHRFMLA record after the
// FORMULA record of the group's first cell; the FORMULA records of the
// group hold only a reference (ptgExp) to that first cell. The reader keeps
// each SHRFMLA body under its first cell, and remembers the cells that ask
// for one before it has arrived so that they get their formula when it does.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "reader/blob.h"

namespace tarnwick {

inline constexpr uint16_t kRecordShrFmla = 0x4BC;

// Where a FORMULA record's token array is the single ptgExp token, sets row
// and col to the first cell it names and returns true.
bool ReadExpReference(const TXLSBlob& formula, int& row, int& col);

struct TXLSSharedFormula {
  int FirstRow = 0;
  int LastRow = 0;
  int FirstCol = 0;
  int LastCol = 0;
  std::unique_ptr<TXLSBlob> Body;  // a copy of the SHRFMLA body

  bool Contains(int row, int col) const {
    return row >= FirstRow && row <= LastRow && col >= FirstCol && col <= LastCol;
  }
};

struct TXLSCellPosition {
  int Row = 0;
  int Col = 0;
};

class TXLSSharedFormulas {
 public:
  // Forgets every formula and waiting cell (a new worksheet begins).
  void Clear();

  // The shared formula whose range starts at the cell, or nullptr.
  const TXLSSharedFormula* Find(int firstRow, int firstCol) const;
  // Keeps a SHRFMLA body (refused with nullptr when its token array does
  // not lie wholly inside it) and hands the cells that were waiting
  // for it to waiting, in the order they asked. A later SHRFMLA for the
  // same first cell replaces the earlier one.
  const TXLSSharedFormula* Add(const TXLSBlob& body, std::vector<TXLSCellPosition>& waiting);
  // The cell at row, col uses the shared formula starting at the first
  // cell, which has not arrived yet.
  void Wait(int firstRow, int firstCol, int row, int col);

 private:
  static uint32_t Key(int row, int col) { return (static_cast<uint32_t>(row) << 8) | col; }

  std::unordered_map<uint32_t, TXLSSharedFormula> formulas_;
  std::unordered_map<uint32_t, std::vector<TXLSCellPosition>> waiting_;
};

}  // namespace tarnwick
