// The syntax tree of a formula: one TXLSSyntaxItem per operator, constant,
// reference or function call, with the reference item a reference node
// carries. Token arrays, formula text and the calculator all work on these.
//
// Trees can be deep (a token array of 64 KiB may chain tens of thousands of
// operators), so destroying a tree walks it with an explicit work list
// instead of recursing, and every tree that is built is checked against
// kMaxTreeDepth so that the recursive walks (text form, token writing,
// copying, evaluation) stay within a bounded stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick {

// Node kinds.
inline constexpr int32_t kNodeReference = 1;
inline constexpr int32_t kNodeNumber = 2;
inline constexpr int32_t kNodeString = 3;
inline constexpr int32_t kNodeParentheses = 5;
// The root of an array formula, its one child the formula: its text is
// "{=...}", and the calculator does not evaluate it (the saved result of
// the cell stands in).
inline constexpr int32_t kNodeArray = 6;
inline constexpr int32_t kNodeNegate = 1000;
inline constexpr int32_t kNodePlus = 1001;
inline constexpr int32_t kNodeMultiply = 1002;
inline constexpr int32_t kNodeDivide = 1003;
inline constexpr int32_t kNodeAdd = 1004;
inline constexpr int32_t kNodeSubtract = 1005;
inline constexpr int32_t kNodeConcat = 1006;
inline constexpr int32_t kNodeEqual = 1007;
inline constexpr int32_t kNodeNotEqual = 1008;
inline constexpr int32_t kNodeGreater = 1009;
inline constexpr int32_t kNodeLess = 1010;
inline constexpr int32_t kNodeGreaterEqual = 1011;
inline constexpr int32_t kNodeLessEqual = 1012;
inline constexpr int32_t kNodePower = 1013;
inline constexpr int32_t kNodePercent = 1014;
inline constexpr int32_t kNodeFunction = 2000;

// Reference kinds of TXLSRangeItem.
inline constexpr int32_t kRefCell = 1;
inline constexpr int32_t kRef3dCell = 2;
inline constexpr int32_t kRefArea = 3;
inline constexpr int32_t kRef3dArea = 4;

// The deepest tree any reader or compiler hands out (the root has depth 1).
// Deeper token arrays are unreadable and deeper text does not compile.
inline constexpr int kMaxTreeDepth = 1000;

// The cells a reference node covers; coordinates are 0-based.
struct TXLSRangeItem {
  int32_t FirstRow = 0;
  bool FirstRowAbsolute = false;
  int32_t LastRow = 0;
  bool LastRowAbsolute = false;
  int32_t FirstCol = 0;
  bool FirstColAbsolute = false;
  int32_t LastCol = 0;
  bool LastColAbsolute = false;
  int32_t RefKind = 0;
  // Entry number in the external sheet table, for kRef3dCell and kRef3dArea.
  int32_t ExternIndex = 0;

  bool Is3d() const { return RefKind == kRef3dCell || RefKind == kRef3dArea; }
  bool IsArea() const { return RefKind == kRefArea || RefKind == kRef3dArea; }
};

class TXLSSyntaxItem {
 public:
  // The room of one entry of a child list.
  static constexpr size_t kChildBytes =
      sizeof(TXLSSyntaxItem*);  // NOLINT(bugprone-sizeof-expression)

  TXLSSyntaxItem() = default;
  explicit TXLSSyntaxItem(int32_t kind) : Kind(kind) {}
  TXLSSyntaxItem(const TXLSSyntaxItem&) = delete;
  TXLSSyntaxItem& operator=(const TXLSSyntaxItem&) = delete;
  // Frees the whole subtree without recursion.
  ~TXLSSyntaxItem();

  // A new node of kind with room for children.
  static std::unique_ptr<TXLSSyntaxItem> New(int32_t kind, int32_t children = 0) {
    auto node = std::make_unique<TXLSSyntaxItem>(kind);
    node->ReserveChildren(children);
    return node;
  }
  // A new reference node with an empty range item.
  static std::unique_ptr<TXLSSyntaxItem> NewReference() {
    auto node = std::make_unique<TXLSSyntaxItem>(kNodeReference);
    node->Reference = std::make_unique<TXLSRangeItem>();
    return node;
  }

  int32_t Kind = 0;
  // A string constant's text, a called function's name, else the token text
  // or empty.
  std::string Text;
  double Number = 0;
  // Function id for calls; the token id byte for references read from a
  // token array (0 for references compiled from text).
  int32_t Code = 0;
  // Present in reference nodes only.
  std::unique_ptr<TXLSRangeItem> Reference;
  // The node this one is a child of; nullptr for the root.
  TXLSSyntaxItem* Parent = nullptr;

  int32_t Count() const { return count_; }
  TXLSSyntaxItem& Child(int32_t index) { return *children_[index]; }
  const TXLSSyntaxItem& Child(int32_t index) const { return *children_[index]; }
  // Appends child as the last argument and makes this node its parent.
  TXLSSyntaxItem& AddChild(std::unique_ptr<TXLSSyntaxItem> child) {
    if (count_ == capacity_) GrowChildren();
    child->Parent = this;
    children_[count_] = child.release();
    return *children_[count_++];
  }
  // Makes room for count children in all, so that adding them moves no
  // child list.
  void ReserveChildren(int32_t count) {
    if (count > capacity_) MoveChildList(count);
  }

 private:
  void GrowChildren();
  // A new child list of capacity entries holding the children.
  void MoveChildList(int32_t capacity);
  // Destroys the children's subtrees, leaving the node without children.
  void FreeChildren();

  TXLSSyntaxItem** children_ = nullptr;  // owning; count_ used of capacity_
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

// True when no path from root to a leaf has more than limit nodes. Walks
// the tree without recursion.
bool TreeDepthWithin(const TXLSSyntaxItem& root, int limit);

}  // namespace tarnwick
