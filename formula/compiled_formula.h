// A formula as a cell holds it: the syntax tree or the token array it is
// read from, and the cache the calculator keeps in it (the last result and
// the recalculation stamp it belongs to).
//
// A formula read from a token array the calculator evaluates from its
// tokens (formula/token_nodes.h) keeps only the tokens: a copy of its own,
// or for a cell of a shared formula a hold on the group's array and the
// cell it lies at. Its tree is read from the tokens the first time
// something needs it (text form, token writing, copying).
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "formula/syntax_item.h"
#include "formula/token_nodes.h"
#include "model/variant.h"

namespace tarnwick {

// A token array (16-bit length, then the tokens) that the cells of a shared
// formula hold; it dies with its last holder. One thread at a time uses
// the holds.
class TXLSTokenArray {
 public:
  // A copy of the length-prefixed array at tokens, held once.
  static TXLSTokenArray* New(const uint8_t* tokens);
  TXLSTokenArray(const TXLSTokenArray&) = delete;
  TXLSTokenArray& operator=(const TXLSTokenArray&) = delete;

  void Hold() { ++holds_; }
  void Release() {
    if (--holds_ == 0) ::operator delete(this);
  }
  // The length, then the tokens.
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }

 private:
  TXLSTokenArray() = default;

  uint64_t holds_ = 1;  // 8 bytes, so that the bytes behind stay aligned
};

struct TXLSTokenArrayRelease {
  void operator()(TXLSTokenArray* tokens) const { tokens->Release(); }
};
using TXLSTokenArrayHold = std::unique_ptr<TXLSTokenArray, TXLSTokenArrayRelease>;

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
  // A formula keeping a copy of the length-prefixed token array at tokens
  // (one ReadTokenNodes decodes), with the copy right behind it in the room
  // of blocks. biff8 selects the layouts the tokens are in.
  static std::unique_ptr<TXLSCompiledFormula> NewOfTokens(const uint8_t* tokens, bool biff8,
                                                          TXLSSyntaxBlocks& blocks);
  // A formula of the cell at row, col of a shared formula whose array
  // (one ReadTokenNodes decodes) is tokens, holding it.
  static std::unique_ptr<TXLSCompiledFormula> NewOfSharedTokens(TXLSTokenArray& tokens, bool biff8,
                                                                int row, int col,
                                                                TXLSSyntaxBlocks& blocks);
  // As for TXLSRangeItem.
  static void* operator new(size_t bytes);
  static void* operator new(size_t, void* at) noexcept { return at; }
  void operator delete(TXLSCompiledFormula* formula, std::destroying_delete_t);
  // New's heap path, out of line so that the block path is inlined.
  [[gnu::noinline]] static std::unique_ptr<TXLSCompiledFormula> NewOnHeap(
      std::unique_ptr<TXLSSyntaxItem> tree);

  // Whether the formula keeps a token array (and is evaluated from it).
  bool HasTokens() const { return tokens_ != nullptr; }
  // The token array's nodes for the cell the formula lies at (room for
  // kMaxTokenNodes); false for a formula without tokens.
  bool TokenNodes(TXLSTokenNode* nodes, int& count) const;
  // The tree, read from the tokens first when it is not there yet; nullptr
  // when the formula has none.
  const TXLSSyntaxItem* Syntax() const;

  // The tree; a formula with tokens has it once Syntax was asked for it.
  mutable std::unique_ptr<TXLSSyntaxItem> Tree;
  TXLSVariant CachedValue = TXLSVariant::Null();
  // The recalculation stamp CachedValue was computed at; 0: nothing cached.
  uint32_t Stamp = 0;
  // Set while the calculator evaluates this formula (circular references).
  bool Evaluating = false;

 private:
  bool biff8_ = false;
  bool shared_ = false;  // tokens_ are a TXLSTokenArray's, the cell's held
  uint8_t col_ = 0;      // the cell of a shared formula's
  uint16_t row_ = 0;
  const uint8_t* tokens_ = nullptr;  // the length, then the tokens; or nullptr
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
