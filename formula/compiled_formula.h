// A formula as a cell holds it: the syntax tree and the cache the calculator
// keeps in it (the last result and the recalculation stamp it belongs to).
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "formula/syntax_item.h"
#include "model/variant.h"

namespace tarnwick {

class TXLSCompiledFormula {
 public:
  TXLSCompiledFormula() = default;
  explicit TXLSCompiledFormula(std::unique_ptr<TXLSSyntaxItem> tree) : Tree(std::move(tree)) {}
  TXLSCompiledFormula(const TXLSCompiledFormula&) = delete;
  TXLSCompiledFormula& operator=(const TXLSCompiledFormula&) = delete;

  // A formula holding tree, placed in the room left in the block of the
  // tree's root when there is enough (usually so for a tree just read from
  // a token array), else on the heap.
  static std::unique_ptr<TXLSCompiledFormula> New(std::unique_ptr<TXLSSyntaxItem> tree) {
    TXLSSyntaxBlock* block = tree ? tree->Block() : nullptr;
    void* at = block ? block->Take(sizeof(TXLSCompiledFormula)) : nullptr;
    if (!at) return NewOnHeap(std::move(tree));
    std::unique_ptr<TXLSCompiledFormula> formula(new (at) TXLSCompiledFormula(std::move(tree)));
    formula->storage_.Block = block;
    return formula;
  }
  // As for TXLSRangeItem.
  static void* operator new(size_t bytes);
  static void* operator new(size_t, void* at) noexcept { return at; }
  void operator delete(TXLSCompiledFormula* formula, std::destroying_delete_t);
  // New's heap path, out of line so that the block path is inlined.
  [[gnu::noinline]] static std::unique_ptr<TXLSCompiledFormula> NewOnHeap(
      std::unique_ptr<TXLSSyntaxItem> tree);

  std::unique_ptr<TXLSSyntaxItem> Tree;
  // Set while the calculator evaluates this formula (circular references).
  bool Evaluating = false;
  TXLSVariant CachedValue = TXLSVariant::Null();
  // The recalculation stamp CachedValue was computed at; 0: nothing cached.
  uint32_t Stamp = 0;

 private:
  TXLSBlockLink storage_;
};

// A new formula with a deep copy of formula's tree in which every relative
// row moves by rowOffset and every relative column by colOffset (absolute
// ones stay). A cell takes its last row and column from its first ones; an
// area whose last row (column) falls before its first gets the two swapped
// with their flags. Coordinates are not clamped. The cache starts empty.
std::unique_ptr<TXLSCompiledFormula> CopyWithOffset(const TXLSCompiledFormula& formula,
                                                    int32_t rowOffset, int32_t colOffset);

}  // namespace tarnwick
