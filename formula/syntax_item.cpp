// Syntax tree nodes: their storage, iterative destruction and the depth
// check.
#include "formula/syntax_item.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tarnwick {

static_assert(sizeof(TXLSSyntaxItem) % 8 == 0 && sizeof(TXLSRangeItem) % 8 == 0,
              "block room is handed out in multiples of 8 bytes");

TXLSSyntaxBlock::TXLSSyntaxBlock(size_t bytes)
    : next_(reinterpret_cast<char*>(this + 1)), end_(next_ + bytes) {}

TXLSSyntaxBlock* TXLSSyntaxBlock::New(size_t bytes) {
  static_assert(sizeof(TXLSSyntaxBlock) % 8 == 0, "the room after the header stays aligned");
  return new (::operator new(sizeof(TXLSSyntaxBlock) + bytes)) TXLSSyntaxBlock(bytes);
}

TXLSSyntaxBlocks::~TXLSSyntaxBlocks() {
  if (current_) current_->Release();
}

void* TXLSSyntaxBlocks::TakeFromNewBlock(size_t bytes) {
  if (bytes > kBlockBytes) return nullptr;
  if (current_) current_->Release();
  current_ = TXLSSyntaxBlock::New(kBlockBytes);
  return current_->Take(bytes);
}

void* TXLSRangeItem::operator new(size_t bytes) {
  return ::operator new(bytes);
}

void TXLSRangeItem::operator delete(TXLSRangeItem* item, std::destroying_delete_t) {
  DestroyInBlock(item, item->Storage.Block);
}

void* TXLSSyntaxItem::operator new(size_t bytes) {
  return ::operator new(bytes);
}

std::unique_ptr<TXLSSyntaxItem> TXLSSyntaxItem::NewOnHeap(int32_t kind, int32_t children) {
  auto node = std::make_unique<TXLSSyntaxItem>(kind);
  node->ReserveChildren(children);
  return node;
}

std::unique_ptr<TXLSSyntaxItem> TXLSSyntaxItem::NewReferenceOnHeap() {
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeReference);
  node->Reference = std::make_unique<TXLSRangeItem>();
  return node;
}

void TXLSSyntaxItem::operator delete(TXLSSyntaxItem* node, std::destroying_delete_t) {
  DestroyInBlock(node, node->storage_.Block);
}

// A node without children (every node once its children are taken) is
// destroyed here without a walk.
TXLSSyntaxItem::~TXLSSyntaxItem() {
  if (count_ > 0) FreeChildren();
  if (heap_children_) delete[] children_;
}

// Children without children of their own are deleted at once; the others
// wait in a list linked through their Parent fields, which mean nothing any
// more once destruction begins, and are deleted once their children are
// taken in turn, so the stack stays flat however deep the tree is and no
// work list is allocated.
void TXLSSyntaxItem::FreeChildren() {
  TXLSSyntaxItem* pending = nullptr;
  auto takeChildren = [&pending](TXLSSyntaxItem& node) {
    for (int32_t i = 0; i < node.count_; ++i) {
      TXLSSyntaxItem* child = node.children_[i];
      if (child->count_ == 0) {
        delete child;
      } else {
        child->Parent = pending;
        pending = child;
      }
    }
    node.count_ = 0;
  };
  takeChildren(*this);
  while (pending) {
    TXLSSyntaxItem* node = pending;
    pending = node->Parent;
    takeChildren(*node);
    delete node;
  }
}

void TXLSSyntaxItem::FreeChildList() {
  if (heap_children_) delete[] children_;
  children_ = nullptr;
  capacity_ = 0;
  heap_children_ = false;
}

void TXLSSyntaxItem::MoveChildList(int32_t count) {
  const size_t bytes = kChildBytes * static_cast<size_t>(count);
  void* at = storage_.Block ? storage_.Block->Take(bytes) : nullptr;
  TXLSSyntaxItem** list = nullptr;
  if (at) {
    // The room stays held by the node (its own hold covers it): one hold is
    // given back here.
    storage_.Block->Release();
    list = static_cast<TXLSSyntaxItem**>(at);
  } else {
    list = new TXLSSyntaxItem*[static_cast<size_t>(count)];
  }
  if (count_ > 0) std::memcpy(list, children_, kChildBytes * count_);
  const int32_t used = count_;
  FreeChildList();
  children_ = list;
  count_ = used;
  capacity_ = count;
  heap_children_ = at == nullptr;
}

void TXLSSyntaxItem::GrowChildren() {
  ReserveChildren(std::max(4, 2 * capacity_));
}

bool TreeDepthWithin(const TXLSSyntaxItem& root, int limit) {
  std::vector<std::pair<const TXLSSyntaxItem*, int>> pending{{&root, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > limit) return false;
    for (int32_t i = 0; i < node->Count(); ++i) pending.emplace_back(&node->Child(i), depth + 1);
  }
  return true;
}

}  // namespace tarnwick
