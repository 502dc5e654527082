// Token arrays of FORMULA and SHRFMLA records into syntax trees.
//
// The array is read with a node stack: operand tokens push a node, operator
// and function tokens pop their operands and push the combined node. The
// stack is explicit, so a deeply nested array costs no recursion here; the
// finished tree is checked against kMaxTreeDepth for the walks that follow.
#include "formula/token_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/compiler_hints.h"
#include "base/host_conversions.h"
#include "base/little_endian.h"
#include "formula/syntax_stack.h"

namespace tarnwick {

namespace {

constexpr int32_t kBiff8Version = 0x600;

// Base ids of the operand tokens (the reference-class form).
constexpr uint8_t kPtgFunc = 0x21;
constexpr uint8_t kPtgFuncVar = 0x22;
constexpr uint8_t kPtgName = 0x23;
constexpr uint8_t kPtgRef = 0x24;
constexpr uint8_t kPtgArea = 0x25;
constexpr uint8_t kPtgRefN = 0x2C;
constexpr uint8_t kPtgAreaN = 0x2D;
constexpr uint8_t kPtgRef3d = 0x3A;
constexpr uint8_t kPtgArea3d = 0x3B;

constexpr uint8_t kPtgStr = 0x17;
constexpr uint8_t kPtgAttr = 0x19;
constexpr uint8_t kPtgBool = 0x1D;
constexpr uint8_t kPtgInt = 0x1E;
constexpr uint8_t kPtgNum = 0x1F;
constexpr uint8_t kAttrChoose = 0x04;
constexpr uint8_t kAttrSum = 0x10;

// The node a name token reads as while the array is read: the first
// operand of the call through the name, which takes it in.
constexpr int32_t kNodeCalledName = -1;

constexpr uint16_t kRowRelative = 0x8000;
constexpr uint16_t kColRelative = 0x4000;

// Node kind of a binary operator token 0x03..0x0E, in id order.
constexpr int32_t kBinaryKinds[] = {kNodeAdd,   kNodeSubtract,     kNodeMultiply, kNodeDivide,
                                    kNodePower, kNodeConcat,       kNodeLess,     kNodeLessEqual,
                                    kNodeEqual, kNodeGreaterEqual, kNodeGreater,  kNodeNotEqual};
// Node kind of a unary token 0x12..0x15.
constexpr int32_t kUnaryKinds[] = {kNodePlus, kNodeNegate, kNodePercent, kNodeParentheses};

// What a token id is read as: one table look-up instead of a test per kind.
enum TTokenStep : uint8_t {
  kStepUnknown,
  kStepBinary,
  kStepUnary,
  kStepString,
  kStepAttribute,
  kStepBoolean,
  kStepInteger,
  kStepNumber,
  kStepFunction,
  kStepFunctionVar,
  kStepName,
  // In the order of the reference kinds kRefCell..kRef3dArea.
  kStepCell,
  kStep3dCell,
  kStepArea,
  kStep3dArea,
};
static_assert(kRefArea - kRefCell == kStepArea - kStepCell &&
              kRef3dCell - kRefCell == kStep3dCell - kStepCell &&
              kRef3dArea - kRefCell == kStep3dArea - kStepCell);

// The operand tokens come in three classes (ids 0x20, 0x40 and 0x60 apart)
// read alike.
constexpr std::array<uint8_t, 256> MakeTokenSteps() {
  std::array<uint8_t, 256> steps{};
  for (int id = 0x03; id <= 0x0E; ++id) steps[id] = kStepBinary;
  for (int id = 0x12; id <= 0x15; ++id) steps[id] = kStepUnary;
  steps[kPtgStr] = kStepString;
  steps[kPtgAttr] = kStepAttribute;
  steps[kPtgBool] = kStepBoolean;
  steps[kPtgInt] = kStepInteger;
  steps[kPtgNum] = kStepNumber;
  for (int id = 0x20; id < 0x80; id += 0x20) {
    const int base = id - 0x20;
    steps[base + kPtgFunc] = kStepFunction;
    steps[base + kPtgFuncVar] = kStepFunctionVar;
    steps[base + kPtgName] = kStepName;
    steps[base + kPtgRef] = kStepCell;
    steps[base + kPtgRefN] = kStepCell;
    steps[base + kPtgArea] = kStepArea;
    steps[base + kPtgAreaN] = kStepArea;
    steps[base + kPtgRef3d] = kStep3dCell;
    steps[base + kPtgArea3d] = kStep3dArea;
  }
  return steps;
}
constexpr std::array<uint8_t, 256> kTokenSteps = MakeTokenSteps();

bool IsReferenceClassRef(int32_t code) {
  return code == kPtgRef || code == kPtgArea || code == kPtgRefN || code == kPtgAreaN ||
         code == kPtgRef3d || code == kPtgArea3d;
}

// One coordinate pair as the token holds it, before shared offsets.
struct TCellField {
  int32_t Row = 0;
  int32_t Col = 0;
  bool RowRelative = false;
  bool ColRelative = false;
};

class TTokenReader {
 public:
  TTokenReader(const TXLSBlob& record, int32_t version, const THashFunc& functions,
               TXLSExternSheet* externSheets, const TXLSSharedBase* shared)
      : record_(record),
        data_(record.Data()),
        biff8_(version >= kBiff8Version),
        functions_(functions),
        extern_sheets_(externSheets),
        shared_(shared) {}

  std::unique_ptr<TXLSSyntaxItem> Read(uint32_t offset) {
    if (!Has(offset, 2)) return nullptr;
    length_ = Word(offset);
    pos_ = offset + 2;
    const uint32_t start = pos_;
    while (pos_ - start < length_) {
      if (!Take(1)) return nullptr;
      if (!ReadToken(Byte(pos_ - 1))) return nullptr;
    }
    if (stack_.Count() != 1 || names_ != 0) return nullptr;
    std::unique_ptr<TXLSSyntaxItem> tree = stack_.Pop();
    if (tree->Kind == kNodeReference && IsReferenceClassRef(tree->Code)) {
      std::unique_ptr<TXLSSyntaxItem> sum = TXLSSyntaxItem::New(kNodeFunction, 1);
      sum->Code = kSumFunctionId;
      sum->Text = functions_.FunctionName(kSumFunctionId);
      sum->AddChild(std::move(tree));
      tree = std::move(sum);
    }
    // Every node comes from a token of at least one byte, and the SUM put
    // around a lone area adds one more, so a tree read from fewer bytes than
    // the depth limit cannot exceed it: only longer arrays are walked.
    if (length_ >= static_cast<uint32_t>(kMaxTreeDepth) && !TreeDepthWithin(*tree, kMaxTreeDepth))
      return nullptr;
    return tree;
  }

 private:
  // The record's bytes, read directly where Has or Take has checked them.
  bool Has(uint32_t offset, uint32_t count) const {
    return uint64_t{offset} + count <= record_.DataLength();
  }
  uint8_t Byte(uint32_t offset) const { return data_[offset]; }
  uint16_t Word(uint32_t offset) const { return LoadWord(data_ + offset); }

  // A new node of kind with the top operands as its children.
  void PushNode(int32_t kind, size_t operands) {
    std::unique_ptr<TXLSSyntaxItem> node =
        TXLSSyntaxItem::New(kind, static_cast<int32_t>(operands));
    stack_.MoveTopTo(*node, operands);
    stack_.Push(std::move(node));
  }

  // Claims count operand bytes at the current position; false when they run
  // past the record. On success pos_ is past them and at_ is where they start.
  bool Take(uint32_t count) {
    if (!Has(pos_, count)) return false;
    at_ = pos_;
    pos_ += count;
    return true;
  }

  bool ReadToken(uint8_t id) {
    const uint8_t step = kTokenSteps[id];
    switch (step) {
      case kStepBinary:
        return Binary(kBinaryKinds[id - 0x03]);
      case kStepUnary:
        return Unary(kUnaryKinds[id - 0x12]);
      case kStepString:
        return String();
      case kStepAttribute:
        return Attribute();
      case kStepBoolean:
        if (!Take(1)) return false;
        return PushBoolean(Byte(at_) != 0);
      case kStepInteger:
        if (!Take(2)) return false;
        return PushNumber(Word(at_));
      case kStepNumber:
        if (!Take(8)) return false;
        return PushNumber(record_.ReadDouble(at_));
      case kStepFunction:
        return Function(false);
      case kStepFunctionVar:
        return Function(true);
      case kStepName:
        return Name();
      case kStepCell:
      case kStep3dCell:
      case kStepArea:
      case kStep3dArea:
        return Reference(id, step - kStepCell + kRefCell);
      default:
        return false;
    }
  }

  bool Binary(int32_t kind) {
    if (stack_.Count() < 2) return false;
    PushNode(kind, 2);
    return true;
  }

  bool Unary(int32_t kind) {
    if (stack_.Count() < 1) return false;
    PushNode(kind, 1);
    return true;
  }

  // A logical constant reads as a call of TRUE or FALSE.
  bool PushBoolean(bool value) {
    const int32_t function = value ? kTrueFunctionId : kFalseFunctionId;
    std::unique_ptr<TXLSSyntaxItem> node = TXLSSyntaxItem::New(kNodeFunction, 0);
    node->Code = function;
    node->Text = functions_.FunctionName(function);
    stack_.Push(std::move(node));
    return true;
  }

  bool PushNumber(double value) {
    std::unique_ptr<TXLSSyntaxItem> node = TXLSSyntaxItem::New(kNodeNumber);
    node->Number = value;
    stack_.Push(std::move(node));
    return true;
  }

  bool String() {
    uint32_t count = 0;
    bool wide = false;
    if (biff8_) {
      if (!Take(2)) return false;
      count = Byte(at_);
      wide = (Byte(at_ + 1) & 0x01) != 0;
    } else {
      if (!Take(1)) return false;
      count = Byte(at_);
    }
    const uint32_t bytes = wide ? count * 2 : count;
    if (!Take(bytes)) return false;
    std::unique_ptr<TXLSSyntaxItem> node = TXLSSyntaxItem::New(kNodeString);
    node->Text =
        WideToAnsi(wide ? record_.ReadWideText(at_, bytes) : record_.ReadAnsiText(at_, bytes));
    stack_.Push(std::move(node));
    return true;
  }

  // SUM of one argument reads as a call of SUM; the other attributes (IF and
  // CHOOSE jumps, spaces) only steer Excel's own evaluation, and the tree
  // does not need them.
  bool Attribute() {
    if (!Take(3)) return false;
    const uint8_t options = Byte(at_);
    if ((options & kAttrSum) != 0) {
      if (stack_.Count() < 1) return false;
      std::unique_ptr<TXLSSyntaxItem> sum = TXLSSyntaxItem::New(kNodeFunction, 1);
      sum->Code = kSumFunctionId;
      sum->Text = functions_.FunctionName(kSumFunctionId);
      stack_.MoveTopTo(*sum, 1);
      stack_.Push(std::move(sum));
      return true;
    }
    const uint32_t value = Word(at_ + 1);
    if ((options & kAttrChoose) != 0 && !Take(2 * (value + 1))) return false;
    return true;
  }

  bool Function(bool variable) {
    int32_t count = 0;
    int32_t function = 0;
    if (variable) {
      if (!Take(3)) return false;
      count = Byte(at_);
      function = Word(at_ + 1);
    } else {
      if (!Take(2)) return false;
      function = Word(at_);
      count = functions_.FunctionArgCount(function);
      if (count < 0) return false;
    }
    const auto operands = static_cast<size_t>(count);
    if (stack_.Count() < operands) return false;
    if (variable && function == kNamedCallFunctionId && operands > 0 &&
        stack_.Entry(stack_.Count() - operands).Kind == kNodeCalledName)
      return NamedCall(operands);
    std::unique_ptr<TXLSSyntaxItem> node = TXLSSyntaxItem::New(kNodeFunction, count);
    node->Code = function;
    node->Text = functions_.FunctionName(function);
    stack_.MoveTopTo(*node, operands);
    stack_.Push(std::move(node));
    return true;
  }

  // A name token: the NAME record's 1-based number, then unused bytes. It
  // reads only as the first operand of a call through the name.
  bool Name() {
    if (!Take(biff8_ ? 4 : 14)) return false;
    const std::string* name = extern_sheets_ ? extern_sheets_->NameAt(Word(at_)) : nullptr;
    if (!name || name->empty()) return false;
    std::unique_ptr<TXLSSyntaxItem> node = TXLSSyntaxItem::New(kNodeCalledName);
    node->Text = *name;
    stack_.Push(std::move(node));
    ++names_;
    return true;
  }

  // The call of the variable function kNamedCallFunctionId whose first of
  // operands operands is a name token (a call without one reads as any
  // other call of an unknown id): a built-in function of the name
  // (after the prefix of newer functions, in any case) with a fitting
  // argument count is a call of it; any other name a call of
  // kNamedCallFunctionId that keeps the name as the workbook stores it.
  bool NamedCall(size_t operands) {
    std::unique_ptr<TXLSSyntaxItem> name = stack_.Take(stack_.Count() - operands);
    --names_;
    const auto arguments = static_cast<int32_t>(operands - 1);
    const THashFuncEntry* entry =
        functions_.FindFunction(UpperAscii(WithoutFunctionPrefixes(name->Text)));
    std::unique_ptr<TXLSSyntaxItem> node = TXLSSyntaxItem::New(kNodeFunction, arguments);
    if (entry && (entry->ArgCount == kVariableArgCount || entry->ArgCount == arguments)) {
      node->Code = entry->Id;
      node->Text = entry->Name;
    } else {
      node->Code = kNamedCallFunctionId;
      node->Text = std::move(name->Text);
    }
    stack_.MoveTopTo(*node, operands - 1);
    stack_.Push(std::move(node));
    return true;
  }

  bool Reference(uint8_t id, int32_t refKind) {
    std::unique_ptr<TXLSSyntaxItem> node = TXLSSyntaxItem::NewReference();
    node->Code = id;
    TXLSRangeItem* ref = node->Reference.get();
    ref->RefKind = refKind;
    if (refKind == kRef3dCell || refKind == kRef3dArea) {
      if (!SheetPart(*ref)) return false;
    }
    const bool offsets =
        shared_ && ((id & 0x1F) == (kPtgRefN & 0x1F) || (id & 0x1F) == (kPtgAreaN & 0x1F));
    TCellField first;
    TCellField last;
    if (refKind == kRefCell || refKind == kRef3dCell) {
      if (!CellFields(first)) return false;
      last = first;
    } else if (!AreaFields(first, last)) {
      return false;
    }
    if (offsets) {
      ApplySharedOffsets(first);
      ApplySharedOffsets(last);
    }
    ref->FirstRow = first.Row;
    ref->FirstRowAbsolute = !first.RowRelative;
    ref->FirstCol = first.Col;
    ref->FirstColAbsolute = !first.ColRelative;
    ref->LastRow = last.Row;
    ref->LastRowAbsolute = !last.RowRelative;
    ref->LastCol = last.Col;
    ref->LastColAbsolute = !last.ColRelative;
    stack_.Push(std::move(node));
    return true;
  }

  // BIFF8: the XTI index, whose entry (index + 1) must resolve. BIFF5/7: a
  // reference into this workbook (index 0 or negative) with its first and
  // last sheet, found or added by position.
  bool SheetPart(TXLSRangeItem& ref) {
    if (biff8_) {
      if (!Take(2)) return false;
      ref.ExternIndex = Word(at_) + 1;
      int32_t first = 0;
      int32_t last = 0;
      return extern_sheets_ && extern_sheets_->GetSheetRange(ref.ExternIndex, first, last) == 1;
    }
    if (!Take(14)) return false;
    const int16_t index = static_cast<int16_t>(Word(at_));
    const uint16_t first = Word(at_ + 10);
    const uint16_t last = Word(at_ + 12);
    if (index > 0 || first == 0xFFFF || last == 0xFFFF) return false;
    ref.ExternIndex =
        extern_sheets_ ? extern_sheets_->FindOrAddByPositions(first + 1, last + 1) : -1;
    return true;
  }

  bool CellFields(TCellField& cell) {
    if (biff8_) {
      if (!Take(4)) return false;
      cell.Row = Word(at_);
      SplitColumnField(Word(at_ + 2), cell);
    } else {
      if (!Take(3)) return false;
      SplitRowField(Word(at_), cell);
      cell.Col = Byte(at_ + 2);
    }
    return true;
  }

  bool AreaFields(TCellField& first, TCellField& last) {
    if (biff8_) {
      if (!Take(8)) return false;
      first.Row = Word(at_);
      last.Row = Word(at_ + 2);
      SplitColumnField(Word(at_ + 4), first);
      SplitColumnField(Word(at_ + 6), last);
    } else {
      if (!Take(6)) return false;
      SplitRowField(Word(at_), first);
      SplitRowField(Word(at_ + 2), last);
      first.Col = Byte(at_ + 4);
      last.Col = Byte(at_ + 5);
    }
    return true;
  }

  static void SplitColumnField(uint16_t field, TCellField& cell) {
    cell.Col = field & 0xFF;
    cell.RowRelative = (field & kRowRelative) != 0;
    cell.ColRelative = (field & kColRelative) != 0;
  }

  static void SplitRowField(uint16_t field, TCellField& cell) {
    cell.Row = field & 0x3FFF;
    cell.RowRelative = (field & kRowRelative) != 0;
    cell.ColRelative = (field & kColRelative) != 0;
  }

  void ApplySharedOffsets(TCellField& cell) const {
    if (cell.RowRelative)
      cell.Row = static_cast<int32_t>(SharedRow(*shared_, static_cast<uint32_t>(cell.Row), biff8_));
    if (cell.ColRelative)
      cell.Col = static_cast<int32_t>(SharedCol(*shared_, static_cast<uint32_t>(cell.Col)));
  }

  const TXLSBlob& record_;
  const uint8_t* data_;
  const bool biff8_;
  const THashFunc& functions_;
  TXLSExternSheet* extern_sheets_;
  const TXLSSharedBase* shared_;
  TXLSSyntaxStack stack_;
  uint32_t length_ = 0;
  int32_t names_ = 0;  // name nodes on the stack or in its subtrees
  uint32_t pos_ = 0;
  uint32_t at_ = 0;
};

}  // namespace

std::unique_ptr<TXLSSyntaxItem> ReadTokenArray(const TXLSBlob& record, uint32_t offset,
                                               int32_t version, const THashFunc& functions,
                                               TXLSExternSheet* externSheets,
                                               const TXLSSharedBase* shared) {
  return TTokenReader(record, version, functions, externSheets, shared).Read(offset);
}

namespace {

// A node of the placed tree, without its children; inlined at both places
// that make one, as a call costs about as much as the node.
TARNWICK_ALWAYS_INLINE inline std::unique_ptr<TXLSSyntaxItem> PlaceNode(
    const TXLSSyntaxItem& shape, const TXLSSharedBase& shared) {
  // A shape read from tokens has range items on its reference leaves only.
  const TXLSRangeItem* from = shape.Reference.get();
  std::unique_ptr<TXLSSyntaxItem> node =
      from ? TXLSSyntaxItem::NewReference() : TXLSSyntaxItem::New(shape.Kind, shape.Count());
  if (!shape.Text.empty()) node->Text = shape.Text;
  node->Number = shape.Number;
  node->Code = shape.Code;
  if (from) {
    TXLSRangeItem* ref = node->Reference.get();
    *ref = *from;
    // The shape holds a moving coordinate as its offset from 0,0, wrapped;
    // adding the cell and wrapping again gives what the cell reads.
    const uint8_t base = static_cast<uint8_t>(shape.Code & 0x1F);
    if (base == (kPtgRefN & 0x1F) || base == (kPtgAreaN & 0x1F)) {
      if (!ref->FirstRowAbsolute) ref->FirstRow = (shared.Row + ref->FirstRow) & 0xFFFF;
      if (!ref->LastRowAbsolute) ref->LastRow = (shared.Row + ref->LastRow) & 0xFFFF;
      if (!ref->FirstColAbsolute) ref->FirstCol = (shared.Col + ref->FirstCol) & 0xFF;
      if (!ref->LastColAbsolute) ref->LastCol = (shared.Col + ref->LastCol) & 0xFF;
    }
  }
  return node;
}

}  // namespace

// A tree read from tokens is at most kMaxTreeDepth deep, which bounds the
// recursion here as it does the other walks; leaves are placed without it.
std::unique_ptr<TXLSSyntaxItem> PlaceSharedTree(const TXLSSyntaxItem& shape,
                                                const TXLSSharedBase& shared) {
  std::unique_ptr<TXLSSyntaxItem> node = PlaceNode(shape, shared);
  for (int32_t i = 0; i < shape.Count(); ++i) {
    const TXLSSyntaxItem& child = shape.Child(i);
    node->AddChild(child.Count() == 0 ? PlaceNode(child, shared) : PlaceSharedTree(child, shared));
  }
  return node;
}

}  // namespace tarnwick
