// The array node above an array formula's tree.
#include "formula/array_formula.h"

#include <utility>

namespace tarnwick {

std::unique_ptr<TXLSCompiledFormula> NewArrayFormula(std::unique_ptr<TXLSSyntaxItem> tree) {
  if (!tree) return nullptr;
  std::unique_ptr<TXLSSyntaxItem> root = TXLSSyntaxItem::New(kNodeArray, 1);
  root->AddChild(std::move(tree));
  return TXLSCompiledFormula::New(std::move(root));
}

}  // namespace tarnwick
