// A sheet's cell store: a sparse table addressed by (row, column) with a
// fixed depth of four steps (row block by the high byte of the row, the row
// by its low byte, the column half by column >> 7, the cell by the low 7
// bits), no hashing and no search. Blocks are allocated on first use and
// freed with the store; a lookup never allocates.
//
// Column blocks hold 32-bit cell numbers rather than the cells, and the
// cells sit in fixed-size chunks, so a row of 16 cells costs one column
// block and 16 compact records, and the address of a cell never changes.
//
// The store also keeps the bounding box of every cell ever created, the
// sheet's merged areas and the cells' comments.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/cell_ref.h"
#include "model/merged_areas.h"

namespace tarnwick {

class IXLSWorksheet;

class TXLSCellHeap {
 public:
  explicit TXLSCellHeap(IXLSWorksheet& worksheet);
  TXLSCellHeap(const TXLSCellHeap&) = delete;
  TXLSCellHeap& operator=(const TXLSCellHeap&) = delete;
  // Releases the shared-string reference of every string cell when the
  // sheet's workbook still has its string table, then frees every cell
  // (with its formula and comment) and every block.
  ~TXLSCellHeap();

  IXLSWorksheet& Worksheet() const { return worksheet_; }

  // The cell at the position, or nullptr; never allocates. Positions
  // outside the sheet have no cell.
  TXLSCellRef* GetCell(int row, int col) const {
    if (static_cast<unsigned>(row) > MaxRow || static_cast<unsigned>(col) > MaxCol) return nullptr;
    const RowBlock* rows = row_blocks_[row >> 8].get();
    if (!rows) return nullptr;
    const ColumnBlock* cols = rows->rows[row & 0xFF][col >> 7].get();
    if (!cols) return nullptr;
    const uint32_t slot = cols->cells[col & 0x7F];
    return slot ? &CellAt(slot - 1) : nullptr;
  }
  // The cell at the position, created with every missing block when absent.
  // A new cell takes the effective XF of its position (the column's, else
  // the row's) and counts a use of it, grows the bounding box, and is
  // flagged when it falls inside a merged area. Requires 0 <= row <= MaxRow
  // and 0 <= col <= MaxCol.
  TXLSCellRef& GetOrCreateCell(int row, int col);

  // The bounding box of every cell ever created (blank ones included);
  // RowCount and ColCount are 0 while the store is empty. It never shrinks.
  int FirstRow() const { return first_row_; }
  int LastRow() const { return last_row_; }
  int RowCount() const { return row_count_; }
  int FirstCol() const { return first_col_; }
  int LastCol() const { return last_col_; }
  int ColCount() const { return col_count_; }
  // Grows the bounding box over a rectangle as though its cells had been
  // created; used for merged areas, whose covered cells are not created.
  void IncludeInBox(int firstRow, int firstCol, int lastRow, int lastCol);

  // Number of cells created.
  uint32_t CellCount() const { return cell_count_; }

  // Visits the existing cells inside the rectangle (clipped to the sheet),
  // rows ascending and, within a row, columns ascending. Stops at the first
  // visit that returns something other than 1 and returns that; 1 when all
  // returned 1 or there was nothing to visit. Cost follows the blocks that
  // exist, not the area. visit is any callable taking TXLSCellRef& and
  // returning int.
  template <typename Visit>
  int VisitCells(int firstRow, int firstCol, int lastRow, int lastCol, Visit&& visit) const;

  // The comment of the position, or nullptr.
  TXLSComment* ExistingComment(int row, int col) const;
  // The comment of the position's cell, created (with the cell) when absent.
  TXLSComment& Comment(int row, int col);
  void ClearComment(int row, int col);

  TXLSMergedAreas& MergedAreas() { return merged_; }
  const TXLSMergedAreas& MergedAreas() const { return merged_; }

 private:
  static constexpr int kChunkCells = 1024;
  struct ColumnBlock {
    std::array<uint32_t, 128> cells{};  // cell number + 1, 0 when absent
  };
  struct RowBlock {
    std::array<std::array<std::unique_ptr<ColumnBlock>, 2>, 256> rows;  // the row's two halves
  };

  TXLSCellRef& CellAt(uint32_t number) const {
    return chunks_[number / kChunkCells][number % kChunkCells];
  }
  uint32_t NewCell();
  void GrowBox(int row, int col);
  static uint32_t Key(int row, int col) { return (static_cast<uint32_t>(row) << 8) | col; }

  IXLSWorksheet& worksheet_;
  std::array<std::unique_ptr<RowBlock>, 256> row_blocks_;
  std::vector<std::unique_ptr<TXLSCellRef[]>> chunks_;
  uint32_t cell_count_ = 0;
  int first_row_ = 0, last_row_ = 0, row_count_ = 0;
  int first_col_ = 0, last_col_ = 0, col_count_ = 0;
  TXLSMergedAreas merged_;
  std::unordered_map<uint32_t, std::unique_ptr<TXLSComment>> comments_;
};

template <typename Visit>
int TXLSCellHeap::VisitCells(int firstRow, int firstCol, int lastRow, int lastCol,
                             Visit&& visit) const {
  firstRow = std::max(firstRow, 0);
  firstCol = std::max(firstCol, 0);
  lastRow = std::min(lastRow, MaxRow);
  lastCol = std::min(lastCol, MaxCol);
  if (firstRow > lastRow || firstCol > lastCol) return 1;
  for (int block = firstRow >> 8; block <= lastRow >> 8; ++block) {
    const RowBlock* rows = row_blocks_[block].get();
    if (!rows) continue;
    const int top = std::max(firstRow, block << 8);
    const int bottom = std::min(lastRow, (block << 8) | 0xFF);
    for (int row = top; row <= bottom; ++row) {
      for (int half = firstCol >> 7; half <= lastCol >> 7; ++half) {
        const ColumnBlock* cols = rows->rows[row & 0xFF][half].get();
        if (!cols) continue;
        const int left = std::max(firstCol, half << 7);
        const int right = std::min(lastCol, (half << 7) | 0x7F);
        for (int col = left; col <= right; ++col) {
          const uint32_t slot = cols->cells[col & 0x7F];
          if (!slot) continue;
          const int result = visit(CellAt(slot - 1));
          if (result != 1) return result;
        }
      }
    }
  }
  return 1;
}

}  // namespace tarnwick
