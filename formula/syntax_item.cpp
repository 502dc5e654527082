// Syntax tree nodes: their child lists, iterative destruction and the
// depth check.
#include "formula/syntax_item.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tarnwick {

// A node without children (every node once its children are taken) is
// destroyed here without a walk.
TXLSSyntaxItem::~TXLSSyntaxItem() {
  if (count_ > 0) FreeChildren();
  delete[] children_;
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

void TXLSSyntaxItem::MoveChildList(int32_t count) {
  auto* list = new TXLSSyntaxItem*[static_cast<size_t>(count)];
  if (count_ > 0) std::memcpy(list, children_, kChildBytes * count_);
  delete[] children_;
  children_ = list;
  capacity_ = count;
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
