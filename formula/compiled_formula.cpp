// Copying a compiled formula to another cell.
#include "formula/compiled_formula.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/blob.h"
#include "base/little_endian.h"
#include "formula/function_table.h"
#include "formula/tree_nodes.h"

namespace tarnwick {

namespace {

// Keeps a formula's evaluation nodes in one allocation (header, nodes, then the tokens or data
// behind them) and sorts out at construction which arrays can be evaluated in a simpler way. Trees
// are the other form: Syntax reads one back from the tokens when asked, CompileTree turns one into
// nodes, and CopyWithOffset copies what Syntax gives while MoveReference shifts its coordinates.
// Arrays from New, NewOfNodes and NewOfShape start with one hold that passes to the caller; one
// placed behind a formula goes with the formula's room.
void MoveReference(TXLSRangeItem& ref, int32_t rowOffset, int32_t colOffset) {
  const bool cell = ref.RefKind == kRefCell || ref.RefKind == kRef3dCell;
  if (cell) {
    ref.LastRow = ref.FirstRow;
    ref.LastRowAbsolute = ref.FirstRowAbsolute;
    ref.LastCol = ref.FirstCol;
    ref.LastColAbsolute = ref.FirstColAbsolute;
  }
  // Offsets wrap like the 32-bit fields they move instead of overflowing.
  auto moved = [](int32_t value, int32_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(offset));
  };
  if (!ref.FirstRowAbsolute) ref.FirstRow = moved(ref.FirstRow, rowOffset);
  if (!ref.LastRowAbsolute) ref.LastRow = moved(ref.LastRow, rowOffset);
  if (!ref.FirstColAbsolute) ref.FirstCol = moved(ref.FirstCol, colOffset);
  if (!ref.LastColAbsolute) ref.LastCol = moved(ref.LastCol, colOffset);
  // Each flag travels with its coordinate, so a later copy moves the same one: a relative first
  // row 3 and an absolute last row 5, moved by 4, give 7 and 5 and become absolute 5 to relative
  // 7.
  if (ref.LastRow < ref.FirstRow) {
    std::swap(ref.FirstRow, ref.LastRow);
    std::swap(ref.FirstRowAbsolute, ref.LastRowAbsolute);
  }
  if (ref.LastCol < ref.FirstCol) {
    std::swap(ref.FirstCol, ref.LastCol);
    std::swap(ref.FirstColAbsolute, ref.LastColAbsolute);
  }
}

// Copies the node without its children, which CopyWithOffset adds.
std::unique_ptr<TXLSSyntaxItem> CopyNode(const TXLSSyntaxItem& node, int32_t rowOffset,
                                         int32_t colOffset) {
  auto copy = std::make_unique<TXLSSyntaxItem>(node.Kind);
  copy->Text = node.Text;
  copy->Number = node.Number;
  copy->Code = node.Code;
  if (node.Reference) {
    copy->Reference = std::make_unique<TXLSRangeItem>(*node.Reference);
    MoveReference(*copy->Reference, rowOffset, colOffset);
  }
  return copy;
}

}  // namespace

// Reuses the variant already there. number_ keeps its old value, which goes unread while other_ is
// set, since IsNull and Value look at other_ first.
void TXLSCachedValue::SetOther(const TXLSVariant& value) {
  if (other_)
    *other_ = value;
  else
    other_ = new TXLSVariant(value);
}

void TXLSCachedValue::ClearOther() {
  delete other_;
  other_ = nullptr;
}

// NewOfTokens puts the token array at the formula's very end, so another size would also misalign
// the array and its nodes.
static_assert(sizeof(TXLSCompiledFormula) % 8 == 0,
              "block room is handed out in multiples of 8 bytes");

// The room a length-prefixed token array takes, rounded to whole 8 bytes.
static size_t TokenRoom(const uint8_t* tokens) {
  // With 11 bytes of tokens, 2 + 11 + 7 is 20, masked down to 16; with 14 the sum is 23 and the
  // room again 16.
  return (size_t{2} + LoadWord(tokens) + 7) & ~size_t{7};
}

size_t TXLSTokenArray::Room(const uint8_t* tokens, int count) {
  return sizeof(TXLSTokenArray) + sizeof(TXLSTokenNode) * static_cast<size_t>(count) +
         TokenRoom(tokens);
}

namespace {

bool IsPlainReference(const TXLSTokenNode& node) {
  return node.Kind == kNodeReference && node.Form == 0;
}

bool IsNumericFold(const TXLSTokenNode& node) {
  return node.Kind == kNodeFunction &&
         (node.Function == 0 || (node.Function >= kSumFunctionId && node.Function <= 7));
}

// Whether node takes part in a Numeric array.
bool IsNumericNode(const TXLSTokenNode& node) {
  switch (node.Kind) {
    case kNodeReference:
      return IsPlainReference(node);
    case kNodeNumber:
      return true;
    case kNodeParentheses:
    case kNodeNegate:
    case kNodePercent:
      return node.Count == 1;
    case kNodeMultiply:
    case kNodeDivide:
    case kNodeAdd:
    case kNodeSubtract:
    case kNodePower:
      return node.Count == 2;
    default:
      return false;
  }
}

}  // namespace

// Reads the caller's nodes, since the copy behind the header is made after this returns. Operands
// come before their operator, so the root is the last node and count must be at least 1.
TXLSTokenArray::TXLSTokenArray(const TXLSTokenNode* nodes, int count, bool hasTokens,
                               bool fromShape)
    : count_(static_cast<uint16_t>(count)), has_tokens_(hasTokens), from_shape_(fromShape) {
  const TXLSTokenNode& root = nodes[count - 1];
  numeric_ = count <= kMaxTokenNodes && root.Kind >= kNodeNegate && root.Kind != kNodeFunction;
  for (int i = 0; i < count && numeric_; ++i) numeric_ = IsNumericNode(nodes[i]);
  // The pattern is the reference, then parentheses, then the function: SUM((A1:B2)) has three
  // nodes and the loop checks the middle one. SUM(A1,B1) fails by its Count of 2.
  bool fold = count >= 2 && IsNumericFold(root) && root.Count == 1 && IsPlainReference(nodes[0]);
  for (int i = 1; i < count - 1; ++i)
    if (nodes[i].Kind != kNodeParentheses || nodes[i].Count != 1) fold = false;
  fold_ = kNoFold;
  if (!fold) return;
  // Rows placed at any cell stay the same when they are the same and both
  // move or neither does (each wraps at 65536 alike).
  const TXLSTokenNode& ref = nodes[0];
  // Equal rows of which one alone moves part elsewhere: 4 and a fixed 4 become 7 and 4 at row 3,
  // so such an array is kFold.
  const bool oneRow = ref.Ref.FirstRow == ref.Ref.LastRow &&
                      ((ref.Moves & kFirstRowMoves) != 0) == ((ref.Moves & kLastRowMoves) != 0);
  fold_ = oneRow ? kRowFold : kFold;
}

TXLSTokenArray* TXLSTokenArray::NewOfNodes(const TXLSTokenNode* nodes, int count,
                                           const uint8_t* data, size_t bytes) {
  const size_t room = sizeof(TXLSTokenArray) + sizeof(TXLSTokenNode) * static_cast<size_t>(count);
  // Release frees this room with a bare operator delete and runs no destructors, so neither the
  // header nor the nodes may come to own anything.
  void* at = ::operator new(room + bytes);
  auto* array = new (at) TXLSTokenArray(nodes, count, false);
  std::uninitialized_copy_n(nodes, count, reinterpret_cast<TXLSTokenNode*>(array + 1));
  if (bytes > 0) std::memcpy(static_cast<char*>(at) + room, data, bytes);
  return array;
}

namespace {

// The bytes of data a tree's nodes point into: up to the end of the last
// string or wide reference.
size_t NodeDataBytes(const TXLSTokenArray& array) {
  size_t bytes = 0;
  for (int i = 0; i < array.Count(); ++i) {
    const TXLSTokenNode& node = array.Nodes()[i];
    if (node.Kind == kNodeString || (node.Kind == kNodeReference && (node.Form & kRefWide)))
      bytes = std::max(bytes, size_t{node.Text.At} + node.Text.Length);
  }
  return bytes;
}

}  // namespace

// The shape's nodes, and those of the shape placed at the cell 1,1: a
// coordinate moves with the cell exactly when the two differ (a relative
// one of an N form, wrapped). The nodes' data go behind the tokens.
TXLSTokenArray* TXLSTokenArray::NewOfShape(const uint8_t* tokens, const TXLSSyntaxItem& shape) {
  const TXLSTokenArrayHold atOrigin(CompileTreeNodes(shape));
  // Row and column both move by 1, so this one placement shows every coordinate that depends on
  // the cell.
  const std::unique_ptr<TXLSSyntaxItem> placed = PlaceSharedTree(shape, TXLSSharedBase{1, 1});
  const TXLSTokenArrayHold atOne(placed ? CompileTreeNodes(*placed) : nullptr);
  if (!atOrigin || !atOne || atOrigin->Count() != atOne->Count()) return nullptr;
  const int count = atOrigin->Count();
  const size_t tokenRoom = TokenRoom(tokens);
  std::vector<TXLSTokenNode> nodes(atOrigin->Nodes(), atOrigin->Nodes() + count);
  for (int i = 0; i < count; ++i) {
    TXLSTokenNode& node = nodes[i];
    const TXLSTokenNode& moved = atOne->Nodes()[i];
    // Bytes starts with the tokens here, so offsets into the data shift by their room: a string at
    // 3 behind 16 bytes of tokens is found at 19.
    if (node.Kind == kNodeString) node.Text.At += static_cast<uint32_t>(tokenRoom);
    if (node.Kind != kNodeReference || (node.Form & kRefMissing)) continue;
    if ((node.Form | moved.Form) & kRefWide) {
      // Wide corners never move here: a shape's moving ones are wrapped.
      if (std::memcmp(atOrigin->Bytes() + node.Text.At, atOne->Bytes() + moved.Text.At,
                      node.Text.Length) != 0)
        return nullptr;
      node.Text.At += static_cast<uint32_t>(tokenRoom);
      continue;
    }
    // Tested for difference, not for a step of 1, because a relative coordinate may wrap: row
    // 65535 at the cell 0,0 is row 0 at 1,1 and still moves. An absolute one is equal in both.
    node.Moves = (node.Ref.FirstRow != moved.Ref.FirstRow ? kFirstRowMoves : 0) |
                 (node.Ref.FirstCol != moved.Ref.FirstCol ? kFirstColMoves : 0) |
                 (node.Ref.LastRow != moved.Ref.LastRow ? kLastRowMoves : 0) |
                 (node.Ref.LastCol != moved.Ref.LastCol ? kLastColMoves : 0);
  }
  // Measured on atOrigin, because the offsets in nodes already include the token room.
  const size_t dataBytes = NodeDataBytes(*atOrigin);
  const size_t room = sizeof(TXLSTokenArray) + sizeof(TXLSTokenNode) * static_cast<size_t>(count);
  void* at = ::operator new(room + tokenRoom + dataBytes);
  // The Moves flags must be set by now: the constructor reads them to tell a row fold.
  auto* array = new (at) TXLSTokenArray(nodes.data(), count, true, true);
  std::uninitialized_copy_n(nodes.data(), count, reinterpret_cast<TXLSTokenNode*>(array + 1));
  uint8_t* bytes = static_cast<uint8_t*>(at) + room;
  std::memcpy(bytes, tokens, size_t{2} + LoadWord(tokens));
  if (dataBytes > 0) std::memcpy(bytes + tokenRoom, atOrigin->Bytes(), dataBytes);
  return array;
}

// An array placed behind a formula must not be released, though its count starts at 1: Release
// would hand operator delete an address inside another allocation. Bytes depends on count_, so the
// tokens are copied after the constructor has run.
TXLSTokenArray* TXLSTokenArray::Place(void* at, const uint8_t* tokens, const TXLSTokenNode* nodes,
                                      int count) {
  auto* array = new (at) TXLSTokenArray(nodes, count, true);
  std::uninitialized_copy_n(nodes, count, reinterpret_cast<TXLSTokenNode*>(array + 1));
  std::memcpy(const_cast<uint8_t*>(array->Bytes()), tokens, size_t{2} + LoadWord(tokens));
  return array;
}

TXLSTokenArray* TXLSTokenArray::New(const uint8_t* tokens, const TXLSTokenNode* nodes, int count) {
  return Place(::operator new(Room(tokens, count)), tokens, nodes, count);
}

// Neither shared_ nor tree_nodes_ is set, so the destructor leaves the array alone and its memory
// goes back together with the formula's.
std::unique_ptr<TXLSCompiledFormula> TXLSCompiledFormula::NewOfTokens(const uint8_t* tokens,
                                                                      bool biff8,
                                                                      const TXLSTokenNode* nodes,
                                                                      int count,
                                                                      TXLSFormulaBlocks& blocks) {
  std::unique_ptr<TXLSCompiledFormula> formula =
      NewInRoom(sizeof(TXLSCompiledFormula) + TXLSTokenArray::Room(tokens, count), blocks);
  formula->biff8_ = biff8;
  formula->tokens_ = TXLSTokenArray::Place(formula.get() + 1, tokens, nodes, count);
  return formula;
}

// The tokens decode (they were checked when the formula was made), so the
// tree is what reading the record gave before; it holds no 3-D reference,
// so no external sheet table is asked.
const TXLSSyntaxItem* TXLSCompiledFormula::Syntax(std::unique_ptr<TXLSSyntaxItem>& scratch) const {
  if (!Tree && HasTokens()) {
    const uint8_t* tokens = tokens_->Bytes();
    const uint32_t bytes = uint32_t{2} + LoadWord(tokens);
    TXLSBlob record(0);
    std::vector<uint8_t> cellTokens;
    // Works on a copy, because other cells may hold the same array.
    if (cell_relative_) {
      // The cell's own tokens back: the array's moved by the cell.
      cellTokens.assign(tokens, tokens + bytes);
      TXLSTokenNode nodes[kMaxTokenNodes];
      TXLSTokenFields fields;
      int count = 0;
      // Decoded again for fields, which MoveRelativeFields needs; the nodes go unused.
      if (!ReadTokenNodes(tokens + 2, bytes - 2, true, nullptr, nodes, count, &fields))
        return nullptr;
      MoveRelativeFields(cellTokens.data() + 2, fields, row_, col_);
      tokens = cellTokens.data();
    }
    record.Borrow(const_cast<uint8_t*>(tokens), bytes, 0);
    // Passed on just for a shared formula's own tokens; those of a cell_relative_ one were already
    // moved to the cell above.
    const TXLSSharedBase base{row_, col_};
    std::unique_ptr<TXLSSyntaxItem> tree =
        ReadTokenArray(record, 0, biff8_ ? 0x600 : 0x500, THashFunc::Builtin(), nullptr,
                       shared_ && !cell_relative_ ? &base : nullptr);
    if (!tokens_->FromShape()) {
      Tree = std::move(tree);
    } else {
      scratch = std::move(tree);
      return scratch.get();
    }
  }
  return Tree.get();
}

// The flag makes the destructor release the array and keeps HasTokens false, since Bytes then
// gives the nodes' data and not tokens. When the tree does not compile, tokens_ stays nullptr and
// Nodes tries again at its next call.
void TXLSCompiledFormula::CompileTree() {
  tokens_ = CompileTreeNodes(*Tree);
  tree_nodes_ = tokens_ != nullptr;
}

// The copy is built breadth-first with a work list of (source, copy) pairs,
// so it needs no recursion.
std::unique_ptr<TXLSCompiledFormula> CopyWithOffset(const TXLSCompiledFormula& formula,
                                                    int32_t rowOffset, int32_t colOffset) {
  auto result = std::make_unique<TXLSCompiledFormula>();
  // Must outlive the loop, as the source pointers may lead into it.
  std::unique_ptr<TXLSSyntaxItem> scratch;
  const TXLSSyntaxItem* tree = formula.Syntax(scratch);
  if (!tree) return result;
  result->Tree = CopyNode(*tree, rowOffset, colOffset);
  std::vector<std::pair<const TXLSSyntaxItem*, TXLSSyntaxItem*>> pending{
      {tree, result->Tree.get()}};
  while (!pending.empty()) {
    auto [source, target] = pending.back();
    pending.pop_back();
    for (int32_t i = 0; i < source->Count(); ++i) {
      // The child's address is kept while its later siblings are added, so AddChild must leave
      // earlier children where they are.
      TXLSSyntaxItem& child = target->AddChild(CopyNode(source->Child(i), rowOffset, colOffset));
      pending.emplace_back(&source->Child(i), &child);
    }
  }
  return result;
}

std::unique_ptr<TXLSCompiledFormula> TXLSCompiledFormula::WithSavedResult(
    std::unique_ptr<TXLSCompiledFormula> formula, const TXLSVariant& saved) {
  if (saved.Type() == VarType::Null) return formula;
  if (!formula) formula = std::make_unique<TXLSCompiledFormula>();
  // TokenArray is nullptr for a formula whose nodes came from its tree too, so that one also keeps
  // the saved result.
  if (!formula->TokenArray()) formula->SetSavedResult(saved);
  return formula;
}

}  // namespace tarnwick
