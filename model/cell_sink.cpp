#include "model/cell_sink.h"

#include <utility>

#include "formula/compiled_formula.h"
#include "model/cell_values.h"
#include "model/worksheet.h"

namespace tarnwick {

TXLSCellSink::TXLSCellSink(IXLSWorksheet& sheet) : sheet_(sheet) {}

TXLSCellSink::~TXLSCellSink() {
  Finish();
}

void TXLSCellSink::Finish() {}

bool TXLSCellSink::Holds(int row, int col) {
  if (static_cast<unsigned>(row) > MaxRow || static_cast<unsigned>(col) > MaxCol) {
    ++passed_over_;
    return false;
  }
  stored_any_ = true;
  return true;
}

void TXLSCellSink::Blank(int row, int col, int xf) {
  if (!Holds(row, col)) return;
  sheet_.CellHeap().GetOrCreateCellWithXF(row, col, xf);
}

void TXLSCellSink::Number(int row, int col, int xf, double value) {
  if (!Holds(row, col)) return;
  SetCellNumber(sheet_.CellHeap().GetOrCreateCellWithXF(row, col, xf), sheet_, value);
}

void TXLSCellSink::Text(int row, int col, int xf, std::u16string_view text) {
  if (!Holds(row, col)) return;
  SetCellString(sheet_.CellHeap().GetOrCreateCellWithXF(row, col, xf), sheet_, text);
}

void TXLSCellSink::Formula(int row, int col, int xf, std::unique_ptr<TXLSCompiledFormula> formula) {
  if (!Holds(row, col)) return;
  TXLSCellRef& cell = sheet_.CellHeap().GetOrCreateCellWithXF(row, col, xf);
  if (formula) sheet_.SetCellFormula(cell, std::move(formula));
}

}  // namespace tarnwick
