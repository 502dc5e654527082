// Syntax tree nodes: iterative destruction and the depth check.
#include "formula/syntax_item.h"

#include <utility>

namespace tarnwick {

// Children are moved to a work list before they die, so each node is
// destroyed with no children of its own and the stack stays flat however
// deep the tree is.
TXLSSyntaxItem::~TXLSSyntaxItem() {
  std::vector<std::unique_ptr<TXLSSyntaxItem>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<TXLSSyntaxItem> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

TXLSSyntaxItem& TXLSSyntaxItem::AddChild(std::unique_ptr<TXLSSyntaxItem> child) {
  child->Parent = this;
  children_.push_back(std::move(child));
  return *children_.back();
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
