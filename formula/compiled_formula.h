// A formula as a cell holds it: the syntax tree or the token array it is
// read from, and the cache the calculator keeps in it (the last result and
// the recalculation stamp it belongs to).
//
// A formula read from a token array the calculator evaluates from its
// tokens (formula/token_nodes.h) keeps only the tokens with the nodes they
// decode to: a copy of its own, or for a cell of a shared formula a hold on
// the group's array and the cell it lies at. Its tree is read from the
// tokens the first time something needs it (text form, token writing,
// copying).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "base/variant.h"
#include "formula/formula_blocks.h"
#include "formula/syntax_item.h"
#include "formula/token_nodes.h"

namespace tarnwick {

// The nodes a formula is evaluated from, with the token array (16-bit
// length, then the tokens) they were decoded from, or for the nodes of a
// syntax tree the data their strings and wide references point into. The
// cells of a shared formula hold one on the heap, whose nodes are those of
// the cell 0,0 (each cell places their references at itself); it dies with
// its last holder. One thread at a time uses the holds. A formula of its
// own keeps one in its own room, never held or released, or (for a tree)
// one on the heap that it holds.
class TXLSTokenArray {
 public:
  // A copy of the length-prefixed array at tokens and of its count nodes
  // (what ReadTokenNodes gave for it), held once.
  static TXLSTokenArray* New(const uint8_t* tokens, const TXLSTokenNode* nodes, int count);
  // The same built at at, which has Room(tokens, count) bytes (8-aligned).
  static TXLSTokenArray* Place(void* at, const uint8_t* tokens, const TXLSTokenNode* nodes,
                               int count);
  static size_t Room(const uint8_t* tokens, int count);
  // A copy of count nodes (1 to 65535) without tokens and of the bytes of
  // data they point into, held once.
  static TXLSTokenArray* NewOfNodes(const TXLSTokenNode* nodes, int count, const uint8_t* data,
                                    size_t bytes);
  // The array a shared formula's cells hold for the group when its tokens
  // do not decode to nodes straight: a copy of the group's length-prefixed
  // tokens with the nodes of shape (its tree for the cell 0,0, holding no
  // 3-D reference), compiled once, whose relative coordinates move with the
  // cell they are placed at, held once; nullptr when the shape does not
  // compile or a coordinate that moves does not fit a node's own fields.
  static TXLSTokenArray* NewOfShape(const uint8_t* tokens, const TXLSSyntaxItem& shape);
  TXLSTokenArray(const TXLSTokenArray&) = delete;
  TXLSTokenArray& operator=(const TXLSTokenArray&) = delete;

  void Hold() { ++holds_; }
  void Release() {
    if (--holds_ == 0) ::operator delete(this);
  }
  // The nodes.
  const TXLSTokenNode* Nodes() const { return reinterpret_cast<const TXLSTokenNode*>(this + 1); }
  int Count() const { return static_cast<int>(count_); }
  // Whether Bytes holds the tokens.
  bool HasTokens() const { return has_tokens_; }
  // Whether the nodes were compiled from a tree rather than decoded from
  // the tokens (NewOfShape): such nodes may hold what the calculator cannot
  // evaluate.
  bool FromShape() const { return from_shape_; }
  // Whether there are at most kMaxTokenNodes nodes, all arithmetic over
  // numbers and references of the sheet (no fold, no 3-D reference), under
  // an operator at the root: such an array evaluates to a number in one
  // pass over its nodes.
  bool Numeric() const { return numeric_; }
  // Whether the nodes are a numeric fold (COUNT, SUM, AVERAGE, MIN, MAX)
  // of one reference of the sheet (the first node), in parentheses or not,
  // at the root: such an array folds the reference's cells with nothing
  // else to evaluate.
  bool ReferenceFold() const { return fold_ != kNoFold; }
  // Whether the array is a ReferenceFold one over one row wherever it is
  // placed: the reference's rows are the same and move together.
  bool RowFold() const { return fold_ == kRowFold; }
  // The length, then the tokens; for nodes without tokens, their data.
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(Nodes() + count_); }

 private:
  TXLSTokenArray(const TXLSTokenNode* nodes, int count, bool hasTokens, bool fromShape = false);

  enum TFold : uint8_t { kNoFold, kFold, kRowFold };

  // 8 bytes together, so that the nodes behind stay aligned.
  uint32_t holds_ = 1;
  uint16_t count_;
  bool numeric_ : 1;
  bool has_tokens_ : 1;
  bool from_shape_ : 1;
  TFold fold_;
};

// A formula's last result: a number inline, or Null, or (rarely) any other
// value in a variant of its own on the heap. Null is the number NaN, which
// no result ever is (results are finite; a NaN double would go to the heap
// like any other value).
class TXLSCachedValue {
 public:
  TXLSCachedValue() = default;
  TXLSCachedValue(const TXLSCachedValue&) = delete;
  TXLSCachedValue& operator=(const TXLSCachedValue&) = delete;
  ~TXLSCachedValue() { delete other_; }

  TXLSCachedValue& operator=(const TXLSVariant& value) {
    if (value.Type() == VarType::Double && !std::isnan(value.AsDouble()))
      SetNumber(value.AsDouble());
    else if (value.IsNull())
      SetNumber(kNull);
    else
      SetOther(value);
    return *this;
  }
  // operator= of a Double variant holding x, which is not NaN.
  void SetNumber(double x) {
    if (other_) ClearOther();
    number_ = x;
  }
  bool IsNull() const { return !other_ && std::isnan(number_); }
  TXLSVariant Value() const {
    if (other_) return *other_;
    return std::isnan(number_) ? TXLSVariant::Null() : TXLSVariant::Double(number_);
  }

 private:
  static constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

  // Out of line: the rare kinds of result.
  void SetOther(const TXLSVariant& value);
  void ClearOther();

  TXLSVariant* other_ = nullptr;  // the value when it is not a number or Null
  double number_ = kNull;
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
  // Lets go of a shared formula's token array or of its tree's nodes.
  ~TXLSCompiledFormula() {
    if (shared_ || tree_nodes_) tokens_->Release();
    delete saved_;
  }

  // A formula holding tree.
  static std::unique_ptr<TXLSCompiledFormula> New(std::unique_ptr<TXLSSyntaxItem> tree) {
    return std::make_unique<TXLSCompiledFormula>(std::move(tree));
  }
  // A formula keeping a copy of the length-prefixed token array at tokens
  // with the count nodes ReadTokenNodes decoded it to (no shared cell),
  // both right behind it in the room of blocks. biff8 selects the layouts
  // the tokens are in.
  static std::unique_ptr<TXLSCompiledFormula> NewOfTokens(const uint8_t* tokens, bool biff8,
                                                          const TXLSTokenNode* nodes, int count,
                                                          TXLSFormulaBlocks& blocks);
  // A formula of the cell at row, col of a shared formula whose array is
  // tokens, holding it.
  static std::unique_ptr<TXLSCompiledFormula> NewOfSharedTokens(TXLSTokenArray& tokens, bool biff8,
                                                                int row, int col,
                                                                TXLSFormulaBlocks& blocks) {
    std::unique_ptr<TXLSCompiledFormula> formula = NewInRoom(sizeof(TXLSCompiledFormula), blocks);
    tokens.Hold();
    formula->biff8_ = biff8;
    formula->shared_ = true;
    formula->row_ = static_cast<uint16_t>(row);
    formula->col_ = static_cast<uint8_t>(col);
    formula->tokens_ = &tokens;
    return formula;
  }
  // A formula of the cell at row, col whose BIFF8 tokens are those of
  // tokens with the relative rows and columns of their references moved by
  // the cell (MoveRelativeFields), holding tokens: the cells whose formula
  // is the same, moved, hold one array whose nodes are placed at each cell.
  static std::unique_ptr<TXLSCompiledFormula> NewOfCellTokens(TXLSTokenArray& tokens, int row,
                                                              int col, TXLSFormulaBlocks& blocks) {
    std::unique_ptr<TXLSCompiledFormula> formula =
        NewOfSharedTokens(tokens, true, row, col, blocks);
    formula->cell_relative_ = true;
    return formula;
  }
  // Frees a formula of any factory, giving its memory back to its block or the heap.
  void operator delete(TXLSCompiledFormula* formula, std::destroying_delete_t) {
    TXLSFormulaBlock* block = formula->block_;
    formula->~TXLSCompiledFormula();
    if (block)
      block->Release();
    else
      ::operator delete(formula);
  }

  // Whether the formula keeps a token array (its tree is read from it).
  bool HasTokens() const { return tokens_ != nullptr && !tree_nodes_; }
  // The token array with its nodes, or nullptr for a formula without
  // tokens. The nodes' references are placed at the cell PlacedRow,
  // PlacedCol (see PlacedArea; 0, 0 for a formula of its own, whose nodes
  // never move).
  const TXLSTokenArray* TokenArray() const { return HasTokens() ? tokens_ : nullptr; }
  // The nodes the formula is evaluated from: its token array's, or those of
  // its tree (compiled at the first call; the tree does not change after
  // that). nullptr when it has neither or the tree has more nodes or
  // arguments than the nodes hold.
  const TXLSTokenArray* Nodes() {
    if (!tokens_ && Tree) CompileTree();
    return tokens_;
  }
  int PlacedRow() const { return row_; }
  int PlacedCol() const { return col_; }
  // The tree, read from the tokens first when it is not there yet; nullptr
  // when the formula has none. A cell of a shared formula whose nodes come
  // from the group's shape keeps no tree: its tree is read into scratch,
  // which holds it while the caller uses it, so that reading every cell's
  // formula costs one tree at a time.
  const TXLSSyntaxItem* Syntax(std::unique_ptr<TXLSSyntaxItem>& scratch) const;

  // The result the file stored with the formula, which stands in for it
  // when the calculator cannot evaluate it; nullptr when the file holds
  // none (or an error).
  const TXLSVariant* SavedResult() const { return saved_; }
  // formula as a reader stores it beside the result the file saved
  // (Null for none): a formula of tokens is always evaluated and keeps
  // none (a reader gives one of a shape's nodes its saved result itself);
  // any other keeps it, and a formula that did not compile
  // (nullptr) becomes an empty one holding it. nullptr stays nullptr when
  // there is no saved result.
  static std::unique_ptr<TXLSCompiledFormula> WithSavedResult(
      std::unique_ptr<TXLSCompiledFormula> formula, const TXLSVariant& saved);
  // Keeps value as the saved result (a number, a boolean or a text).
  void SetSavedResult(const TXLSVariant& value) {
    if (saved_)
      *saved_ = value;
    else
      saved_ = new TXLSVariant(value);
  }

  // The tree; a formula with tokens has it once Syntax was asked for it
  // (but for a cell of a shape's nodes).
  mutable std::unique_ptr<TXLSSyntaxItem> Tree;
  TXLSCachedValue CachedValue;
  // The recalculation stamp CachedValue was computed at; 0: nothing cached.
  uint32_t Stamp = 0;
  // Set while the calculator evaluates this formula (circular references).
  bool Evaluating : 1 = false;

 private:
  // An empty formula in bytes of room (at least its own size) from blocks,
  // or from the heap when they have none that large.
  static std::unique_ptr<TXLSCompiledFormula> NewInRoom(size_t bytes, TXLSFormulaBlocks& blocks) {
    TXLSFormulaBlock* block = nullptr;
    void* at = blocks.Take(bytes, block);
    if (!at) {
      at = ::operator new(bytes);
      block = nullptr;
    }
    // Default-initialised: the members' own initialisers set every field,
    // with no zeroing of the whole object before them.
    std::unique_ptr<TXLSCompiledFormula> formula(new (at) TXLSCompiledFormula);
    formula->block_ = block;
    return formula;
  }

  // Nodes's compiling of the tree.
  void CompileTree();

  // The fields share the 8 bytes of the stamp's word.
  bool biff8_ : 1 = false;
  bool tree_nodes_ : 1 = false;  // tokens_ holds the tree's nodes
  bool shared_ : 1 = false;      // tokens_ is a shared formula's, held by the cell
  // tokens_ holds the cell's tokens moved to 0, 0 (NewOfCellTokens).
  bool cell_relative_ : 1 = false;
  uint8_t col_ = 0;  // the cell of a shared formula's
  uint16_t row_ = 0;
  // The array right behind the formula, or the shared formula's; or
  // nullptr.
  TXLSTokenArray* tokens_ = nullptr;
  TXLSVariant* saved_ = nullptr;
  TXLSFormulaBlock* block_ = nullptr;  // the room it lies in; nullptr: the heap
};

// A new formula with a deep copy of formula's tree in which every relative
// row moves by rowOffset and every relative column by colOffset (absolute
// ones stay). A cell takes its last row and column from its first ones; an
// area whose last row (column) falls before its first gets the two swapped
// with their flags. Coordinates are not clamped. The cache starts empty.
std::unique_ptr<TXLSCompiledFormula> CopyWithOffset(const TXLSCompiledFormula& formula,
                                                    int32_t rowOffset, int32_t colOffset);

}  // namespace tarnwick
