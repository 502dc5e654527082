#include "model/cell_heap.h"

#include "model/string_table.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "styles/xf_list.h"

namespace tarnwick {

TXLSCellHeap::TXLSCellHeap(IXLSWorksheet& worksheet) : worksheet_(worksheet) {}

TXLSCellHeap::~TXLSCellHeap() {
  TXLSStringTable& strings = worksheet_.Workbook().Strings();
  for (uint32_t number = 0; number < cell_count_; ++number) {
    TXLSCellRef& cell = CellAt(number);
    if (cell.Kind == ckString) strings.ReleaseString(static_cast<int32_t>(cell.StringIndex));
  }
}

uint32_t TXLSCellHeap::NewCell() {
  if (cell_count_ % kChunkCells == 0)
    chunks_.push_back(std::make_unique<TXLSCellRef[]>(kChunkCells));
  return cell_count_++;
}

TXLSCellRef& TXLSCellHeap::GetOrCreateCell(int row, int col) {
  std::unique_ptr<RowBlock>& rows = row_blocks_[row >> 8];
  if (!rows) rows = std::make_unique<RowBlock>();
  std::unique_ptr<ColumnBlock>& cols = rows->rows[row & 0xFF][col >> 7];
  if (!cols) cols = std::make_unique<ColumnBlock>();
  uint32_t& slot = cols->cells[col & 0x7F];
  if (slot) return CellAt(slot - 1);

  const uint32_t number = NewCell();
  slot = number + 1;
  TXLSCellRef& cell = CellAt(number);
  cell.Row = static_cast<uint16_t>(row);
  cell.Col = static_cast<uint8_t>(col);
  // The cell has no XF of its own yet, so this is the column's or the row's.
  bool own;
  cell.XF = worksheet_.GetEffectiveXF(nullptr, row, col, own);
  if (cell.XF > 0) worksheet_.Workbook().Styles().MoveUse(0, cell.XF);
  GrowBox(row, col);
  if (const TXLSMergedArea* area = merged_.Find(row, col)) {
    cell.Merged = true;
    cell.MergeMaster = area->FirstRow == row && area->FirstCol == col;
  }
  return cell;
}

void TXLSCellHeap::GrowBox(int row, int col) {
  if (row < first_row_ || row_count_ == 0) {
    first_row_ = row;
    row_count_ = last_row_ - row + 1;
  }
  if (row > last_row_ || row_count_ == 0) {
    last_row_ = row;
    row_count_ = row - first_row_ + 1;
  }
  if (col < first_col_ || col_count_ == 0) {
    first_col_ = col;
    col_count_ = last_col_ - col + 1;
  }
  if (col > last_col_ || col_count_ == 0) {
    last_col_ = col;
    col_count_ = col - first_col_ + 1;
  }
}

void TXLSCellHeap::IncludeInBox(int firstRow, int firstCol, int lastRow, int lastCol) {
  GrowBox(firstRow, firstCol);
  GrowBox(lastRow, lastCol);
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
