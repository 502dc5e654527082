// Compiling a syntax tree to nodes.
#include "formula/tree_nodes.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

// Start is a 16-bit index into the nodes; with this limit the largest possible start, 65534, still
// fits.
constexpr size_t kMaxNodes = 0xFFFF;
constexpr int32_t kMaxOperands = 0xFF;

void Append(std::vector<uint8_t>& data, const void* bytes, size_t length) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  data.insert(data.end(), from, from + length);
}

// The reference fields of node from a tree's range item: compact corners
// when they fit, else (kRefWide) the first row, first column, last row,
// last column and external sheet entry as 32-bit values in data.
void SetReference(const TXLSRangeItem* ref, TXLSTokenNode& node, std::vector<uint8_t>& data) {
  if (!ref) {
    node.Form = kRefMissing;
    return;
  }
  node.Area = ref->IsArea();
  const int32_t lastRow = node.Area ? ref->LastRow : ref->FirstRow;
  const int32_t lastCol = node.Area ? ref->LastCol : ref->FirstCol;
  // Row 65535 with column 255 still fits; row 65536 or column 256 takes the wide form.
  const bool fits = ref->FirstRow >= 0 && ref->FirstRow <= 0xFFFF && lastRow >= 0 &&
                    lastRow <= 0xFFFF && ref->FirstCol >= 0 && ref->FirstCol <= 0xFF &&
                    lastCol >= 0 && lastCol <= 0xFF && ref->ExternIndex >= INT16_MIN &&
                    ref->ExternIndex <= INT16_MAX;
  // Assigned before kRefWide is or-ed in below, so that a wide 3-D reference keeps both flags.
  if (ref->Is3d()) node.Form = kRef3d;
  if (fits) {
    node.Ref.FirstRow = static_cast<uint16_t>(ref->FirstRow);
    node.Ref.LastRow = static_cast<uint16_t>(lastRow);
    node.Ref.FirstCol = static_cast<uint8_t>(ref->FirstCol);
    node.Ref.LastCol = static_cast<uint8_t>(lastCol);
    node.Ref.Extern = static_cast<int16_t>(ref->ExternIndex);
    return;
  }
  node.Form |= kRefWide;
  const int32_t fields[5] = {ref->FirstRow, ref->FirstCol, lastRow, lastCol, ref->ExternIndex};
  // The offset is taken before appending. It need not be a multiple of four: after a 3-byte string
  // the fields start at offset 3.
  node.Text.At = static_cast<uint32_t>(data.size());
  node.Text.Length = sizeof fields;
  Append(data, fields, sizeof fields);
}

}  // namespace

// Post-order with a work list of (node, next child, first node of its
// subtree), so that deep trees need no recursion.
TXLSTokenArray* CompileTreeNodes(const TXLSSyntaxItem& tree) {
  struct TPending {
    const TXLSSyntaxItem* Node;
    int32_t Next;
    size_t Start;
  };
  std::vector<TXLSTokenNode> nodes;
  std::vector<uint8_t> data;
  std::vector<TPending> pending{{&tree, 0, 0}};
  // For A1+B1 the root waits with start 0, A1 finishes as node 0, B1 (start 1) as node 1, and the
  // root last as node 2 with start 0 and count 2.
  while (!pending.empty()) {
    TPending& top = pending.back();
    const TXLSSyntaxItem& item = *top.Node;
    if (top.Next < item.Count()) {
      // push_back may move the list and invalidate top, so Next is advanced first and the loop
      // then fetches the new back.
      const TXLSSyntaxItem* child = &item.Child(top.Next++);
      pending.push_back({child, 0, nodes.size()});
      continue;
    }
    // Checked before the node is filled, so that the casts of Count and Start below lose nothing.
    if (nodes.size() == kMaxNodes || item.Count() > kMaxOperands) return nullptr;
    TXLSTokenNode node = TXLSTokenNode();
    // A kind outside 16 bits becomes 0 instead of being cut to some other kind.
    node.Kind = item.Kind >= INT16_MIN && item.Kind <= INT16_MAX ? static_cast<int16_t>(item.Kind)
                                                                 : int16_t{0};
    node.Count = static_cast<uint8_t>(item.Count());
    node.Start = static_cast<uint16_t>(top.Start);
    switch (item.Kind) {
      case kNodeNumber:
        node.Number = item.Number;
        break;
      case kNodeString:
        node.Text.At = static_cast<uint32_t>(data.size());
        node.Text.Length = static_cast<uint32_t>(item.Text.size());
        Append(data, item.Text.data(), item.Text.size());
        break;
      case kNodeReference:
        SetReference(item.Reference.get(), node, data);
        break;
      case kNodeFunction:
        // A code outside the range is stored as kNoFunctionId, not as the low 16 bits of a larger
        // number.
        node.Function = item.Code >= 0 && item.Code < kNoFunctionId
                            ? static_cast<uint16_t>(item.Code)
                            : kNoFunctionId;
        break;
      default:
        break;
    }
    nodes.push_back(node);
    pending.pop_back();
  }
  return TXLSTokenArray::NewOfNodes(nodes.data(), static_cast<int>(nodes.size()), data.data(),
                                    data.size());
}

}  // namespace tarnwick
