// Syntax trees into BIFF token arrays.
#include "formula/token_writer.h"

#include <cstring>
#include <string>

#include "base/host_conversions.h"

namespace tarnwick {

namespace {

// The two function ids already carry their operand class. The reference ids are the bare forms, to
// which WriteReference adds 32 for each class step, so 0x24 becomes 0x44 for class 1.
constexpr uint8_t kPtgStr = 0x17;
constexpr uint8_t kPtgNum = 0x1F;
constexpr uint8_t kPtgFuncValue = 0x41;
constexpr uint8_t kPtgFuncVarValue = 0x42;
constexpr uint8_t kPtgRef = 0x24;
constexpr uint8_t kPtgArea = 0x25;
constexpr uint8_t kPtgRef3d = 0x3A;
constexpr uint8_t kPtgArea3d = 0x3B;
constexpr uint16_t kRowRelative = 0x8000;
constexpr uint16_t kColRelative = 0x4000;
constexpr size_t kMaxTokenBytes = 0xFFFF;

// Returns 0 for a kind that has no operator token, which Write takes as failure. Ids from 0x12 up
// take one operand, the lower ones two.
uint8_t OperatorId(int32_t kind) {
  switch (kind) {
    case kNodeAdd:
      return 0x03;
    case kNodeSubtract:
      return 0x04;
    case kNodeMultiply:
      return 0x05;
    case kNodeDivide:
      return 0x06;
    case kNodePower:
      return 0x07;
    case kNodeConcat:
      return 0x08;
    case kNodeLess:
      return 0x09;
    case kNodeLessEqual:
      return 0x0A;
    case kNodeEqual:
      return 0x0B;
    case kNodeGreaterEqual:
      return 0x0C;
    case kNodeGreater:
      return 0x0D;
    case kNodeNotEqual:
      return 0x0E;
    case kNodePlus:
      return 0x12;
    case kNodeNegate:
      return 0x13;
    case kNodePercent:
      return 0x14;
    case kNodeParentheses:
      return 0x15;
    default:
      return 0;
  }
}

// Appends a tree to the caller's byte vector in postfix order, operands before their operator or
// function, which is the order the reader's node stack needs. A false result can leave a partly
// written token behind, so the bytes are usable only when the outermost Write succeeds.
class TTokenWriter {
 public:
  TTokenWriter(bool biff5, const THashFunc& functions, const TXLSExternSheet* externSheets,
               std::vector<uint8_t>& out)
      : biff5_(biff5), functions_(functions), extern_sheets_(externSheets), out_(out) {}

  // operandClass is the class given to a reference written for node.
  bool Write(const TXLSSyntaxItem& node, int32_t operandClass) {
    switch (node.Kind) {
      case kNodeReference:
        return WriteReference(node, operandClass);
      case kNodeNumber: {
        Byte(kPtgNum);
        uint64_t bits = 0;
        std::memcpy(&bits, &node.Number, sizeof bits);
        // Shifting sends the low byte first whatever the host's byte order: 1.0
        // (0x3FF0000000000000) ends in F0 3F. Whole numbers take this eight-byte form too.
        for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(bits >> (8 * i)));
        return true;
      }
      case kNodeString:
        return WriteString(node.Text);
      case kNodeFunction:
        return WriteFunction(node);
      default:
        break;
    }
    const uint8_t id = OperatorId(node.Kind);
    const int32_t operands = id >= 0x12 ? 1 : 2;
    // An unknown kind has id 0 and was given two operands above; it must fail here, before any
    // child is visited.
    if (id == 0 || node.Count() != operands) return false;
    for (int32_t i = 0; i < operands; ++i) {
      if (!Write(node.Child(i), kClassArray)) return false;
    }
    Byte(id);
    return true;
  }

 private:
  void Byte(uint8_t value) { out_.push_back(value); }
  void Word(uint16_t value) {
    Byte(static_cast<uint8_t>(value));
    Byte(static_cast<uint8_t>(value >> 8));
  }

  bool WriteString(const std::string& text) {
    // The length field is a single byte.
    if (text.size() > 255) return false;
    Byte(kPtgStr);
    Byte(static_cast<uint8_t>(text.size()));
    if (biff5_) {
      for (char c : text) Byte(static_cast<uint8_t>(c));
      return true;
    }
    // Bit 0 of this flags byte announces two-byte characters: "ab" becomes 17 02 01 61 00 62 00.
    Byte(1);
    for (char16_t c : AnsiToWide(text)) Word(c);
    return true;
  }

  bool WriteFunction(const TXLSSyntaxItem& node) {
    // A function of our own id would need a name to be called through.
    const THashFuncEntry* entry = functions_.FunctionById(node.Code);
    if (!entry || entry->Id >= kOwnFunctionIds) return false;
    const bool variable = entry->ArgCount == kVariableArgCount;
    // The fixed form stores no argument count. A reader takes it from the function table, so a
    // differing count would make it pop the wrong number of operands.
    if (!variable && entry->ArgCount != node.Count()) return false;
    if (node.Count() > 255) return false;
    for (int32_t i = 0; i < node.Count(); ++i) {
      // The class affects only an argument that is itself a reference; nested calls and operators
      // choose their own.
      if (!Write(node.Child(i), entry->ArgClass)) return false;
    }
    if (variable) {
      Byte(kPtgFuncVarValue);
      Byte(static_cast<uint8_t>(node.Count()));
    } else {
      Byte(kPtgFuncValue);
    }
    Word(static_cast<uint16_t>(node.Code));
    return true;
  }

  // Out-of-range coordinates are clamped and turn the token into its error
  // form (ptgRefErr, ptgAreaErr, ptgRefErr3d, ptgAreaErr3d).
  uint16_t Row(int32_t row) {
    const int32_t limit = biff5_ ? 16383 : 65535;
    if (row < 0) {
      error_ = true;
      return 0;
    }
    if (row >= limit) {
      error_ = true;
      return static_cast<uint16_t>(limit - 1);
    }
    return static_cast<uint16_t>(row);
  }

  uint8_t Col(int32_t col) {
    if (col < 0) {
      error_ = true;
      return 0;
    }
    if (col >= 256) {
      error_ = true;
      return 255;
    }
    return static_cast<uint8_t>(col);
  }

  // Fills only the top two bits, so the result can be combined with a 14-bit row or an 8-bit
  // column. A relative row with an absolute column gives 0x8000.
  static uint16_t Flags(bool rowAbsolute, bool colAbsolute) {
    return static_cast<uint16_t>((rowAbsolute ? 0 : kRowRelative) |
                                 (colAbsolute ? 0 : kColRelative));
  }

  bool WriteReference(const TXLSSyntaxItem& node, int32_t operandClass) {
    if (!node.Reference) return false;
    const TXLSRangeItem& ref = *node.Reference;
    uint8_t base = 0;
    switch (ref.RefKind) {
      case kRefCell:
        base = kPtgRef;
        break;
      case kRefArea:
        base = kPtgArea;
        break;
      case kRef3dCell:
        base = kPtgRef3d;
        break;
      case kRef3dArea:
        base = kPtgArea3d;
        break;
      default:
        return false;
    }
    // Kept as an index because appending may reallocate the vector.
    const size_t idAt = out_.size();
    Byte(0);  // the id, known once the coordinates are checked
    // One writer serves the whole tree, so without this reset one bad reference would turn all
    // later ones into error forms.
    error_ = false;
    if (ref.Is3d() && !SheetPart(ref)) return false;
    const bool area = ref.IsArea();
    const uint16_t firstRow = Row(ref.FirstRow);
    const uint8_t firstCol = Col(ref.FirstCol);
    const uint16_t firstFlags = Flags(ref.FirstRowAbsolute, ref.FirstColAbsolute);
    uint16_t lastRow = 0;
    uint8_t lastCol = 0;
    uint16_t lastFlags = 0;
    if (area) {
      lastRow = Row(ref.LastRow);
      lastCol = Col(ref.LastCol);
      lastFlags = Flags(ref.LastRowAbsolute, ref.LastColAbsolute);
    }
    // BIFF5 keeps the relative flags in the row word, BIFF8 in the column word. A fully relative
    // B3 (row 2, column 1) is 02 C0 01 in the first and 02 00 01 C0 in the second.
    if (biff5_) {
      Word(firstRow | firstFlags);
      if (area) Word(lastRow | lastFlags);
      Byte(firstCol);
      if (area) Byte(lastCol);
    } else {
      Word(firstRow);
      if (area) Word(lastRow);
      Word(firstCol | firstFlags);
      if (area) Word(lastCol | lastFlags);
    }
    uint8_t id = static_cast<uint8_t>(operandClass * 32 + base);
    // The class bits survive the shift: 0x24 becomes 0x2A, 0x44 becomes 0x4A, and the 3-D 0x3A
    // becomes 0x3C. The clamped coordinates stay in place, so the token keeps its length.
    if (error_) id = static_cast<uint8_t>(id + (ref.Is3d() ? 2 : 6));
    out_[idAt] = id;
    return true;
  }

  bool SheetPart(const TXLSRangeItem& ref) {
    if (!extern_sheets_) return false;
    if (!biff5_) {
      const int32_t saveIndex = extern_sheets_->GetSaveIndex(ref.ExternIndex);
      if (saveIndex <= 0) return false;
      // Save indexes count from 1, the token's field from 0.
      Word(static_cast<uint16_t>(saveIndex - 1));
      return true;
    }
    int32_t first = 0;
    int32_t last = 0;
    if (extern_sheets_->GetSheetRange(ref.ExternIndex, first, last) != 1) return false;
    // The negated sheet number marks a reference into this workbook. With the eight zero bytes and
    // two zero-based sheet positions this makes the 14 bytes the reader takes; sheets 2 to 3 give
    // FE FF, the zeros, 01 00, 02 00.
    Word(static_cast<uint16_t>(-first));
    for (int i = 0; i < 8; ++i) Byte(0);
    Word(static_cast<uint16_t>(first - 1));
    Word(static_cast<uint16_t>(last - 1));
    return true;
  }

  const bool biff5_;
  const THashFunc& functions_;
  const TXLSExternSheet* extern_sheets_;
  std::vector<uint8_t>& out_;
  bool error_ = false;
};

}  // namespace

// Returns 1, or -1 on failure, in which case bytes keeps its former contents because the array is
// built in a local vector.
int32_t WriteTokenArray(const TXLSSyntaxItem& tree, bool biff5, const THashFunc& functions,
                        const TXLSExternSheet* externSheets, std::vector<uint8_t>& bytes) {
  // Checked first, as it bounds the recursion in Write.
  if (!TreeDepthWithin(tree, kMaxTreeDepth)) return -1;
  // Two bytes are held for the length, which is known only at the end and does not count itself.
  std::vector<uint8_t> out{0, 0};
  if (!TTokenWriter(biff5, functions, externSheets, out).Write(tree, kClassArray)) return -1;
  const size_t size = out.size() - 2;
  if (size > kMaxTokenBytes) return -1;
  out[0] = static_cast<uint8_t>(size);
  out[1] = static_cast<uint8_t>(size >> 8);
  bytes = std::move(out);
  return 1;
}

}  // namespace tarnwick
