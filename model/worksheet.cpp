/*
 * Carries out the sheet operations that need more than a field access: handing out ranges, storing
 * formulas, selecting and scrolling. GetRange and SetTopLeft take coordinates counted from 1 and
 * pass on or store them counted from 0. The name index and the active sheet belong to the
 * workbook's sheet collection, so renaming and activating go through it, and an accepted name
 * comes back by AssignName.
 */
#include "model/worksheet.h"

#include <algorithm>
#include <utility>

#include "formula/a1_reference.h"
#include "formula/compiled_formula.h"
#include "model/string_table.h"
#include "model/workbook.h"
#include "styles/xf_list.h"

namespace tarnwick {

IXLSWorksheet::IXLSWorksheet(TXLSWorkbook& workbook)
    : workbook_(workbook),
      column_info_(workbook.Styles()),
      row_info_(workbook.Styles()),
      cell_heap_(*this) {
  TXLSRef<IXLSRange> cells = TXLSRange::Create(*this, "A1", "IV65536");
  // cells_ becomes the owner of the range, so counting is switched off while the local reference
  // still holds it.
  cells->SetCounted(false);
  cells_.reset(cells.get());
  selection_ = TXLSRange::Create(*this, "A1", "A1");
}

IXLSWorksheet::~IXLSWorksheet() {
  cells_.reset();
  selection_.reset();
}

TXLSRef<IXLSRange> IXLSWorksheet::UsedRange() {
  const TXLSCellHeap& heap = cell_heap_;
  if (heap.RowCount() <= 0 || heap.ColCount() <= 0) return TXLSRange::Create(*this, "A1", "A1");
  return TXLSRange::Create(*this, A1Reference(heap.FirstRow(), heap.FirstCol()),
                           A1Reference(heap.LastRow(), heap.LastCol()));
}

TXLSRef<IXLSRange> IXLSWorksheet::GetRange(int row1, int col1, int row2, int col2) {
  // GetRange(0, 300, 5, 2) clamps to row 1 and column 256, swaps the columns and creates rows 0 to
  // 4, columns 1 to 255.
  row1 = std::clamp(row1, 1, MaxRow + 1);
  row2 = std::clamp(row2, 1, MaxRow + 1);
  col1 = std::clamp(col1, 1, MaxCol + 1);
  col2 = std::clamp(col2, 1, MaxCol + 1);
  if (row2 < row1) std::swap(row1, row2);
  if (col2 < col1) std::swap(col1, col2);
  return TXLSRange::Create(*this, row1 - 1, col1 - 1, row2 - 1, col2 - 1);
}

void IXLSWorksheet::SetCellFormula(int row, int col, std::unique_ptr<TXLSCompiledFormula> formula) {
  SetCellFormula(cell_heap_.GetOrCreateCell(row, col), std::move(formula));
}

void IXLSWorksheet::SetCellFormula(TXLSCellRef& cell,
                                   std::unique_ptr<TXLSCompiledFormula> formula) {
  if (!formula) return;
  // The cell's use of its string is given back before the formula takes over, and the index is
  // overwritten so that the cell no longer names an entry it has released.
  if (cell.Kind == ckString) {
    workbook_.Strings().ReleaseString(static_cast<int32_t>(cell.StringIndex));
    cell.StringIndex = kReleasedString;
  }
  cell.SetFormula(std::move(formula));
  cell_heap_.NoteFormula(cell);
}

void IXLSWorksheet::SetName(const std::u16string& name) {
  workbook_.Sheets().Rename(*this, name);
}

void IXLSWorksheet::Activate() {
  TXLSWorkSheets& sheets = workbook_.Sheets();
  if (!selected_) {
    // The loop clears this sheet's flag too, so selected_ is set after it.
    for (int i = 1; i <= sheets.Count(); ++i) sheets.Item(i)->SetSelected(false);
    selected_ = true;
  }
  sheets.SetActiveSheet(this);
}

void IXLSWorksheet::SelectSheet(bool replace) {
  TXLSWorkSheets& sheets = workbook_.Sheets();
  if (replace) {
    for (int i = 1; i <= sheets.Count(); ++i) sheets.Item(i)->SetSelected(false);
    sheets.SetActiveSheet(this);
  }
  selected_ = true;
}

void IXLSWorksheet::SetFirstVisibleTab() {
  workbook_.SetFirstVisibleTab(static_cast<uint16_t>(index_ - 1));
}

void IXLSWorksheet::SetTopLeft(int row, int column) {
  // Each coordinate is judged alone: SetTopLeft(0, 5) keeps the row and stores column 4.
  if (row >= 1 && row <= MaxRow + 1) first_visible_row_ = static_cast<uint16_t>(row - 1);
  if (column >= 1 && column <= MaxCol + 1) first_visible_col_ = static_cast<uint16_t>(column - 1);
}

TXLSPageSetup& IXLSWorksheet::PageSetup() {
  if (!page_setup_) page_setup_ = std::make_unique<TXLSPageSetup>();
  return *page_setup_;
}

TXLSPanes& IXLSWorksheet::Panes() {
  if (!panes_) panes_ = std::make_unique<TXLSPanes>();
  return *panes_;
}

TXLSCustomHyperlinks& IXLSWorksheet::Hyperlinks() {
  if (!hyperlinks_) hyperlinks_ = std::make_unique<TXLSCustomHyperlinks>();
  return *hyperlinks_;
}

}  // namespace tarnwick
