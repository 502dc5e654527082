// The inline definitions of the cell store (model/cell_heap.h), with their
// inlining hints: a cell's creation and the visits are inlined into their
// callers, the rare steps they reach stay out of line.
#pragma once

#include "base/compiler_hints.h"
#include "model/cell_heap.h"

namespace tarnwick {

// Creating a cell comes down to finding its column block, setting its bit in the block's mask,
// counting it, entering its column in the bounding box and constructing the record in place. The
// cursor calls find the block through the caller's cursor and decline before touching mask or
// count, while NewCell is handed the block and diverts for an absent block or a sheet with merges.
// Visits clip their range, then go from row blocks to rows to set mask bits, and a visitor's
// result other than 1 ends every level at once. Rows are not entered in the box here, only
// columns.
TARNWICK_ALWAYS_INLINE inline TXLSCellRef* TXLSCellHeap::TryNewCell(int row, int col, int xf,
                                                                    TReadCursor& cursor) {
  const uint32_t key = (static_cast<uint32_t>(row) << 8 | static_cast<uint32_t>(col)) >> kBlockBits;
  // Row 5, column 37 gives (5 << 8 | 37) >> 4 = 82, that is row 5 times 16 plus block column 2.
  // The largest key in the sheet is 0xFFFFF, so a fresh cursor's all-ones key never matches and
  // its null block is never followed.
  if (key != cursor.key_) [[unlikely]]
    CursorTakesBlock(row, col, key, cursor);
  ColumnBlock& cols = *cursor.block_;
  const unsigned slot = static_cast<unsigned>(col) & kBlockMask;
  const uint32_t bit = uint32_t{1} << slot;
  // Both tests come before the first change to mask and count, so the caller can still take the
  // general creation, which sets the merge flags this path leaves out.
  if ((cols.present & bit) || !merged_.Empty()) return nullptr;
  cols.present |= bit;
  ++cell_count_;
  return &ConstructCell(cols.cells[slot], row, col, xf);
}

template <typename XFOf, typename ValueOf, typename Store>
TARNWICK_ALWAYS_INLINE inline bool TXLSCellHeap::TryNewCells(int row, int first, int count,
                                                             TReadCursor& cursor, XFOf&& xfOf,
                                                             ValueOf&& valueOf, Store&& store) {
  // Column 30 with count 3 starts at slot 14 and would end past slot 15, so it is refused before
  // the cursor moves.
  if ((first & kBlockMask) + count > kBlockColumns) return false;
  const uint32_t key =
      (static_cast<uint32_t>(row) << 8 | static_cast<uint32_t>(first)) >> kBlockBits;
  if (key != cursor.key_) [[unlikely]]
    CursorTakesBlock(row, first, key, cursor);
  ColumnBlock& cols = *cursor.block_;
  // Column 18 with count 3 gives 0b111 << 2, slots 2 to 4; a full block of 16 gives 0xFFFF.
  const uint32_t slots = ((uint32_t{1} << count) - 1) << (first & kBlockMask);
  if ((cols.present & slots) || !merged_.Empty()) return false;
  // The whole run is marked as existing before its first cell is constructed, so the callbacks
  // must not look up cells of the run that are still to come.
  cols.present |= slots;
  cell_count_ += static_cast<uint32_t>(count);
  // The box is a rectangle: with the first and the last column in it, so
  // are those between.
  const int last = first + count - 1;
  // A column in between may keep its flag clear although the box holds it; a later new cell there
  // merely grows the box to the same bounds.
  if (!col_in_box_[first & MaxCol] || !col_in_box_[last & MaxCol]) [[unlikely]]
    for (int col = first; col <= last; ++col) IncludeCol(col);
  TXLSCellRef* slot = &cols.cells[first & kBlockMask];
  for (int i = 0; i < count; ++i) {
    const auto value = valueOf(i);
    store(MakeCell(slot[i], row, first + i, xfOf(i)), value, i);
  }
  return true;
}

TARNWICK_ALWAYS_INLINE inline TXLSCellRef& TXLSCellHeap::NewCell(ColumnBlock& cols, int row,
                                                                 int col, int xf) {
  TXLSCellRef& cell = NewPlainCell(cols, row, col, xf);
  return merged_.Empty() ? cell : FlagMerged(cell);
}

TARNWICK_ALWAYS_INLINE inline TXLSCellRef& TXLSCellHeap::NewPlainCell(ColumnBlock& cols, int row,
                                                                      int col, int xf) {
  // The shared empty block is known by its address and must never be written: a bit set in it
  // would show a cell at every position whose block is absent.
  if (&cols == &no_columns_) return NewPlainCellInNewBlock(row, col, xf);
  ++cell_count_;
  return PlaceCell(cols, row, col, xf);
}

TARNWICK_ALWAYS_INLINE inline TXLSCellRef& TXLSCellHeap::PlaceCell(ColumnBlock& cols, int row,
                                                                   int col, int xf) {
  cols.present |= uint32_t{1} << (col & kBlockMask);
  return ConstructCell(cols.cells[col & kBlockMask], row, col, xf);
}

TARNWICK_ALWAYS_INLINE inline TXLSCellRef& TXLSCellHeap::ConstructCell(TXLSCellRef& slot, int row,
                                                                       int col, int xf) {
  // The box first: the cell's fields are then written together, with
  // whatever its caller stores in it next.
  IncludeCol(col);
  return MakeCell(slot, row, col, xf);
}

// The flag can stay set for good because the box never shrinks, so the bounds are compared once
// per column rather than once per cell.
TARNWICK_ALWAYS_INLINE inline void TXLSCellHeap::IncludeCol(int col) {
  if (!col_in_box_[col & MaxCol]) {
    col_in_box_[col & MaxCol] = true;
    GrowCols(col);
  }
}

TARNWICK_ALWAYS_INLINE inline TXLSCellRef& TXLSCellHeap::MakeCell(TXLSCellRef& slot, int row,
                                                                  int col, int xf) {
  // The slot is raw storage until this constructs a blank in it. Running it on a live cell would
  // lose a formula the cell owns, so callers first make sure the slot's bit was clear.
  TXLSCellRef& cell = *new (&slot) TXLSCellRef;
  cell.XF = xf;
  cell.Row = static_cast<uint16_t>(row);
  cell.Col = static_cast<uint8_t>(col);
  return cell;
}

template <bool growing, typename Visit>
TARNWICK_ALWAYS_INLINE inline int TXLSCellHeap::VisitRow(const RowBlock& rows, int row,
                                                         int firstCol, int lastCol, Visit& visit) {
  const int firstBlock = firstCol >> kBlockBits;
  const int lastBlock = lastCol >> kBlockBits;
  // Columns 20 to 70 span blocks 1 to 4, giving the mask 0b11110.
  const uint32_t blocksInRange = (~uint32_t{0} << firstBlock) & (~uint32_t{0} >> (31 - lastBlock));
  uint32_t taken = rows.taken[row & kRowBlockMask] & blocksInRange;
  for (int block = firstBlock; block <= lastBlock; ++block) {
    // A growing visit reads the taken mask again after each block: the
    // visitor may add blocks further on in the row.
    if constexpr (growing) taken = rows.taken[row & kRowBlockMask] & blocksInRange;
    // Drops the blocks already passed and jumps to the next one taken: with blocks 1 and 4 taken,
    // the step after block 1 goes straight to 4.
    const uint32_t ahead = taken & (~uint32_t{0} << block);
    if (ahead == 0) break;
    block = std::countr_zero(ahead);
    ColumnBlock& cols = *rows.columns[block]->rows[row & kRowBlockMask];
    // For columns 20 to 70, block 1 keeps slots 4 to 15 and block 4 keeps slots 0 to 6.
    const uint64_t mask = ColumnMask(block, firstCol, lastCol);
    for (uint64_t bits = cols.present & mask; bits != 0;) {
      // In a growing visit only slots above this one are read again, so a cell the visitor creates
      // to its left is not visited.
      const int at = std::countr_zero(bits);
      const int result = visit(cols.cells[at]);
      if (result != 1) return result;
      // Read again after each visit that may add cells to the block.
      if constexpr (growing)
        bits = cols.present & mask & (~uint64_t{1} << at);
      else
        bits &= bits - 1;
    }
  }
  return 1;
}

template <bool growing, typename Visit>
int TXLSCellHeap::VisitArea(int firstRow, int firstCol, int lastRow, int lastCol,
                            Visit& visit) const {
  firstRow = std::max(firstRow, 0);
  firstCol = std::max(firstCol, 0);
  lastRow = std::min(lastRow, MaxRow);
  lastCol = std::min(lastCol, MaxCol);
  if (firstRow > lastRow || firstCol > lastCol) return 1;
  for (int rowBlock = firstRow >> kRowBlockBits; rowBlock <= lastRow >> kRowBlockBits; ++rowBlock) {
    // Rows past the table have no cells; a visit that creates cells
    // further on has grown it before they are reached.
    if (static_cast<uint32_t>(rowBlock) >= covered_rows_ >> kRowBlockBits) break;
    // Fetched anew for each row block, since a growing visit may have replaced the table; the row
    // block itself stays where it is.
    const RowBlock* rows = row_blocks_[rowBlock];
    if (rows == &no_rows_) continue;
    // Rows 100 to 200 are walked as 100 to 127, 128 to 191 and 192 to 200.
    const int top = std::max(firstRow, rowBlock << kRowBlockBits);
    const int bottom = std::min(lastRow, (rowBlock << kRowBlockBits) | kRowBlockMask);
    for (int row = top; row <= bottom; ++row) {
      const int result = VisitRow<growing>(*rows, row, firstCol, lastCol, visit);
      if (result != 1) return result;
    }
  }
  return 1;
}

template <bool growing, typename Visit>
int TXLSCellHeap::VisitOneRow(int row, int firstCol, int lastCol, Visit& visit) const {
  firstCol = std::max(firstCol, 0);
  lastCol = std::min(lastCol, MaxCol);
  // The row is tested rather than clipped: a negative one turns into a huge unsigned number and
  // finds nothing.
  if (static_cast<unsigned>(row) >= covered_rows_ || firstCol > lastCol) return 1;
  // An absent row block takes no column block: its masks are all clear.
  return VisitRow<growing>(*row_blocks_[row >> kRowBlockBits], row, firstCol, lastCol, visit);
}

template <typename Visit>
int TXLSCellHeap::VisitCells(int firstRow, int firstCol, int lastRow, int lastCol,
                             Visit&& visit) const {
  return VisitArea<true>(firstRow, firstCol, lastRow, lastCol, visit);
}

template <typename Visit>
int TXLSCellHeap::VisitRowCells(int row, int firstCol, int lastCol, Visit&& visit) const {
  return VisitOneRow<true>(row, firstCol, lastCol, visit);
}

template <typename Visit>
int TXLSCellHeap::VisitCellsReadOnly(int firstRow, int firstCol, int lastRow, int lastCol,
                                     Visit&& visit) const {
  // A cell created during this visit in a block whose mask was already read would be missed.
  return VisitArea<false>(firstRow, firstCol, lastRow, lastCol, visit);
}

template <typename Visit>
int TXLSCellHeap::VisitRowCellsReadOnly(int row, int firstCol, int lastCol, Visit&& visit) const {
  return VisitOneRow<false>(row, firstCol, lastCol, visit);
}

}  // namespace tarnwick
