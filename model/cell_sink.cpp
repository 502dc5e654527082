/*
 * Stores the cells that the inline path turns down and hands the XF uses on to the workbook's
 * table. Text and Formula try NewCell first and fall back to AnyCell, which creates or finds the
 * cell and needs no CountUse after it. A finished run of equal XFs goes through KeepUses into
 * pending_, and Finish passes what waits there to the table.
 */
#include "model/cell_sink.h"

#include <utility>

#include "base/compiler_hints.h"

#include "formula/compiled_formula.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "styles/xf_list.h"

namespace tarnwick {

TXLSCellSink::TXLSCellSink(IXLSWorksheet& sheet)
    : sheet_(sheet),
      heap_(sheet.CellHeap()),
      strings_(sheet.Workbook().Strings()),
      xf_table_(sheet.Workbook().Styles()) {}

TXLSCellSink::~TXLSCellSink() {
  Finish();
}

void TXLSCellSink::Finish() {
  // The open run must join pending_ before TakeAll, or its uses would miss this count. Zeroing
  // run_uses_ keeps the destructor's call from counting them again.
  KeepUses(run_xf_, run_uses_);
  run_uses_ = 0;
  pending_.TakeAll(xf_table_);
}

// An XF of 16 bits waits in the pending uses; a wider one, which no BIFF
// record has, is counted at once (the counts do not depend on the order).
TARNWICK_NOINLINE void TXLSCellSink::KeepUses(int xf, int32_t uses) {
  if (uses == 0) return;
  // Keeps StoredAny() true after the run is reset. The zero test above stops the empty first run
  // from setting it.
  stored_any_ = true;
  if (static_cast<unsigned>(xf) <= 0xFFFF)
    pending_.Take(static_cast<uint16_t>(xf), uses);
  else
    xf_table_.TakeUses(xf, uses);
}

TXLSCellRef* TXLSCellSink::AnyCell(int row, int col, int xf) {
  // A negative index becomes a huge unsigned value, so row -1 fails the same test as one above
  // MaxRow.
  if (static_cast<unsigned>(row) > MaxRow || static_cast<unsigned>(col) > MaxCol) {
    ++passed_over_;
    return nullptr;
  }
  stored_any_ = true;
  return &heap_.GetOrCreateCellWithXF(row, col, xf);
}

void TXLSCellSink::StoreBlank(int row, int col, int xf) {
  if (TXLSCellRef* cell = AnyCell(row, col, xf)) SetCellValue(*cell, sheet_, TXLSVariant::Null());
}

void TXLSCellSink::StoreNumber(int row, int col, int xf, double value) {
  if (TXLSCellRef* cell = AnyCell(row, col, xf)) SetCellNumber(*cell, sheet_, value);
}

void TXLSCellSink::Text(int row, int col, int xf, std::u16string_view text) {
  TXLSCellRef* cell = NewCell(row, col, xf);
  if (!cell) cell = AnyCell(row, col, xf);
  if (cell) SetCellString(*cell, sheet_, text);
}

void TXLSCellSink::Formula(int row, int col, int xf, std::unique_ptr<TXLSCompiledFormula> formula) {
  if (TXLSCellRef* cell = NewCell(row, col, xf)) {
    if (!formula) return;
    cell->SetBlankFormula(std::move(formula));
    heap_.NoteFormula(*cell);
    return;
  }
  TXLSCellRef* cell = AnyCell(row, col, xf);
  if (cell && formula) sheet_.SetCellFormula(*cell, std::move(formula));
}

}  // namespace tarnwick
