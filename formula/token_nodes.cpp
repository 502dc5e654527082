// Decoding the token arrays the calculator evaluates from their tokens.
#include "formula/token_nodes.h"

#include "base/compiler_hints.h"
#include "base/little_endian.h"

namespace tarnwick {

namespace {

// Indexed by token id less 0x03, so the order must stay that of the ids 0x03 to 0x07.
constexpr int32_t kBinaryKinds[] = {kNodeAdd, kNodeSubtract, kNodeMultiply, kNodeDivide,
                                    kNodePower};
// These two bits sit at the top of a 16-bit field: the column field in BIFF8, the row field in the
// older layout, whose columns are single bytes without room for flags.
constexpr uint16_t kRowRelative = 0x8000;
constexpr uint16_t kColRelative = 0x4000;

// The fold ids decoded: COUNT, SUM, AVERAGE, MIN, MAX.
bool IsNumericFold(uint32_t id) {
  return id == 0 || (id >= 4 && id <= 7);
}

// Reads a token array into nodes in one pass; every formula cell read from
// a file passes here.
class TNodeReader {
 public:
  // nodes needs room for kMaxTokenNodes entries. fields may be null when the caller does not want
  // the places of the references.
  TNodeReader(const uint8_t* tokens, uint32_t length, bool biff8, const TXLSSharedBase* shared,
              TXLSTokenNode* nodes, TXLSTokenFields* fields)
      : tokens_(tokens),
        length_(length),
        biff8_(biff8),
        shared_(shared),
        nodes_(nodes),
        fields_(fields) {
    if (fields_) {
      fields_->Count = 0;
      fields_->NForms = false;
    }
  }

  // The tokens are in postfix order, so each node is written after its operands and the root comes
  // last. count is set only on success; after a failure nodes and fields may be partly filled.
  bool Read(int& count) {
    while (pos_ < length_) {
      const uint8_t id = tokens_[pos_++];
      if (!Token(id)) return false;
    }
    // One value must remain. An empty array leaves 0, and two operands without an operator leave
    // 2.
    if (depth_ != 1) return false;
    // A lone reference of the reference class reads as SUM of it.
    if (count_ == 1 && nodes_[0].Kind == kNodeReference && ref_id_ < 0x40) {
      // Ids below 0x40 are the reference class: 0x24 alone is wrapped, 0x44 is not. A reference in
      // parentheses makes two nodes and is left as it is.
      TXLSTokenNode* sum = Push(kNodeFunction, 1);
      if (!sum) return false;
      sum->Function = 4;
    }
    count = count_;
    return true;
  }

 private:
  bool Take(uint32_t bytes) {
    // Comparing with the bytes left, rather than adding to pos_, cannot overflow. at_ then points
    // to the operand bytes until the next Take.
    if (bytes > length_ - pos_) return false;
    at_ = tokens_ + pos_;
    pos_ += bytes;
    return true;
  }

  // A node of kind taking operands off the operand count; nullptr when it
  // would not fit or too few operands are there.
  TARNWICK_ALWAYS_INLINE TXLSTokenNode* Push(int32_t kind, int operands) {
    if (count_ == kMaxTokenNodes || depth_ < operands) return nullptr;
    TXLSTokenNode& node = nodes_[count_];
    // The caller's array may hold nodes of an earlier read, so every field is reset first.
    node = TXLSTokenNode();
    node.Kind = static_cast<int16_t>(kind);
    node.Count = static_cast<uint8_t>(operands);
    // The first operand's subtree starts where this one does.
    int start = count_;
    // Steps back over one operand's subtree at a time. For A1+B1*C1 the nodes are A1, B1, C1, "*",
    // "+": "*" at 3 goes to 2 and then 1, its Start; "+" at 4 goes to 1 and then 0.
    for (int i = 0; i < operands; ++i) start = nodes_[start - 1].Start;
    node.Start = static_cast<uint16_t>(start);
    // The operands go and one result comes: a leaf adds 1, a binary operator takes away 1.
    depth_ += 1 - operands;
    ++count_;
    return &node;
  }

  TARNWICK_ALWAYS_INLINE bool Token(uint8_t id) {
    if (id >= 0x03 && id <= 0x07) return Push(kBinaryKinds[id - 0x03], 2) != nullptr;
    switch (id) {
      case 0x13:
        return Push(kNodeNegate, 1) != nullptr;
      case 0x14:
        return Push(kNodePercent, 1) != nullptr;
      case 0x15:
        return Push(kNodeParentheses, 1) != nullptr;
      case 0x19: {  // SUM of one argument; the other attributes steer Excel's evaluation only
        if (!Take(3)) return false;
        if ((at_[0] & 0x10) != 0) {
          TXLSTokenNode* sum = Push(kNodeFunction, 1);
          if (!sum) return false;
          sum->Function = 4;
          return true;
        }
        const uint32_t value = LoadWord(at_ + 1);
        // Bit 0x04 brings a jump table of value + 1 two-byte offsets, which must be skipped or it
        // would be read as tokens: a value of 3 skips 8 bytes. No node is made.
        return (at_[0] & 0x04) == 0 || Take(2 * (value + 1));
      }
      case 0x1E:
        return Take(2) && Number(LoadWord(at_));
      case 0x1F:
        return Take(8) && Number(LoadDouble(at_));
      default:
        break;
    }
    if (id < 0x20 || id >= 0x80) return false;
    // The low five bits name the token and the bits above them its class, so 0x24, 0x44 and 0x64
    // are all cell references.
    switch (id & 0x1F) {
      case 0x02:  // function with its argument count
        return Fold();
      case 0x04:  // cell
      case 0x0C:
        ref_id_ = id;
        return Reference(false, (id & 0x1F) == 0x0C);
      case 0x05:  // area
      case 0x0D:
        ref_id_ = id;
        return Reference(true, (id & 0x1F) == 0x0D);
      default:
        return false;
    }
  }

  bool Number(double value) {
    TXLSTokenNode* node = Push(kNodeNumber, 0);
    if (!node) return false;
    node->Number = value;
    return true;
  }

  // The operand is a byte with the argument count, then the function id as a word. A function
  // outside the numeric folds, or a count above the operands present, refuses the whole array.
  bool Fold() {
    if (!Take(3)) return false;
    const uint32_t function = LoadWord(at_ + 1);
    if (!IsNumericFold(function)) return false;
    TXLSTokenNode* node = Push(kNodeFunction, at_[0]);
    if (!node) return false;
    node->Function = static_cast<uint16_t>(function);
    return true;
  }

  struct TField {
    uint32_t Row;
    uint32_t Col;
  };

  // A BIFF8 area holds two row words, then two column words; the older layout has two row words,
  // then two column bytes. A cell has one of each, and its last corner is set equal to its first.
  TARNWICK_ALWAYS_INLINE bool Reference(bool area, bool offsets) {
    TField first{};
    TField last{};
    int moves = 0;
    uint8_t relative = 0;  // BIFF8's, for fields_
    if (biff8_) {
      if (!Take(area ? 8 : 4)) return false;
      first.Row = LoadWord(at_);
      last.Row = area ? LoadWord(at_ + 2) : first.Row;
      const uint16_t firstCol = LoadWord(at_ + (area ? 4 : 2));
      const uint16_t lastCol = area ? LoadWord(at_ + 6) : firstCol;
      // The rows must be loaded before this, as Place may replace them. The first corner's flags
      // take the low two bits and the last corner's the next two.
      moves = Column(firstCol, first, offsets) | Column(lastCol, last, offsets) << 2;
      // Taken from the raw bits even when nothing is placed, so the array can be moved later. In
      // the older layout it stays 0, and the two move functions leave such references alone.
      relative = static_cast<uint8_t>(Moved(firstCol) | Moved(lastCol) << 2);
    } else {
      if (!Take(area ? 6 : 3)) return false;
      const uint16_t firstRow = LoadWord(at_);
      const uint16_t lastRow = area ? LoadWord(at_ + 2) : firstRow;
      first.Col = at_[area ? 4 : 2];
      last.Col = area ? at_[5] : first.Col;
      moves = Row5(firstRow, first, offsets) | Row5(lastRow, last, offsets) << 2;
    }
    // Recorded before Push, while count_ is still the index the node will get. At the limit
    // nothing is recorded, and Push then fails.
    if (fields_ && count_ < kMaxTokenNodes) {
      fields_->References[fields_->Count++] = {static_cast<uint16_t>(at_ - tokens_),
                                               static_cast<uint8_t>(count_), relative, area};
      fields_->NForms |= offsets;
    }
    TXLSTokenNode* node = Push(kNodeReference, 0);
    if (!node) return false;
    node->Area = area;
    node->Moves = static_cast<uint8_t>(moves);
    node->Ref.FirstRow = static_cast<uint16_t>(first.Row);
    node->Ref.LastRow = static_cast<uint16_t>(last.Row);
    node->Ref.FirstCol = static_cast<uint8_t>(first.Col);
    node->Ref.LastCol = static_cast<uint8_t>(last.Col);
    return true;
  }

  // The relative parts of a shared formula's N tokens placed at its cell
  // (SharedRow, SharedCol). Both give the fields that moved: kFirstRowMoves
  // for the row, kFirstColMoves for the column.
  int Column(uint16_t field, TField& cell, bool offsets) const {
    cell.Col = field & 0xFF;
    return offsets && shared_ ? Place(field, cell) : 0;
  }

  int Row5(uint16_t field, TField& cell, bool offsets) const {
    // The older layout keeps the row in the low 14 bits, 0 to 16383, below the two flags.
    cell.Row = field & 0x3FFF;
    return offsets && shared_ ? Place(field, cell) : 0;
  }

  int Place(uint16_t field, TField& cell) const {
    if (field & kRowRelative) cell.Row = SharedRow(*shared_, cell.Row, biff8_);
    if (field & kColRelative) cell.Col = SharedCol(*shared_, cell.Col);
    return Moved(field);
  }

  static int Moved(uint16_t field) {
    return ((field & kRowRelative) ? kFirstRowMoves : 0) |
           ((field & kColRelative) ? kFirstColMoves : 0);
  }

  const uint8_t* tokens_;
  const uint32_t length_;
  const bool biff8_;
  const TXLSSharedBase* shared_;
  TXLSTokenNode* nodes_;
  TXLSTokenFields* fields_;
  int count_ = 0;
  int depth_ = 0;  // operands on the stack
  uint32_t pos_ = 0;
  // Start of the operand bytes last taken.
  const uint8_t* at_ = nullptr;
  uint8_t ref_id_ = 0;  // the last reference's token id
};

}  // namespace

bool ReadTokenNodes(const uint8_t* tokens, uint32_t length, bool biff8,
                    const TXLSSharedBase* shared, TXLSTokenNode* nodes, int& count,
                    TXLSTokenFields* fields) {
  return TNodeReader(tokens, length, biff8, shared, nodes, fields).Read(count);
}

// A cell's fields: row 0, column 2; an area's: rows 0 and 2, columns 4 and
// 6.
void MoveRelativeFields(uint8_t* tokens, const TXLSTokenFields& fields, int row, int col) {
  const auto moveRow = [row](uint8_t* field) {
    // The sum is kept to 16 bits, and the low byte is stored first: row 5 moved by 300 is 305,
    // stored as 0x31, 0x01.
    const uint16_t value = static_cast<uint16_t>(LoadWord(field) + row);
    field[0] = static_cast<uint8_t>(value);
    field[1] = static_cast<uint8_t>(value >> 8);
  };
  for (int i = 0; i < fields.Count; ++i) {
    const TXLSTokenFields::TReference& ref = fields.References[i];
    uint8_t* at = tokens + ref.At;
    const int firstCol = ref.Area ? 4 : 2;
    if (ref.Relative & kFirstRowMoves) moveRow(at);
    // Only the column's low byte changes, so no carry reaches the flags in the byte above: column
    // 250 moved by 10 wraps to 4.
    if (ref.Relative & kFirstColMoves) at[firstCol] = static_cast<uint8_t>(at[firstCol] + col);
    // A cell's record carries last-corner flags too, copied from its first. Without this stop they
    // would alter the column word at 2 and a byte past the cell's operand.
    if (!ref.Area) continue;
    if (ref.Relative & kLastRowMoves) moveRow(at + 2);
    if (ref.Relative & kLastColMoves) at[6] = static_cast<uint8_t>(at[6] + col);
  }
}

// Does to decoded nodes what MoveRelativeFields does to tokens. The offsets are added to what the
// nodes hold, so a second call moves them further. Cells need no exception here: their equal last
// corner moves along with the first.
void MoveRelativeNodes(TXLSTokenNode* nodes, const TXLSTokenFields& fields, int row, int col) {
  for (int i = 0; i < fields.Count; ++i) {
    const TXLSTokenFields::TReference& ref = fields.References[i];
    TXLSTokenNode& node = nodes[ref.Node];
    const auto by = [&ref](uint8_t flag, int offset) { return (ref.Relative & flag) ? offset : 0; };
    node.Moves = ref.Relative;
    node.Ref.FirstRow = static_cast<uint16_t>(node.Ref.FirstRow + by(kFirstRowMoves, row));
    node.Ref.LastRow = static_cast<uint16_t>(node.Ref.LastRow + by(kLastRowMoves, row));
    node.Ref.FirstCol = static_cast<uint8_t>(node.Ref.FirstCol + by(kFirstColMoves, col));
    node.Ref.LastCol = static_cast<uint8_t>(node.Ref.LastCol + by(kLastColMoves, col));
  }
}

}  // namespace tarnwick
