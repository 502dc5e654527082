// The arena compiled formulas read from token arrays live in: each takes
// its room (the formula with its tokens and their nodes behind it) from the
// front of a 64 KiB block the compiler's formulas share, instead of a heap
// block each. A block is freed when the last formula in it dies, so
// formulas may outlive one another and the compiler freely.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

// Room taken from the front; a block lives while the blocks handing out
// its room or any object placed in it holds it.
class TXLSFormulaBlock {
 public:
  // A block of bytes of room (a multiple of 8), held once by the caller.
  static TXLSFormulaBlock* New(size_t bytes);
  TXLSFormulaBlock(const TXLSFormulaBlock&) = delete;
  TXLSFormulaBlock& operator=(const TXLSFormulaBlock&) = delete;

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
  // Drops one hold; the last frees the block.
  void Release() {
    if (--holds_ == 0) ::operator delete(this);
  }

 private:
  explicit TXLSFormulaBlock(size_t bytes);

  uint32_t holds_ = 1;
  char* next_;
  char* end_;
};

// The blocks a compiler places formulas in: objects take their room from
// the current block, and a new one is begun when it has too little left
// (at most an object's size of a block is left unused). One compiler's
// formulas are used by one thread at a time.
class TXLSFormulaBlocks {
 public:
  TXLSFormulaBlocks() = default;
  TXLSFormulaBlocks(const TXLSFormulaBlocks&) = delete;
  TXLSFormulaBlocks& operator=(const TXLSFormulaBlocks&) = delete;
  ~TXLSFormulaBlocks();

  // bytes (a multiple of 8) of room held for the object placed there, with
  // the block they lie in; nullptr for more than a block holds.
  void* Take(size_t bytes, TXLSFormulaBlock*& block) {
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

  TXLSFormulaBlock* current_ = nullptr;  // held by this object
};

}  // namespace tarnwick
