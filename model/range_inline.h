// The inline definitions of the range (model/range.h), with their inlining
// hints: a one-cell Value is read in its caller.
#pragma once

#include "base/compiler_hints.h"
#include "model/range.h"

namespace tarnwick {

TARNWICK_ALWAYS_INLINE inline TXLSVariant TXLSRange::Value() const {
  // One branch for both bounds, which a caller's Item just set.
  return ((first_row_ ^ last_row_) | (first_col_ ^ last_col_)) == 0
             ? CellValue(first_row_, first_col_)
             : AreaValue();
}

TARNWICK_ALWAYS_INLINE inline TXLSVariant TXLSRange::CellValue(uint16_t row, uint8_t col) const {
  const TXLSCellRef* next;
  const TXLSCellRef* cell = heap_->GetCell(row, col, kTextReadAhead, next, cursor_);
  // A text entry lies anywhere in memory: the one of a text a little
  // further along the row is fetched now, so that reading it later does
  // not wait.
  if (next && next->Kind == ckString)
    PrefetchForRead(&strings_->EntryOf(static_cast<int32_t>(next->StringIndex)));
  if (!cell) return TXLSVariant::Null();
  const TXLSCellKind kind = cell->Kind;
  if (!cell->MergedNonMaster()) {
    if (kind == ckNumber) {
      if (styles_->KnownNotDateAbove0(cell->XF)) return TXLSVariant::Double(cell->Number);
      return NumberValue(*cell);
    }
    if (kind == ckString) {
      const TXLSStringEntry& entry = strings_->EntryOf(static_cast<int32_t>(cell->StringIndex));
      return TXLSVariant::Wide(entry.Text(), entry.InBMP());
    }
  }
  return OtherValue(*cell);
}

}  // namespace tarnwick
