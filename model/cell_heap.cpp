#include "model/cell_heap.h"

#include "base/compiler_hints.h"
#include "formula/compiled_formula.h"
#include "model/string_table.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "styles/xf_list.h"

namespace tarnwick {

TXLSCellHeap::ColumnBlock TXLSCellHeap::no_columns_;
constinit TXLSCellHeap::BlockColumn TXLSCellHeap::no_block_column_ = EmptyBlockColumn();
constinit TXLSCellHeap::RowBlock TXLSCellHeap::no_rows_ = EmptyRowBlock();

TXLSCellHeap::TXLSCellHeap(IXLSWorksheet& worksheet)
    : worksheet_(worksheet), xf_table_(worksheet.Workbook().Styles()) {}

// Only string and formula cells need anything here: a cell holds a
// formula exactly while its kind is ckFormula, so destroying any other cell
// would do nothing and is left out. The slabs then only give their storage
// back. With neither formulas nor string references to give back, no cell
// is looked at; with only formulas of marked cells, only the marked cells
// are; otherwise every cell, met block by block in the order the blocks
// were taken.
TXLSCellHeap::~TXLSCellHeap() {
  if (!holds_formulas_ && !release_strings_) {
    if (marked_formulas_) FreeMarkedFormulas();
    return;
  }
  // The kinds that need something done, as bits.
  const unsigned held = 1u << ckFormula | (release_strings_ ? 1u << ckString : 0);
  TXLSStringTable& strings = worksheet_.Workbook().Strings();
  for (size_t slab = 0; slab < blocks_.slabs.size(); ++slab) {
    ColumnBlock* const first = blocks_.slabs[slab].get();
    ColumnBlock* const end =
        first + (slab + 1 == blocks_.slabs.size() ? blocks_.used : SlabCapacity(slab));
    for (ColumnBlock* block = first; block != end; ++block) {
      for (uint32_t bits = block->present; bits != 0; bits &= bits - 1) {
        TXLSCellRef& cell = block->cells[std::countr_zero(bits)];
        const unsigned kind = cell.Kind;
        if (((held >> kind) & 1) == 0) continue;
        if (kind == ckFormula)
          std::destroy_at(&cell);
        else
          strings.ReleaseString(static_cast<int32_t>(cell.StringIndex));
      }
    }
  }
}

// The blocks and their marked cells are long out of the caches, and going
// from mark to mark leaves the memory no steady stride for the processor to
// foresee: while one block's formulas are freed, the masks of a block
// further on are fetched, and the marked cells of a nearer one. (The
// formulas, made in the order of their cells, are foreseen.)
void TXLSCellHeap::FreeMarkedFormulas() {
  if (blocks_.slabs.empty()) return;
  const size_t lastSlab = blocks_.slabs.size() - 1;
  // A walk ahead of the blocks freed, over the blocks in the order they
  // were taken; past the last it stays on the shared empty block, which
  // has no marks.
  struct TAhead {
    const ColumnBlock* at;
    const ColumnBlock* end;
    size_t slab;
  };
  auto slabEnd = [&](size_t slab) {
    return blocks_.slabs[slab].get() + (slab == lastSlab ? blocks_.used : SlabCapacity(slab));
  };
  auto step = [&](TAhead& ahead) {
    if (++ahead.at != ahead.end) [[likely]]
      return;
    if (ahead.slab < lastSlab) {
      ++ahead.slab;
      ahead.at = blocks_.slabs[ahead.slab].get();
      ahead.end = slabEnd(ahead.slab);
    } else {
      ahead.at = &no_columns_;
      ahead.end = &no_columns_ + 1;
    }
  };
  TAhead masks{blocks_.slabs[0].get(), slabEnd(0), 0};
  TAhead cells = masks;
  // A store of fewer than kSlabBlocks blocks is too small to be worth
  // fetching ahead.
  const bool fetchAhead = lastSlab >= 6;
  if (fetchAhead) {
    for (size_t skip = 0; skip < kFetchMasks; ++skip) step(masks);
    for (size_t skip = 0; skip < kFetchCells; ++skip) step(cells);
  }
  for (size_t slab = 0; slab <= lastSlab; ++slab) {
    for (const ColumnBlock *block = blocks_.slabs[slab].get(), *end = slabEnd(slab); block != end;
         ++block) {
      if (fetchAhead) {
        PrefetchForRead(masks.at);
        for (uint32_t bits = cells.at->formulas; bits != 0; bits &= bits - 1)
          PrefetchForRead(&cells.at->cells[std::countr_zero(bits)]);
        step(masks);
        step(cells);
      }
      for (uint32_t bits = block->formulas; bits != 0; bits &= bits - 1)
        std::destroy_at(&block->cells[std::countr_zero(bits)]);
    }
  }
}

// Usually the row block and the block column are there and the last slab
// has room: the block is taken with no further test.
TXLSCellHeap::ColumnBlock& TXLSCellHeap::TakeBlock(int row, int col) {
  RowBlock* rows = row_blocks_[row >> kRowBlockBits];
  BlockColumn* column = rows->columns[col >> kBlockBits];
  ColumnBlock*& cols = column->rows[row & kRowBlockMask];
  if (rows == &no_rows_ || column == &no_block_column_ || cols != &no_columns_ ||
      blocks_.used == blocks_.capacity) [[unlikely]]
    return MakeRoomAndTakeBlock(row, col);
  cols = &blocks_.slabs.back()[blocks_.used++];
  rows->taken[row & kRowBlockMask] |= uint32_t{1} << (col >> kBlockBits);
  GrowRows(row);
  return *cols;
}

void TXLSCellHeap::CoverRow(int row) {
  const size_t had = covered_rows_ >> kRowBlockBits;
  const size_t count = std::max(static_cast<size_t>(row >> kRowBlockBits) + 1,
                                std::min(2 * had, static_cast<size_t>(kRowBlocks)));
  auto table = std::make_unique<RowBlock*[]>(count);
  std::copy_n(row_blocks_.get(), had, table.get());
  std::fill(table.get() + had, table.get() + count, &no_rows_);
  row_blocks_ = std::move(table);
  covered_rows_ = static_cast<uint32_t>(count << kRowBlockBits);
}

TARNWICK_NOINLINE TXLSCellHeap::ColumnBlock& TXLSCellHeap::MakeRoomAndTakeBlock(int row, int col) {
  if (static_cast<unsigned>(row) >= covered_rows_) CoverRow(row);
  RowBlock*& rows = row_blocks_[row >> kRowBlockBits];
  if (rows == &no_rows_) {
    rows = row_block_slabs_.Take();
    *rows = no_rows_;
  }
  BlockColumn*& column = rows->columns[col >> kBlockBits];
  if (column == &no_block_column_) {
    column = block_column_slabs_.Take();
    *column = no_block_column_;
  }
  ColumnBlock*& cols = column->rows[row & kRowBlockMask];
  if (cols == &no_columns_) {
    cols = blocks_.Take();
    rows->taken[row & kRowBlockMask] |= uint32_t{1} << (col >> kBlockBits);
    // A cell is created in the new block at once.
    GrowRows(row);
  }
  return *cols;
}

TARNWICK_NOINLINE void TXLSCellHeap::CursorTakesBlock(int row, int col, uint32_t key,
                                                      TReadCursor& cursor) {
  ColumnBlock* found;
  if (static_cast<unsigned>(row) >= covered_rows_) [[unlikely]] {
    found = &MakeRoomAndTakeBlock(row, col);
  } else {
    found = &BlockOf(row, col);
    if (found == &no_columns_) found = &TakeBlock(row, col);
  }
  cursor.key_ = key;
  cursor.block_ = found;
}

TARNWICK_NOINLINE TXLSCellRef& TXLSCellHeap::NewPlainCellInNewBlock(int row, int col, int xf) {
  ColumnBlock& cols = static_cast<unsigned>(row) < covered_rows_ ? TakeBlock(row, col)
                                                                 : MakeRoomAndTakeBlock(row, col);
  return NewPlainCell(cols, row, col, xf);
}

// The cell has no XF of its own yet, so it takes the column's or the row's.
// The masks change nothing for positions in the sheet; they let the
// compiler drop the lookups' range checks.
TXLSCellRef& TXLSCellHeap::CreateCell(ColumnBlock& cols, int row, int col) {
  const int xf = worksheet_.InheritedXF(row & MaxRow, col & MaxCol);
  if (xf > 0) xf_table_.TakeUse(xf);
  return NewCell(cols, row, col, xf);
}

TARNWICK_NOINLINE TXLSCellRef& TXLSCellHeap::FlagMerged(TXLSCellRef& cell) {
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
