// A worksheet: its cell store, row and column information, the whole-sheet
// Cells range and the Selection, its place in the workbook (position, name,
// id, selected flag), and the settings that only saving uses (protection,
// page setup, panes, page breaks, hyperlinks, gridlines, zoom, scroll
// position).
//
// A sheet is not counted: the sheet collection owns and destroys it, and
// hands it out as an object. Its workbook must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/xls_object.h"
#include "formula/cell_source.h"
#include "model/cell_heap.h"
#include "model/column_info.h"
#include "model/hyperlinks.h"
#include "model/page_breaks.h"
#include "model/page_setup.h"
#include "model/panes.h"
#include "model/protect.h"
#include "model/range.h"
#include "model/row_info.h"

namespace tarnwick {

class TXLSCompiledFormula;
class TXLSWorkbook;

class IXLSWorksheet : public TXLSObject, public IXLSSheetCells {
 public:
  explicit IXLSWorksheet(TXLSWorkbook& workbook);
  ~IXLSWorksheet() override;

  TXLSWorkbook& Workbook() const { return workbook_; }
  TXLSCellHeap& CellHeap() { return cell_heap_; }
  const TXLSCellHeap& CellHeap() const { return cell_heap_; }
  TXLSRowInfoList& RowInfo() { return row_info_; }
  const TXLSRowInfoList& RowInfo() const { return row_info_; }
  TXLSColumnInfoList& ColumnInfo() { return column_info_; }
  const TXLSColumnInfoList& ColumnInfo() const { return column_info_; }

  // The whole-sheet range A1:IV65536; the same object on every call.
  TXLSRef<IXLSRange> Cells() const { return cells_.get(); }
  // The selected range ("A1" for a new sheet); replaced by a range's Select.
  TXLSRef<IXLSRange> Selection() const { return selection_; }
  void SetSelection(TXLSRef<IXLSRange> range) { selection_ = std::move(range); }
  // The range over the bounding box of the cells, or "A1" for an empty sheet.
  TXLSRef<IXLSRange> UsedRange();
  // From 1-based coordinates, each clamped to the sheet, swapped when
  // reversed.
  TXLSRef<IXLSRange> GetRange(int row1, int col1, int row2, int col2);

  // The XF that applies to the position: the cell's own when it has one
  // (own = true), else the column's when not 0, else the row's.
  int GetEffectiveXF(int row, int col, bool& own) const {
    return GetEffectiveXF(cell_heap_.GetCell(row, col), row, col, own);
  }
  int GetEffectiveXF(int row, int col) const {
    bool own;
    return GetEffectiveXF(row, col, own);
  }
  // The same for the cell at the position when the caller has it at hand
  // (nullptr: no cell there), without looking it up again.
  int GetEffectiveXF(const TXLSCellRef* cell, int row, int col, bool& own) const {
    own = cell && cell->XF > 0;
    return own ? cell->XF : InheritedXF(row, col);
  }
  // The XF a position takes when its cell has none of its own: the
  // column's when not 0, else the row's.
  int InheritedXF(int row, int col) const {
    const uint32_t columnXF = column_info_.ColumnXF(col);
    return static_cast<int>(columnXF != 0 ? columnXF : row_info_.RowXF(row));
  }
  // Gives the cell (created when absent) its own XF, moving the XF use.
  void SetCellXF(int row, int col, int xf) { cell_heap_.GetOrCreateCellWithXF(row, col, xf); }
  // The same for a cell of this sheet's store at hand. The use moves from
  // the cell's own XF, or from nothing when it had none.
  void SetCellXF(TXLSCellRef& cell, int xf) { cell_heap_.SetOwnXF(cell, xf); }
  // Gives the cell (created when absent) the formula, taking ownership; a
  // string or formula it held is let go. A null formula only creates the
  // cell.
  void SetCellFormula(int row, int col, std::unique_ptr<TXLSCompiledFormula> formula);
  // The same for a cell of this sheet's store at hand.
  void SetCellFormula(TXLSCellRef& cell, std::unique_ptr<TXLSCompiledFormula> formula);

  // 1-based position in the workbook's sheet collection.
  int32_t Index() const { return index_; }
  // The calculator's access to the cells (model/sheet_cells.cpp).
  int SheetIndex() const override { return index_; }
  TXLSPlainNumber PlainNumber(int row, int col) const override;
  int FoldCells(const TXLSTokenArea& area, TXLSCellFold& fold) override;
  TXLSPlainNumber PlainRowFold(const TXLSTokenArea& area, int32_t function) const override;
  void VisitValues(const TXLSTokenArea& area, TXLSValueVisit visit) override;
  void SetIndex(int32_t index) { index_ = index; }
  const std::u16string& Name() const { return name_; }
  // Stores the name only when the sheet collection accepts it for this
  // sheet; otherwise the sheet keeps its name.
  void SetName(const std::u16string& name);
  // Sets the name without the check; only the collection, which keeps its
  // index of names in step, calls it.
  void AssignName(std::u16string name) { name_ = std::move(name); }
  int32_t SheetId() const { return sheet_id_; }
  void SetSheetId(int32_t id) { sheet_id_ = id; }
  bool Selected() const { return selected_; }
  void SetSelected(bool selected) { selected_ = selected; }
  // Whether the workbook keeps the sheet off its tabs (hidden or very
  // hidden); it is read like any other.
  bool SheetHidden() const { return sheet_hidden_; }
  void SetSheetHidden(bool hidden) { sheet_hidden_ = hidden; }

  // Makes the sheet the active one; selects it alone unless it already
  // belongs to the selected group.
  void Activate();
  // With replace, deselects every sheet and makes this one active; in both
  // cases this sheet becomes selected.
  void SelectSheet(bool replace);
  // The workbook keeps Index - 1 as its first visible tab.
  void SetFirstVisibleTab();
  // 1-based; a row outside 1..65536 or a column outside 1..256 is ignored.
  void SetTopLeft(int row, int column);
  uint16_t FirstVisibleRow() const { return first_visible_row_; }
  uint16_t FirstVisibleCol() const { return first_visible_col_; }

  // Saving side.
  TXLSProtect& Protection() { return protection_; }
  // Created on first use, as are the panes and the hyperlinks: a sheet of a
  // file naming tens of thousands costs none of them.
  TXLSPageSetup& PageSetup();
  TXLSHPageBreaks& HPageBreaks() { return h_page_breaks_; }
  TXLSVPageBreaks& VPageBreaks() { return v_page_breaks_; }
  // Created on first use.
  TXLSPanes& Panes();
  const TXLSPanes* ExistingPanes() const { return panes_.get(); }
  TXLSCustomHyperlinks& Hyperlinks();
  const TXLSCustomHyperlinks* ExistingHyperlinks() const { return hyperlinks_.get(); }
  bool ShowGridlines() const { return show_gridlines_; }
  void SetShowGridlines(bool show) { show_gridlines_ = show; }
  int16_t Zoom() const { return zoom_; }
  void SetZoom(int16_t zoom) { zoom_ = zoom; }
  bool PanesFrozen() const { return panes_frozen_; }
  void SetPanesFrozen(bool frozen) { panes_frozen_ = frozen; }

 private:
  TXLSWorkbook& workbook_;
  // Before the cell store, which reads them for its new cells.
  TXLSColumnInfoList column_info_;
  TXLSRowInfoList row_info_;
  // Held in place: every cell lookup starts here, one load nearer.
  TXLSCellHeap cell_heap_;
  TXLSProtect protection_;
  std::unique_ptr<TXLSPageSetup> page_setup_;
  TXLSHPageBreaks h_page_breaks_;
  TXLSVPageBreaks v_page_breaks_;
  std::unique_ptr<TXLSPanes> panes_;
  std::unique_ptr<TXLSCustomHyperlinks> hyperlinks_;
  bool show_gridlines_ = true;
  int16_t zoom_ = 100;
  bool panes_frozen_ = false;
  std::unique_ptr<TXLSRange> cells_;
  TXLSRef<IXLSRange> selection_;
  int32_t index_ = 0;  // as wide as the collection's positions
  std::u16string name_;
  uint16_t first_visible_row_ = 0;
  uint16_t first_visible_col_ = 0;
  bool selected_ = false;
  bool sheet_hidden_ = false;
  int32_t sheet_id_ = 0;
};

}  // namespace tarnwick
