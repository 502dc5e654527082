// The blocks of room compiled formulas are placed in.
#include "formula/formula_blocks.h"

#include <new>

namespace tarnwick {

// Places a block's header and its room in one heap allocation, with the room starting right behind
// the header, and moves on to a fresh block when the current one runs short.
TXLSFormulaBlock::TXLSFormulaBlock(size_t bytes)
    : next_(reinterpret_cast<char*>(this + 1)), end_(next_ + bytes) {}

TXLSFormulaBlock* TXLSFormulaBlock::New(size_t bytes) {
  static_assert(sizeof(TXLSFormulaBlock) % 8 == 0, "the room after the header stays aligned");
  return new (::operator new(sizeof(TXLSFormulaBlock) + bytes)) TXLSFormulaBlock(bytes);
}

TXLSFormulaBlocks::~TXLSFormulaBlocks() {
  if (current_) current_->Release();
}

void* TXLSFormulaBlocks::TakeFromNewBlock(size_t bytes) {
  if (bytes > kBlockBytes) return nullptr;
  // Formulas still lying in the old block keep it alive.
  if (current_) current_->Release();
  current_ = TXLSFormulaBlock::New(kBlockBytes);
  return current_->Take(bytes);
}

}  // namespace tarnwick
