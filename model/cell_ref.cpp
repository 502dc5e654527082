#include "model/cell_ref.h"

#include "formula/compiled_formula.h"

namespace tarnwick {

TXLSCellRef::TXLSCellRef() = default;
TXLSCellRef::~TXLSCellRef() = default;

}  // namespace tarnwick
