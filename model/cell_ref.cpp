// The formula a formula cell owns, kept in the storage its number would use.
#include "model/cell_ref.h"

#include <memory>
#include <utility>

#include "formula/compiled_formula.h"

namespace tarnwick {

TXLSCellRef::~TXLSCellRef() {
  if (Kind == ckFormula) std::destroy_at(&formula_);
}

void TXLSCellRef::SetFormula(std::unique_ptr<TXLSCompiledFormula> formula) {
  if (Kind == ckFormula)
    formula_ = std::move(formula);
  else
    SetBlankFormula(std::move(formula));
}

void TXLSCellRef::ReleaseFormula() {
  if (Kind != ckFormula) return;
  std::destroy_at(&formula_);
  Kind = ckBlank;
  Number = 0;
}

}  // namespace tarnwick
