#include "model/cell_heap.h"

#include "formula/compiled_formula.h"
#include "model/string_table.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "styles/xf_list.h"

namespace tarnwick {

TXLSCellHeap::ColumnBlock TXLSCellHeap::no_columns_;
constinit TXLSCellHeap::RowBlock TXLSCellHeap::no_rows_;

TXLSCellHeap::TXLSCellHeap(IXLSWorksheet& worksheet)
    : worksheet_(worksheet), xf_table_(worksheet.Workbook().Styles()) {
  row_blocks_.fill(&no_rows_);
}

// Only string and formula cells need anything here: a cell holds a
// formula exactly while its kind is ckFormula, so destroying any other cell
// would do nothing and is left out. The chunks then only give their storage
// back. Column blocks need no destruction. With neither formulas nor string
// references to give back, no cell is looked at.
TXLSCellHeap::~TXLSCellHeap() {
  // The kinds that need something done, as bits.
  const unsigned held =
      (holds_formulas_ ? 1u << ckFormula : 0) | (release_strings_ ? 1u << ckString : 0);
  if (held == 0) return;
  TXLSStringTable& strings = worksheet_.Workbook().Strings();
  uint32_t left = CellCount();
  for (const auto& chunk : chunks_) {
    const uint32_t count = std::min(left, kChunkCells);
    left -= count;
    TXLSCellRef* const end = chunk.get() + count;
    for (TXLSCellRef* cell = chunk.get(); cell != end; ++cell) {
      const unsigned kind = cell->Kind;
      if (((held >> kind) & 1) == 0) continue;
      if (kind == ckFormula)
        cell->~TXLSCellRef();
      else
        strings.ReleaseString(static_cast<int32_t>(cell->StringIndex));
    }
  }
}

TXLSCellHeap::ColumnBlock& TXLSCellHeap::TakeBlock(int row, int col) {
  RowBlock*& rows = row_blocks_[row >> 8];
  if (rows == &no_rows_) {
    owned_row_blocks_.push_back(std::make_unique<RowBlock>());
    rows = owned_row_blocks_.back().get();
  }
  ColumnBlock*& cols = rows->rows[row & 0xFF][col >> kBlockBits];
  if (cols == &no_columns_) {
    if (slab_used_ == kSlabBlocks) {
      block_slabs_.push_back(std::make_unique<ColumnBlock[]>(kSlabBlocks));
      slab_used_ = 0;
    }
    cols = &block_slabs_.back()[slab_used_++];
    rows->taken[row & 0xFF] |= uint32_t{1} << (col >> kBlockBits);
    // A cell is created in the new block at once.
    GrowRows(row);
  }
  return *cols;
}

TXLSCellRef& TXLSCellHeap::NewCellWithRoom(ColumnBlock& cols, int row, int col, int xf) {
  if (next_cell_ == chunk_end_) {
    Storage<TXLSCellRef, kChunkCells> chunk(std::allocator<TXLSCellRef>().allocate(kChunkCells));
    next_cell_ = chunk.get();
    chunk_end_ = chunk.get() + kChunkCells;
    chunks_.push_back(std::move(chunk));
  }
  return NewCell(&cols == &no_columns_ ? TakeBlock(row, col) : cols, row, col, xf);
}

// The cell has no XF of its own yet, so it takes the column's or the row's.
// The masks change nothing for positions in the sheet; they let the
// compiler drop the lookups' range checks.
TXLSCellRef& TXLSCellHeap::CreateCell(ColumnBlock& cols, int row, int col) {
  const int xf = worksheet_.InheritedXF(row & MaxRow, col & MaxCol);
  if (xf > 0) xf_table_.TakeUse(xf);
  return NewCell(cols, row, col, xf);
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
