// The shared formulas of the worksheet being read. A group of cells with the
// same formula, shifted, is written once as a SHRFMLA record after the
// FORMULA record of the group's first cell; the FORMULA records of the
// group hold only a reference (ptgExp) to that first cell. The reader keeps
// each SHRFMLA body under its first cell, and remembers the cells that ask
// for one before it has arrived so that they get their formula when it does.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/blob.h"
#include "base/little_endian.h"
#include "formula/calculator.h"
#include "formula/compiled_formula.h"
#include "formula/syntax_item.h"
#include "reader/record_ids.h"

namespace tarnwick {

// Where a FORMULA record's token array is the single ptgExp token, sets row
// and col to the first cell it names and returns true. FORMULA: token
// length at 20, tokens from 22; ptgExp holds the row and the column (16
// bits each) of the first cell. Inline: every formula cell read asks.
inline bool ReadExpReference(const TXLSBlob& formula, int& row, int& col) {
  constexpr uint8_t kPtgExp = 0x01;
  if (!formula.Has(20, 7)) return false;
  const uint8_t* at = formula.Data() + 20;
  if (at[0] != 5 || at[1] != 0 || at[2] != kPtgExp) return false;
  row = LoadWord(at + 3);
  col = LoadWord(at + 5);
  return true;
}

struct TXLSSharedFormula {
  int FirstRow = 0;
  int LastRow = 0;
  int FirstCol = 0;
  int LastCol = 0;
  std::unique_ptr<TXLSBlob> Body;  // a copy of the SHRFMLA body
  uint32_t TokenBytes = 0;         // its token array's length
  // What the cells' formulas are made from, read for the first cell that
  // uses the formula (ReadShape): the token array with its nodes that every
  // cell holds, else the tree each cell's own is placed from; both nullptr
  // when each cell reads Body.
  TXLSTokenArrayHold Tokens;
  std::unique_ptr<TXLSSyntaxItem> Shape;
  bool ShapeRead = false;
  bool Decoded = false;  // Tokens holds the array decoded to nodes straight

  // Reads Tokens or Shape once (ShapeRead): the array decoded to nodes
  // straight when the calculator decodes it, else with the nodes of the
  // tree read for the cell 0,0 compiled once; the tree itself when those
  // do not compile, or nothing when the array holds a 3-D reference.
  void ReadShape(TXLSCalculator& calculator, int version);

  bool Contains(int row, int col) const {
    return row >= FirstRow && row <= LastRow && col >= FirstCol && col <= LastCol;
  }
};

struct TXLSCellPosition {
  int Row = 0;
  int Col = 0;
};

class TXLSSharedFormulas {
 public:
  // Forgets every formula and waiting cell (a new worksheet begins).
  void Clear();

  // The shared formula whose range starts at the cell, or nullptr. The one
  // found last is kept at hand: the cells of a group come one after another.
  TXLSSharedFormula* Find(int firstRow, int firstCol) {
    if (last_ && static_cast<uint32_t>(firstCol) <= 0xFF && last_key_ == Key(firstRow, firstCol))
      return last_;
    return FindInMap(firstRow, firstCol);
  }
  // Keeps a SHRFMLA body (refused with nullptr when its token array does
  // not lie wholly inside it) and hands the cells that were waiting
  // for it to waiting, in the order they asked. A later SHRFMLA for the
  // same first cell replaces the earlier one.
  const TXLSSharedFormula* Add(const TXLSBlob& body, std::vector<TXLSCellPosition>& waiting);
  // The cell at row, col uses the shared formula starting at the first
  // cell, which has not arrived yet.
  void Wait(int firstRow, int firstCol, int row, int col);

  // Whether one more cell may get formula, and if so counts its token
  // bytes; not asked for a cell that holds the group's array decoded to
  // nodes straight (at most kMaxTokenNodes of them), which costs nothing
  // more. A damaged file could name one long token array from tens of
  // thousands of small FORMULA records. A cell that holds the group's
  // nodes compiled from its tree (Tokens) takes no memory of its own, but
  // its evaluation walks every node: its token bytes count against
  // kEvaluatedBase plus kEvaluatedPerByte times the bytes of the stream
  // read so far (streamRead), so that evaluating every cell stays within
  // a small multiple of the file. A cell that compiles a tree of its own
  // (a formula with a 3-D reference) costs up to about 60 bytes of tree
  // per token byte: its token bytes count against kCompiledBase plus
  // kCompiledPerByte times streamRead, so that the trees stay within about
  // 64 MB plus 64 bytes per byte of the stream. Sound files stay far
  // below: their cells' records are about as long as the formulas they
  // share. Not reset by Clear. A refused cell is counted (Refused).
  bool Charge(const TXLSSharedFormula& formula, uint64_t streamRead) {
    if (formula.Tokens == nullptr) return ChargeTree(formula.TokenBytes, streamRead);
    return ChargeWithin(evaluated_, formula.TokenBytes,
                        kEvaluatedBase + kEvaluatedPerByte * streamRead);
  }
  // The same for any other cell that gets a tree of its own copied from
  // tokenBytes of tokens (a cell of an array formula's range).
  bool ChargeTree(uint64_t tokenBytes, uint64_t streamRead) {
    return ChargeWithin(compiled_, tokenBytes, kCompiledBase + kCompiledPerByte * streamRead);
  }
  // How many cells Charge and ChargeTree refused over the whole read.
  uint64_t Refused() const { return refused_; }

  static constexpr uint64_t kEvaluatedBase = 16u << 20;
  static constexpr uint64_t kEvaluatedPerByte = 16;
  static constexpr uint64_t kCompiledBase = 1u << 20;
  static constexpr uint64_t kCompiledPerByte = 1;

 private:
  static uint32_t Key(int row, int col) { return (static_cast<uint32_t>(row) << 8) | col; }
  TXLSSharedFormula* FindInMap(int firstRow, int firstCol);
  bool ChargeWithin(uint64_t& charged, uint64_t tokenBytes, uint64_t bound) {
    if (charged + tokenBytes > bound) {
      ++refused_;
      return false;
    }
    charged += tokenBytes;
    return true;
  }

  std::unordered_map<uint32_t, TXLSSharedFormula> formulas_;
  std::unordered_map<uint32_t, std::vector<TXLSCellPosition>> waiting_;
  // Token bytes so far of cells holding a group's compiled nodes, and of
  // cells that compiled their own tree.
  uint64_t evaluated_ = 0;
  uint64_t compiled_ = 0;
  uint64_t refused_ = 0;
  // The formula Find gave last (entries keep their place in the map), and
  // its key.
  TXLSSharedFormula* last_ = nullptr;
  uint32_t last_key_ = 0;
};

}  // namespace tarnwick
