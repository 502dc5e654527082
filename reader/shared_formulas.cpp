// Shared formulas of one worksheet and the cells waiting for them.
#include "reader/shared_formulas.h"

#include <cstring>
#include <utility>

namespace tarnwick {

// SHRFMLA: the length-prefixed tokens from 8.
void TXLSSharedFormula::ReadShape(TXLSCalculator& calculator, int version) {
  ShapeRead = true;
  Tokens = calculator.ReadSharedTokens(*Body, 8, version);
  Decoded = Tokens != nullptr;
  if (Decoded) return;
  Shape = calculator.ReadSharedShape(*Body, 8, version);
  if (!Shape) return;
  Tokens.reset(TXLSTokenArray::NewOfShape(Body->Data() + 8, *Shape));
  if (Tokens) Shape.reset();
}

// Files copies of SHRFMLA bodies under their first cell and queues cells that ask too early. Wait
// queues a cell under the key with which Add later takes the whole queue out, and lookups that
// miss the last formula go through FindInMap. Clear must reset last_ because it points into the
// map being emptied.
void TXLSSharedFormulas::Clear() {
  formulas_.clear();
  waiting_.clear();
  last_ = nullptr;
}

TXLSSharedFormula* TXLSSharedFormulas::FindInMap(int firstRow, int firstCol) {
  // Key leaves 8 bits for the column: row 0, column 256 would give 256, the key of row 1, column
  // 0.
  if (firstCol > 0xFF) return nullptr;
  const uint32_t key = Key(firstRow, firstCol);
  const auto found = formulas_.find(key);
  if (found == formulas_.end()) return nullptr;
  last_ = &found->second;
  last_key_ = key;
  return last_;
}

// SHRFMLA: first row 0, last row 2, first column 4, last column 5 (a byte
// each), token length at 8, tokens from 10.
const TXLSSharedFormula* TXLSSharedFormulas::Add(const TXLSBlob& body,
                                                 std::vector<TXLSCellPosition>& waiting) {
  waiting.clear();
  if (!body.Has(0, 10) || !body.Has(10, body.ReadWord(8))) return nullptr;
  TXLSSharedFormula shared;
  shared.FirstRow = body.ReadWord(0);
  shared.LastRow = body.ReadWord(2);
  shared.FirstCol = body.ReadByte(4);
  shared.LastCol = body.ReadByte(5);
  shared.TokenBytes = body.ReadWord(8);
  shared.Body = std::make_unique<TXLSBlob>(body.DataLength());
  if (shared.Body->Capacity() < body.DataLength()) return nullptr;
  std::memcpy(shared.Body->Data(), body.Data(), body.DataLength());
  shared.Body->SetDataLength(body.DataLength());
  const uint32_t key = Key(shared.FirstRow, shared.FirstCol);
  if (const auto cells = waiting_.find(key); cells != waiting_.end()) {
    waiting = std::move(cells->second);
    waiting_.erase(cells);
  }
  // Assigning into an existing entry keeps its address, so last_ stays valid and sees the
  // replacement.
  TXLSSharedFormula& stored = formulas_[key];
  stored = std::move(shared);
  return &stored;
}

void TXLSSharedFormulas::Wait(int firstRow, int firstCol, int row, int col) {
  if (firstCol > 0xFF) return;
  waiting_[Key(firstRow, firstCol)].push_back({row, col});
}

}  // namespace tarnwick
