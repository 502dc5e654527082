// The formula a formula cell owns, kept in the storage its number would use.
#include "model/cell_ref.h"

#include "formula/compiled_formula.h"

namespace tarnwick {

TXLSCellRef::~TXLSCellRef() {
  if (Kind == ckFormula) delete formula_;
}

void TXLSCellRef::SetFormula(std::unique_ptr<TXLSCompiledFormula> formula) {
  if (Kind == ckFormula) delete formula_;
  Kind = ckFormula;
  formula_ = formula.release();
}

void TXLSCellRef::ReleaseFormula() {
  if (Kind != ckFormula) return;
  delete formula_;
  Kind = ckBlank;
  Number = 0;
}

}  // namespace tarnwick
