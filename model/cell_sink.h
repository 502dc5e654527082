// Where a file reader stores the cells of one worksheet: the one way in
// for every reader (BIFF, Office Open XML, OpenDocument). A cell arrives
// with its 0-based position, its own XF and its value; the sink creates or
// finds the cell, gives it the XF and stores the value as the value setter
// would store it (a merged cell other than the master takes no value).
//
// The sink keeps the column block of the last cell at hand, so that a run
// of cells along a row finds its block once, and holds the XF uses of the
// cells it creates until Finish() counts them.
//
// Positions beyond what the model holds (row above MaxRow, column above
// MaxCol, or negative) are passed over and counted. The sheet must outlive
// the sink; nothing may read the sheet's XF use counts until Finish().
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/key_list.h"
#include "model/cell_heap.h"
#include "model/cell_values.h"
#include "model/string_table.h"

namespace tarnwick {

class IXLSWorksheet;
class TXLSCompiledFormula;

class TXLSCellSink {
 public:
  explicit TXLSCellSink(IXLSWorksheet& sheet);
  TXLSCellSink(const TXLSCellSink&) = delete;
  TXLSCellSink& operator=(const TXLSCellSink&) = delete;
  ~TXLSCellSink();

  // A blank cell that carries only its format: a value held before is let
  // go.
  void Blank(int row, int col, int xf);
  // A number (a date is a number in a date format).
  void Number(int row, int col, int xf, double value);
  // Number for count neighbours of a row from column first, left to
  // right: cell i takes xfOf(i) and valueOf(i).
  template <class XFOf, class ValueOf>
  void Numbers(int row, int first, int count, XFOf&& xfOf, ValueOf&& valueOf);
  // A text, stored exactly as given (never taken for a formula).
  void Text(int row, int col, int xf, std::u16string_view text);
  // The same for a text stored again and again (a shared string): hint is
  // where its last store went (see TXLSStringTable::AddStringAt), kept up
  // to date, and textOf() gives the text, asked for only when the hint
  // does not hold.
  template <class TextOf>
  void Text(int row, int col, int xf, TXLSStringHint& hint, TextOf&& textOf);
  // A formula the cell owns. A null formula gives the cell the format and
  // changes nothing else (a new cell is a blank).
  void Formula(int row, int col, int xf, std::unique_ptr<TXLSCompiledFormula> formula);

  // Counts the XF uses of the cells created so far. Called by the
  // destructor too; stores may follow, counted by the next call.
  void Finish();

  // How many cells were passed over for lying beyond the model.
  uint64_t PassedOver() const { return passed_over_; }
  // Whether any cell was stored.
  bool StoredAny() const { return stored_any_ || run_uses_ != 0; }

 private:
  // A new cell where nothing else needs a look (TXLSCellHeap::TryNewCell);
  // nullptr for any other position: one beyond the model, one that holds a
  // cell, one of a sheet with merged areas. The caller fills the cell and
  // then counts its XF use (CountUse).
  TXLSCellRef* TryCell(int row, int col, int xf);
  // Counts a use of xf in the run.
  void CountUse(int xf);
  // TryCell with its use counted at once.
  TXLSCellRef* NewCell(int row, int col, int xf);
  // Keeps uses uses of xf (a finished run) until Finish.
  void KeepUses(int xf, int32_t uses);
  // The cell of the position created or found the general way, its XF use
  // counted at once; nullptr, counted as passed over, beyond the model.
  TXLSCellRef* AnyCell(int row, int col, int xf);
  // The stores the general way, out of line.
  void StoreBlank(int row, int col, int xf);
  void StoreNumber(int row, int col, int xf, double value);

  IXLSWorksheet& sheet_;
  TXLSCellHeap& heap_;
  TXLSStringTable& strings_;  // the workbook's
  TXLSKeyList& xf_table_;     // the workbook's
  // The uses of the cells made by NewCell: those of the last run of equal
  // XFs, then those of the runs before it.
  int run_xf_ = 0;
  int32_t run_uses_ = 0;
  TXLSPendingUses pending_;
  TXLSCellHeap::TReadCursor cursor_;
  uint64_t passed_over_ = 0;
  bool stored_any_ = false;  // besides the cells of the run
};

}  // namespace tarnwick

#include "model/cell_sink_inline.h"
