// The node stack a token array is read with: operands are pushed, operators
// and function tokens take theirs off the top. Nodes still on it die with
// it. The first entries live inside the stack, so reading a formula of
// usual size allocates nothing for it.
#pragma once

#include <memory>
#include <vector>

#include "formula/syntax_item.h"

namespace tarnwick {

class TXLSSyntaxStack {
 public:
  TXLSSyntaxStack() = default;
  TXLSSyntaxStack(const TXLSSyntaxStack&) = delete;
  TXLSSyntaxStack& operator=(const TXLSSyntaxStack&) = delete;
  ~TXLSSyntaxStack() {
    for (size_t i = 0; i < count_; ++i) delete At(i);
  }

  void Push(std::unique_ptr<TXLSSyntaxItem> node) {
    if (count_ < kNear)
      near_[count_++] = node.release();
    else
      PushFar(node.release());
  }
  // The top node, or nullptr when the stack is empty.
  std::unique_ptr<TXLSSyntaxItem> Pop() {
    if (count_ == 0) return nullptr;
    std::unique_ptr<TXLSSyntaxItem> node(At(--count_));
    if (count_ >= kNear) far_.pop_back();
    return node;
  }
  // Moves the top count nodes (count <= Count()) to parent as its last
  // children, the deepest first.
  void MoveTopTo(TXLSSyntaxItem& parent, size_t count) {
    parent.ReserveChildren(parent.Count() + static_cast<int32_t>(count));
    for (size_t i = count_ - count; i < count_; ++i)
      parent.AddChild(std::unique_ptr<TXLSSyntaxItem>(At(i)));
    count_ -= count;
    if (!far_.empty()) far_.resize(count_ > kNear ? count_ - kNear : 0);
  }
  // Takes out the node at index (0: the deepest; index < Count()), the
  // nodes above it moving down one place.
  std::unique_ptr<TXLSSyntaxItem> Take(size_t index) {
    std::unique_ptr<TXLSSyntaxItem> node(At(index));
    for (size_t i = index + 1; i < count_; ++i) At(i - 1) = At(i);
    --count_;
    if (count_ >= kNear) far_.pop_back();
    return node;
  }
  size_t Count() const { return count_; }
  // The node at index (0: the deepest; index < Count()).
  const TXLSSyntaxItem& Entry(size_t index) const {
    return *(index < kNear ? near_[index] : far_[index - kNear]);
  }

 private:
  static constexpr size_t kNear = 16;

  void PushFar(TXLSSyntaxItem* node) {
    far_.push_back(node);
    ++count_;
  }

  TXLSSyntaxItem*& At(size_t index) { return index < kNear ? near_[index] : far_[index - kNear]; }

  // Owning: entries below count_ (the first kNear in near_, the others in
  // far_).
  TXLSSyntaxItem* near_[kNear];
  std::vector<TXLSSyntaxItem*> far_;
  size_t count_ = 0;
};

}  // namespace tarnwick
