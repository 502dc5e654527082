// Copying a compiled formula to another cell.
#include "formula/compiled_formula.h"

#include <utility>

namespace tarnwick {

namespace {

void MoveReference(TXLSRangeItem& ref, int32_t rowOffset, int32_t colOffset) {
  const bool cell = ref.RefKind == kRefCell || ref.RefKind == kRef3dCell;
  if (cell) {
    ref.LastRow = ref.FirstRow;
    ref.LastRowAbsolute = ref.FirstRowAbsolute;
    ref.LastCol = ref.FirstCol;
    ref.LastColAbsolute = ref.FirstColAbsolute;
  }
  // Offsets wrap like the 32-bit fields they move instead of overflowing.
  auto moved = [](int32_t value, int32_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(offset));
  };
  if (!ref.FirstRowAbsolute) ref.FirstRow = moved(ref.FirstRow, rowOffset);
  if (!ref.LastRowAbsolute) ref.LastRow = moved(ref.LastRow, rowOffset);
  if (!ref.FirstColAbsolute) ref.FirstCol = moved(ref.FirstCol, colOffset);
  if (!ref.LastColAbsolute) ref.LastCol = moved(ref.LastCol, colOffset);
  if (ref.LastRow < ref.FirstRow) {
    std::swap(ref.FirstRow, ref.LastRow);
    std::swap(ref.FirstRowAbsolute, ref.LastRowAbsolute);
  }
  if (ref.LastCol < ref.FirstCol) {
    std::swap(ref.FirstCol, ref.LastCol);
    std::swap(ref.FirstColAbsolute, ref.LastColAbsolute);
  }
}

std::unique_ptr<TXLSSyntaxItem> CopyNode(const TXLSSyntaxItem& node, int32_t rowOffset,
                                         int32_t colOffset) {
  auto copy = std::make_unique<TXLSSyntaxItem>(node.Kind);
  copy->Text = node.Text;
  copy->Number = node.Number;
  copy->Code = node.Code;
  if (node.Reference) {
    copy->Reference = std::make_unique<TXLSRangeItem>(*node.Reference);
    MoveReference(*copy->Reference, rowOffset, colOffset);
  }
  return copy;
}

}  // namespace

void* TXLSCompiledFormula::operator new(size_t bytes) {
  return ::operator new(bytes);
}

std::unique_ptr<TXLSCompiledFormula> TXLSCompiledFormula::NewOnHeap(
    std::unique_ptr<TXLSSyntaxItem> tree) {
  return std::make_unique<TXLSCompiledFormula>(std::move(tree));
}

void TXLSCompiledFormula::operator delete(TXLSCompiledFormula* formula, std::destroying_delete_t) {
  TXLSSyntaxBlock* block = formula->storage_.Block;
  formula->~TXLSCompiledFormula();
  if (block)
    block->Release();
  else
    ::operator delete(formula);
}

// The copy is built breadth-first with a work list of (source, copy) pairs,
// so it needs no recursion.
std::unique_ptr<TXLSCompiledFormula> CopyWithOffset(const TXLSCompiledFormula& formula,
                                                    int32_t rowOffset, int32_t colOffset) {
  auto result = std::make_unique<TXLSCompiledFormula>();
  if (!formula.Tree) return result;
  result->Tree = CopyNode(*formula.Tree, rowOffset, colOffset);
  std::vector<std::pair<const TXLSSyntaxItem*, TXLSSyntaxItem*>> pending{
      {formula.Tree.get(), result->Tree.get()}};
  while (!pending.empty()) {
    auto [source, target] = pending.back();
    pending.pop_back();
    for (int32_t i = 0; i < source->Count(); ++i) {
      TXLSSyntaxItem& child = target->AddChild(CopyNode(source->Child(i), rowOffset, colOffset));
      pending.emplace_back(&source->Child(i), &child);
    }
  }
  return result;
}

}  // namespace tarnwick
