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

#include "base/compiler_hints.h"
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
  TARNWICK_ALWAYS_INLINE TXLSCellRef* TryCell(int row, int col, int xf) {
    if ((static_cast<unsigned>(row) > MaxRow) | (static_cast<unsigned>(col) > MaxCol))
      return nullptr;
    return heap_.TryNewCell(row, col, xf, cursor_);
  }
  // Counts a use of xf in the run.
  TARNWICK_ALWAYS_INLINE void CountUse(int xf) {
    if (xf != run_xf_) [[unlikely]] {
      KeepUses(run_xf_, run_uses_);
      run_xf_ = xf;
      run_uses_ = 0;
    }
    ++run_uses_;
  }
  // TryCell with its use counted at once.
  TARNWICK_ALWAYS_INLINE TXLSCellRef* NewCell(int row, int col, int xf) {
    TXLSCellRef* cell = TryCell(row, col, xf);
    if (cell) CountUse(xf);
    return cell;
  }
  // Keeps uses uses of xf (a finished run) until Finish.
  TARNWICK_NOINLINE void KeepUses(int xf, int32_t uses);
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

inline void TXLSCellSink::Blank(int row, int col, int xf) {
  if (!NewCell(row, col, xf)) StoreBlank(row, col, xf);
}

TARNWICK_ALWAYS_INLINE inline void TXLSCellSink::Number(int row, int col, int xf, double value) {
  if (TXLSCellRef* cell = TryCell(row, col, xf)) [[likely]] {
    SetNewCellNumber(*cell, value);
    CountUse(xf);
    return;
  }
  StoreNumber(row, col, xf, value);
}

template <class XFOf, class ValueOf>
TARNWICK_ALWAYS_INLINE inline void TXLSCellSink::Numbers(int row, int first, int count, XFOf&& xfOf,
                                                         ValueOf&& valueOf) {
  if (count > 0 && static_cast<unsigned>(row) <= MaxRow && static_cast<unsigned>(first) <= MaxCol &&
      count <= MaxCol + 1 - first) {
    // The run's XF and the first of these cells that uses it: the uses are
    // counted when the XF changes and once the cells are made.
    int runXF = run_xf_;
    int runFrom = 0;
    const bool made = heap_.TryNewCells(row, first, count, cursor_, xfOf, valueOf,
                                        [&](TXLSCellRef& cell, double value, int i) {
                                          SetNewCellNumber(cell, value);
                                          if (cell.XF != runXF) [[unlikely]] {
                                            KeepUses(runXF, run_uses_ + (i - runFrom));
                                            run_uses_ = 0;
                                            runXF = cell.XF;
                                            runFrom = i;
                                          }
                                        });
    if (made) {
      run_xf_ = runXF;
      run_uses_ += count - runFrom;
      return;
    }
  }
  for (int i = 0; i < count; ++i) Number(row, first + i, xfOf(i), valueOf(i));
}

template <class TextOf>
TARNWICK_ALWAYS_INLINE inline void TXLSCellSink::Text(int row, int col, int xf,
                                                      TXLSStringHint& hint, TextOf&& textOf) {
  TXLSCellRef* cell = TryCell(row, col, xf);
  if (!cell) [[unlikely]] {
    if (TXLSCellRef* any = AnyCell(row, col, xf))
      SetCellString(*any, sheet_, strings_, hint, textOf);
    return;
  }
  const TXLSStringHint held = hint;
  if (!strings_.Holds(held)) [[unlikely]] {
    SetNewCellString(*cell, strings_, hint, textOf);
  } else {
    cell->Kind = ckString;
    cell->StringIndex = static_cast<uint32_t>(strings_.AddHeld(held));
  }
  CountUse(xf);
}

}  // namespace tarnwick
