// The inline definitions of the cell sink (model/cell_sink.h), with their
// inlining hints: a plain new cell is made and counted in its caller.
#pragma once

#include "base/compiler_hints.h"
#include "model/cell_sink.h"

namespace tarnwick {

TARNWICK_ALWAYS_INLINE inline TXLSCellRef* TXLSCellSink::TryCell(int row, int col, int xf) {
  // A position outside the model is not counted as passed over here; AnyCell does that when the
  // caller falls back to it.
  if ((static_cast<unsigned>(row) > MaxRow) | (static_cast<unsigned>(col) > MaxCol)) return nullptr;
  return heap_.TryNewCell(row, col, xf, cursor_);
}

TARNWICK_ALWAYS_INLINE inline void TXLSCellSink::CountUse(int xf) {
  // For XFs 15, 15, 20 the third call hands (15, 2) to KeepUses and leaves a run of 20 with one
  // use.
  if (xf != run_xf_) [[unlikely]] {
    KeepUses(run_xf_, run_uses_);
    run_xf_ = xf;
    run_uses_ = 0;
  }
  ++run_uses_;
}

TARNWICK_ALWAYS_INLINE inline TXLSCellRef* TXLSCellSink::NewCell(int row, int col, int xf) {
  TXLSCellRef* cell = TryCell(row, col, xf);
  if (cell) CountUse(xf);
  return cell;
}

TARNWICK_ALWAYS_INLINE inline void TXLSCellSink::Number(int row, int col, int xf, double value) {
  if (TXLSCellRef* cell = TryCell(row, col, xf)) [[likely]] {
    SetNewCellNumber(*cell, value);
    // Only for a cell made by TryCell: StoreNumber goes through AnyCell, where the use is already
    // counted.
    CountUse(xf);
    return;
  }
  StoreNumber(row, col, xf, value);
}

template <class XFOf, class ValueOf>
TARNWICK_ALWAYS_INLINE inline void TXLSCellSink::Numbers(int row, int first, int count, XFOf&& xfOf,
                                                         ValueOf&& valueOf) {
  // Subtracting first, by now known to be in range, avoids the overflow that first + count could
  // have. With MaxCol 255 and first 250, six cells pass; seven go to the loop below, which passes
  // the last one over.
  if (count > 0 && static_cast<unsigned>(row) <= MaxRow && static_cast<unsigned>(first) <= MaxCol &&
      count <= MaxCol + 1 - first) {
    // The run's XF and the first of these cells that uses it: the uses are
    // counted when the XF changes and once the cells are made.
    int runXF = run_xf_;
    int runFrom = 0;
    const bool made = heap_.TryNewCells(row, first, count, cursor_, xfOf, valueOf,
                                        [&](TXLSCellRef& cell, double value, int i) {
                                          SetNewCellNumber(cell, value);
                                          // Continues the run left by earlier stores. With three
                                          // uses of XF 15 open and new cells of XF 15, 15, 20, 20,
                                          // the change at i = 2 keeps 3 + 2 uses of 15, and the
                                          // end adds 4 - 2 uses of 20.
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
  // While the hint holds, textOf is not called; otherwise SetNewCellString asks for the text and
  // brings the hint up to date for the next store.
  if (!strings_.Holds(held)) [[unlikely]] {
    SetNewCellString(*cell, strings_, hint, textOf);
  } else {
    cell->Kind = ckString;
    cell->StringIndex = static_cast<uint32_t>(strings_.AddHeld(held));
  }
  CountUse(xf);
}

inline void TXLSCellSink::Blank(int row, int col, int xf) {
  // A new cell is already a blank with its XF, so only a refused position needs a store.
  if (!NewCell(row, col, xf)) StoreBlank(row, col, xf);
}

}  // namespace tarnwick
