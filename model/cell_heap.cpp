#include "model/cell_heap.h"

#include <new>

#include "formula/compiled_formula.h"
#include "model/string_table.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "styles/xf_list.h"

namespace tarnwick {

TXLSCellHeap::TXLSCellHeap(IXLSWorksheet& worksheet)
    : worksheet_(worksheet), xf_table_(worksheet.Workbook().Styles()) {}

// Each constructed cell is destroyed once here; the chunks then only give
// their storage back. Column blocks need no destruction.
TXLSCellHeap::~TXLSCellHeap() {
  TXLSStringTable& strings = worksheet_.Workbook().Strings();
  const bool release = release_strings_;
  uint32_t left = cell_count_;
  for (const auto& chunk : chunks_) {
    const uint32_t count = std::min(left, kChunkCells);
    left -= count;
    for (TXLSCellRef* cell = chunk.get(); cell != chunk.get() + count; ++cell) {
      if (release && cell->Kind == ckString)
        strings.ReleaseString(static_cast<int32_t>(cell->StringIndex));
      cell->~TXLSCellRef();
    }
  }
}

TXLSCellHeap::ColumnBlock& TXLSCellHeap::MoveCursor(int row, int col) {
  std::unique_ptr<RowBlock>& rows = row_blocks_[row >> 8];
  if (!rows) rows = std::make_unique<RowBlock>();
  ColumnBlock*& cols = rows->rows[row & 0xFF][col >> kBlockBits];
  if (!cols) {
    if (slab_used_ == kSlabBlocks) {
      Storage<ColumnBlock, kSlabBlocks> slab(std::allocator<ColumnBlock>().allocate(kSlabBlocks));
      block_slabs_.push_back(std::move(slab));
      slab_used_ = 0;
    }
    cols = new (block_slabs_.back().get() + slab_used_++) ColumnBlock();
    // A cell is created in the new block at once.
    GrowRows(row);
  }
  cursor_ = cols;
  cursor_key_ = CursorKey(row, col);
  return *cols;
}

// A new chunk is taken before the cell in a function of its own, and the
// merge flags are set in another, so that the usual creation calls nothing.
TXLSCellRef& TXLSCellHeap::CreateCell(ColumnBlock& cols, int row, int col) {
  if (next_cell_ == chunk_end_) return CreateInNewChunk(cols, row, col);
  TXLSCellRef& cell = *new (next_cell_++) TXLSCellRef();
  ++cell_count_;
  cols.cells[col & kBlockMask] = &cell;
  cols.present |= uint64_t{1} << (col & kBlockMask);

  cell.Row = static_cast<uint16_t>(row);
  cell.Col = static_cast<uint8_t>(col);
  // The cell has no XF of its own yet, so this is the column's or the row's.
  // The masks change nothing for positions in the sheet; they let the
  // compiler drop the lookups' range checks.
  cell.XF = worksheet_.InheritedXF(row & MaxRow, col & MaxCol);
  if (cell.XF > 0) xf_table_.MoveUse(0, cell.XF);
  if (col < first_col_ || col > last_col_) GrowCols(col);
  return merged_.Empty() ? cell : FlagMerged(cell);
}

TXLSCellRef& TXLSCellHeap::CreateInNewChunk(ColumnBlock& cols, int row, int col) {
  Storage<TXLSCellRef, kChunkCells> chunk(std::allocator<TXLSCellRef>().allocate(kChunkCells));
  next_cell_ = chunk.get();
  chunk_end_ = chunk.get() + kChunkCells;
  chunks_.push_back(std::move(chunk));
  return CreateCell(cols, row, col);
}

TXLSCellRef& TXLSCellHeap::FlagMerged(TXLSCellRef& cell) {
  if (const TXLSMergedArea* area = merged_.Find(cell.Row, cell.Col)) {
    cell.Merged = true;
    cell.MergeMaster = area->FirstRow == cell.Row && area->FirstCol == cell.Col;
  }
  return cell;
}

void TXLSCellHeap::IncludeInBox(int firstRow, int firstCol, int lastRow, int lastCol) {
  GrowRows(firstRow);
  GrowRows(lastRow);
  GrowCols(firstCol);
  GrowCols(lastCol);
}

TXLSComment* TXLSCellHeap::ExistingComment(int row, int col) const {
  if (comments_.empty()) return nullptr;
  auto found = comments_.find(Key(row, col));
  return found == comments_.end() ? nullptr : found->second.get();
}

TXLSComment& TXLSCellHeap::Comment(int row, int col) {
  GetOrCreateCell(row, col);
  std::unique_ptr<TXLSComment>& comment = comments_[Key(row, col)];
  if (!comment) comment = std::make_unique<TXLSComment>();
  return *comment;
}

void TXLSCellHeap::ClearComment(int row, int col) {
  comments_.erase(Key(row, col));
}

}  // namespace tarnwick
