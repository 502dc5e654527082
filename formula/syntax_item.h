// The syntax tree of a formula: one TXLSSyntaxItem per operator, constant,
// reference or function call, with the reference item a reference node
// carries. Token arrays, formula text and the calculator all work on these.
//
// Trees can be deep (a token array of 64 KiB may chain tens of thousands of
// operators), so destroying a tree walks it with an explicit work list
// instead of recursing, and every tree that is built is checked against
// kMaxTreeDepth so that the recursive walks (text form, token writing,
// copying, evaluation) stay within a bounded stack.
//
// The objects of a tree read from a token array (its nodes, reference
// items and child lists, and the compiled formula that will hold it) are
// placed in the room of TXLSSyntaxBlocks that the compiler's trees share,
// instead of taking a heap block each. Every object knows where its memory
// came from; deleting one (through its unique_ptr as usual) gives its part
// back, and a block is freed when the last object in it dies, so trees and
// subtrees may move and outlive one another freely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "base/compiler_hints.h"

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

// Room for the objects of syntax trees, taken from the front; a block lives
// while the blocks handing out its room or any object placed in it holds
// it.
class TXLSSyntaxBlock {
 public:
  // A block of bytes of room (a multiple of 8), held once by the caller.
  static TXLSSyntaxBlock* New(size_t bytes);
  TXLSSyntaxBlock(const TXLSSyntaxBlock&) = delete;
  TXLSSyntaxBlock& operator=(const TXLSSyntaxBlock&) = delete;

  // bytes (a multiple of 8) of the room left, held for the object placed
  // there; nullptr when too little is left.
  void* Take(size_t bytes) {
    if (bytes > Left()) return nullptr;
    void* at = next_;
    next_ += bytes;
    ++holds_;
    return at;
  }
  size_t Left() const { return static_cast<size_t>(end_ - next_); }
  // One more hold, for a second object placed in room taken once.
  void Hold() { ++holds_; }
  // Drops one hold; the last frees the block.
  void Release() {
    if (--holds_ == 0) ::operator delete(this);
  }

 private:
  explicit TXLSSyntaxBlock(size_t bytes);

  uint32_t holds_ = 1;
  char* next_;
  char* end_;
};

// The blocks a compiler reads trees into: objects take their room from the
// current block, and a new one is begun when it has too little left, so
// the trees read one after another share blocks instead of taking a heap
// block per object (a block dies with the last object in it, and at most an
// object's size of a block is left unused). One compiler's trees are used
// by one thread at a time.
class TXLSSyntaxBlocks {
 public:
  TXLSSyntaxBlocks() = default;
  TXLSSyntaxBlocks(const TXLSSyntaxBlocks&) = delete;
  TXLSSyntaxBlocks& operator=(const TXLSSyntaxBlocks&) = delete;
  ~TXLSSyntaxBlocks();

  // bytes (a multiple of 8) of room held for the object placed there, with
  // the block they lie in; nullptr for more than a block holds.
  void* Take(size_t bytes, TXLSSyntaxBlock*& block) {
    void* at = current_ ? current_->Take(bytes) : nullptr;
    if (!at) at = TakeFromNewBlock(bytes);
    block = current_;
    return at;
  }

  // The room of a block.
  static constexpr size_t kBlockBytes = 64 * 1024 - 64;

 private:
  // Take once the current block has too little left: from a new block, or
  // nullptr (the current block kept) for more than a block holds.
  void* TakeFromNewBlock(size_t bytes);

  TXLSSyntaxBlock* current_ = nullptr;  // held by this object
};

// Destroys object and gives its memory back where it came from: block, or
// the heap when nullptr. What the destroying deletes of the objects placed
// in blocks do.
template <typename T>
void DestroyInBlock(T* object, TXLSSyntaxBlock* block) {
  object->~T();
  if (block)
    block->Release();
  else
    ::operator delete(object);
}

// Where an object's memory came from: a block, or the heap when nullptr.
// Copying an object does not copy where it lives.
class TXLSBlockLink {
 public:
  TXLSBlockLink() = default;
  TXLSBlockLink(const TXLSBlockLink&) {}
  // Keeps its own Block, whatever it is assigned.
  TXLSBlockLink& operator=(const TXLSBlockLink&) {  // NOLINT(bugprone-unhandled-self-assignment)
    return *this;
  }

  TXLSSyntaxBlock* Block = nullptr;
};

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
  TXLSBlockLink Storage;

  bool Is3d() const { return RefKind == kRef3dCell || RefKind == kRef3dArea; }
  bool IsArea() const { return RefKind == kRefArea || RefKind == kRef3dArea; }

  // Heap items come from the global allocator, block items from
  // TXLSSyntaxItem::NewReference; delete gives either back where it came
  // from.
  static void* operator new(size_t bytes);
  static void* operator new(size_t, void* at) noexcept { return at; }
  void operator delete(TXLSRangeItem* item, std::destroying_delete_t);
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

  // A new node of kind with room for children, in the room of blocks (the
  // child list right behind the node) when they are given, else on the
  // heap.
  static std::unique_ptr<TXLSSyntaxItem> New(TXLSSyntaxBlocks* blocks, int32_t kind,
                                             int32_t children = 0) {
    const size_t list = kChildBytes * static_cast<size_t>(children);
    TXLSSyntaxBlock* block = nullptr;
    void* at = blocks ? blocks->Take(sizeof(TXLSSyntaxItem) + list, block) : nullptr;
    if (!at) return NewOnHeap(kind, children);
    std::unique_ptr<TXLSSyntaxItem> node(new (at) TXLSSyntaxItem(kind));
    node->storage_.Block = block;
    node->children_ =
        reinterpret_cast<TXLSSyntaxItem**>(static_cast<char*>(at) + sizeof(TXLSSyntaxItem));
    node->capacity_ = children;
    return node;
  }
  // A new reference node with an empty range item, in the room of blocks
  // when they are given (the item right behind the node, taken with it
  // and holding the block on its own), else both on the heap.
  static std::unique_ptr<TXLSSyntaxItem> NewReference(TXLSSyntaxBlocks* blocks) {
    constexpr size_t kBytes = sizeof(TXLSSyntaxItem) + sizeof(TXLSRangeItem);
    TXLSSyntaxBlock* block = nullptr;
    void* at = blocks ? blocks->Take(kBytes, block) : nullptr;
    if (!at) return NewReferenceOnHeap();
    block->Hold();
    std::unique_ptr<TXLSSyntaxItem> node(new (at) TXLSSyntaxItem(kNodeReference));
    node->storage_.Block = block;
    node->Reference.reset(new (static_cast<char*>(at) + sizeof(TXLSSyntaxItem)) TXLSRangeItem());
    node->Reference->Storage.Block = block;
    return node;
  }
  // As for TXLSRangeItem.
  static void* operator new(size_t bytes);
  static void* operator new(size_t, void* at) noexcept { return at; }
  void operator delete(TXLSSyntaxItem* node, std::destroying_delete_t);
  // The heap paths of New and NewReference, out of line so that the block
  // paths stay small enough to be inlined where nodes are made.
  TARNWICK_NOINLINE static std::unique_ptr<TXLSSyntaxItem> NewOnHeap(int32_t kind,
                                                                     int32_t children);
  TARNWICK_NOINLINE static std::unique_ptr<TXLSSyntaxItem> NewReferenceOnHeap();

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
  // Makes room for count children in all, from the node's block when it has
  // room left; a node that is given its children's number up front takes
  // no heap block for its child list.
  void ReserveChildren(int32_t count) {
    if (count > capacity_) MoveChildList(count);
  }

  // The block this node lives in, or nullptr.
  TXLSSyntaxBlock* Block() const { return storage_.Block; }

 private:
  void GrowChildren();
  // A new child list of capacity entries holding the children.
  void MoveChildList(int32_t capacity);
  void FreeChildList();
  // Destroys the children's subtrees, leaving the node without children.
  void FreeChildren();

  TXLSSyntaxItem** children_ = nullptr;  // owning; count_ used of capacity_
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  bool heap_children_ = false;  // children_ is a heap array
  TXLSBlockLink storage_;
};

// True when no path from root to a leaf has more than limit nodes. Walks
// the tree without recursion.
bool TreeDepthWithin(const TXLSSyntaxItem& root, int limit);

}  // namespace tarnwick
