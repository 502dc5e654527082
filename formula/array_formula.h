// Array formulas: a formula over a range of cells, each of which shows it
// and holds its own saved result. The calculator evaluates none of them.
#pragma once

#include <memory>

#include "formula/compiled_formula.h"

namespace tarnwick {

// A formula holding tree under an array node (kNodeArray), or nullptr when
// tree is nullptr.
std::unique_ptr<TXLSCompiledFormula> NewArrayFormula(std::unique_ptr<TXLSSyntaxItem> tree);

}  // namespace tarnwick
