// Reading a BIFF formula token array (BIFF8 or BIFF5/7 layouts) into a
// syntax tree.
#pragma once

#include <cstdint>
#include <memory>

#include "base/blob.h"
#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/syntax_item.h"

namespace tarnwick {

// The cell a shared formula is read for: ptgRefN and ptgAreaN coordinates
// whose relative flag is set are offsets from it.
struct TXLSSharedBase {
  int32_t Row = 0;
  int32_t Col = 0;
};

// A relative coordinate of a shared formula's N token placed at the cell:
// the offset is signed, rows 16-bit in BIFF8 and 14-bit in BIFF5/7 (row is
// the field's row bits), columns 8-bit; the sum wraps at 65536 rows and 256
// columns.
inline uint32_t SharedRow(const TXLSSharedBase& base, uint32_t row, bool biff8) {
  const int32_t offset =
      biff8 ? static_cast<int16_t>(row) : ((static_cast<int32_t>(row) ^ 0x2000) - 0x2000);
  return static_cast<uint32_t>(base.Row + offset) & 0xFFFF;
}
inline uint32_t SharedCol(const TXLSSharedBase& base, uint32_t col) {
  return static_cast<uint32_t>(base.Col + static_cast<int8_t>(col)) & 0xFF;
}

// The tree of the token array whose 16-bit length is at offset of record,
// or nullptr when it is unreadable: an unknown or unsupported token, a token
// running past the record, an operator or function without enough operands,
// a 3-D reference that does not resolve, more or fewer than one node left,
// or a tree deeper than kMaxTreeDepth. A lone reference-class reference is
// wrapped in SUM. version 0x600 and above selects the BIFF8 layouts.
// shared is nullptr for FORMULA records (N forms read like plain ones).
std::unique_ptr<TXLSSyntaxItem> ReadTokenArray(const TXLSBlob& record, uint32_t offset,
                                               int32_t version, const THashFunc& functions,
                                               TXLSExternSheet* externSheets,
                                               const TXLSSharedBase* shared);

// The tree ReadTokenArray gives for the cell at shared, made from shape,
// the tree it gave for the cell 0,0 of the same array (one holding no 3-D
// reference): the relative coordinates of ptgRefN and ptgAreaN move by the
// cell, wrapping as there. A shared formula's cells copy one tree this way
// instead of each decoding the tokens.
std::unique_ptr<TXLSSyntaxItem> PlaceSharedTree(const TXLSSyntaxItem& shape,
                                                const TXLSSharedBase& shared);

}  // namespace tarnwick
