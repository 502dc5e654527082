// The node stack a token array is read with: operands are pushed, operators
// and function tokens pop theirs. Nodes still on it die with it.
#pragma once

#include <memory>
#include <vector>

#include "formula/syntax_item.h"

namespace tarnwick {

class TXLSSyntaxStack {
 public:
  void Push(std::unique_ptr<TXLSSyntaxItem> node) { items_.push_back(std::move(node)); }
  // The top node, or nullptr when the stack is empty.
  std::unique_ptr<TXLSSyntaxItem> Pop() {
    if (items_.empty()) return nullptr;
    std::unique_ptr<TXLSSyntaxItem> node = std::move(items_.back());
    items_.pop_back();
    return node;
  }
  size_t Count() const { return items_.size(); }

 private:
  std::vector<std::unique_ptr<TXLSSyntaxItem>> items_;
};

}  // namespace tarnwick
