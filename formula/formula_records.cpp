// Compiling the formulas of records and text into the form they are
// evaluated from, and turning them back into text and tokens.
#include "formula/formula.h"

#include <cstring>
#include <utility>

#include "base/compiler_hints.h"
#include "base/little_endian.h"

namespace tarnwick {

namespace {

// Compiles formulas from record token arrays and text, and turns compiled ones back. A token array
// that decodes into token nodes becomes a formula placed in blocks_; otherwise it is read into a
// syntax tree, which Wrap turns into a formula, null passing through as null. For cell records a
// table of kept arrays is tried first: each array is stored as if its cell stood at row 0, column
// 0, and a later cell whose tokens differ only by its position shares it. The way back goes
// through the formula's syntax tree.
std::unique_ptr<TXLSCompiledFormula> Wrap(std::unique_ptr<TXLSSyntaxItem> tree) {
  if (!tree) return nullptr;
  return TXLSCompiledFormula::New(std::move(tree));
}

// The length-prefixed token array at offset of record when it lies inside
// the record and decodes to token nodes (those of ReadTokenNodes with
// shared, into nodes), else nullptr.
const uint8_t* NodeTokens(const TXLSBlob& record, uint32_t offset, int version,
                          const TXLSSharedBase* shared, TXLSTokenNode* nodes, int& count) {
  // The two length bytes must lie in the record before they are read, and the tokens they announce
  // before those are decoded.
  if (!record.Has(offset, 2)) return nullptr;
  const uint32_t length = record.ReadWord(offset);
  if (!record.Has(offset + 2, length)) return nullptr;
  // Points at the length word, not the first token: formulas and token arrays are made from the
  // tokens with their length in front.
  const uint8_t* tokens = record.Data() + offset;
  return ReadTokenNodes(tokens + 2, length, version >= 0x600, shared, nodes, count) ? tokens
                                                                                    : nullptr;
}

}  // namespace

std::unique_ptr<TXLSCompiledFormula> TXLSFormula::CompileRecord(const TXLSBlob& record,
                                                                uint32_t offset, int version) {
  TXLSTokenNode nodes[kMaxTokenNodes];
  int count = 0;
  if (const uint8_t* tokens = NodeTokens(record, offset, version, nullptr, nodes, count))
    return TXLSCompiledFormula::NewOfTokens(tokens, version >= 0x600, nodes, count, blocks_);
  return Wrap(ReadTokens(record, offset, version));
}

// Takes over tokens, replacing the slot's earlier array, and notes how to recognise a repeat:
// masked words for the bytes that stay, and base values for the rows and columns that move. length
// must not exceed kCellTokenBytes, and 8 bytes before moved must be readable.
void TXLSFormula::TCellTokens::Keep(TXLSTokenArray* tokens, const uint8_t* moved, uint32_t length,
                                    const TXLSTokenFields& fields) {
  tokens_.reset(tokens);
  length_ = length;
  // Which bytes are compared (behind 8 that are not, as the last word may
  // begin before the tokens): all but those that move, a row's two and a
  // column's low one (its high byte holds flags that stay). A cell's
  // fields: row 0, column 2; an area's: rows 0 and 2, columns 4 and 6.
  constexpr int kFront = 8;
  uint8_t compared[kFront + kCellTokenBytes] = {};
  std::memset(compared + kFront, 0xFF, length);
  row_count_ = 0;
  col_count_ = 0;
  const auto row = [&](uint32_t at) {
    compared[kFront + at] = compared[kFront + at + 1] = 0;
    row_at_[row_count_] = static_cast<uint8_t>(at);
    row_base_[row_count_++] = LoadWord(moved + at);
  };
  const auto col = [&](uint32_t at) {
    compared[kFront + at] = 0;
    col_at_[col_count_] = static_cast<uint8_t>(at);
    col_base_[col_count_++] = moved[at];
  };
  for (int i = 0; i < fields.Count; ++i) {
    const TXLSTokenFields::TReference& ref = fields.References[i];
    const uint32_t at = ref.At;
    if (ref.Relative & kFirstRowMoves) row(at);
    if (ref.Relative & kFirstColMoves) col(at + (ref.Area ? 4 : 2));
    if (!ref.Area) continue;
    if (ref.Relative & kLastRowMoves) row(at + 2);
    if (ref.Relative & kLastColMoves) col(at + 6);
  }
  // Whole words cover the tokens, the last one ending exactly at their end: 13 bytes give words at
  // 0 and 5, and 5 bytes a single word at -3, whose first three bytes are masked out.
  word_count_ = static_cast<int>((length + 7) / 8);
  for (int i = 0; i < word_count_; ++i) {
    const int at = i + 1 < word_count_ ? 8 * i : static_cast<int>(length) - 8;
    word_at_[i] = static_cast<int8_t>(at);
    masks_[i] = LoadQuad(compared + kFront + at);
    words_[i] = LoadQuad(moved + at) & masks_[i];
  }
}

// The column, the length and the first and last token bytes pick the slot. The row is left out, so
// that like formulas down a column can meet in one slot; formulas that merely collide are told
// apart by Repeats. length must be at least 1.
int TXLSFormula::CellTokenSlot(const uint8_t* tokens, uint32_t length, int col) {
  return static_cast<int>(
      (static_cast<uint32_t>(col) * 5 + length * 3 + tokens[2] + tokens[1 + length]) %
      kCellTokenSlots);
}

// Loads may begin up to 7 bytes before cellTokens, so those must be readable; in a cell record
// they fall within the 22 bytes ahead of the tokens.
inline bool TXLSFormula::TCellTokens::Repeats(const uint8_t* cellTokens, uint32_t length, int row,
                                              int col) const {
  if (length != length_) return false;
  for (int i = 0; i < word_count_; ++i) {
    if ((LoadQuad(cellTokens + word_at_[i]) ^ words_[i]) & masks_[i]) return false;
  }
  // Sums wrap at 16 bits here and at 8 bits for columns: a row base of 65533 at row 10 asks for 7,
  // a column base of 254 at column 5 for 3.
  for (int i = 0; i < row_count_; ++i)
    if (LoadWord(cellTokens + row_at_[i]) != static_cast<uint16_t>(row_base_[i] + row))
      return false;
  for (int i = 0; i < col_count_; ++i)
    if (cellTokens[col_at_[i]] != static_cast<uint8_t>(col_base_[i] + col)) return false;
  return true;
}

std::unique_ptr<TXLSCompiledFormula> TXLSFormula::CompileCellRecord(const TXLSBlob& record,
                                                                    int version, int row, int col) {
  constexpr uint32_t kOffset = 20;
  if (version < 0x600 || !record.Has(kOffset, 2)) return CompileRecord(record, kOffset, version);
  const uint32_t length = record.ReadWord(kOffset);
  // Kept arrays are only tried for tokens that fit Keep's fixed buffers; empty, longer or cut-off
  // ones take the general way.
  if (length == 0 || length > kCellTokenBytes || !record.Has(kOffset + 2, length))
    return CompileRecord(record, kOffset, version);
  const uint8_t* tokens = record.Data() + kOffset;
  const int slot = CellTokenSlot(tokens, length, col);
  if (cell_tokens_) {
    const TCellTokens& kept = cell_tokens_[slot];
    if (kept.Tokens() && kept.Repeats(tokens + 2, length, row, col))
      return TXLSCompiledFormula::NewOfCellTokens(*kept.Tokens(), row, col, blocks_);
  }
  return CompileNewCellRecord(record, version, slot, row, col);
}

// Relies on CompileCellRecord's checks of version and length, which it does not repeat.
TARNWICK_NOINLINE std::unique_ptr<TXLSCompiledFormula> TXLSFormula::CompileNewCellRecord(
    const TXLSBlob& record, int version, int slot, int row, int col) {
  constexpr uint32_t kOffset = 20;
  const uint8_t* tokens = record.Data() + kOffset;
  const uint32_t length = LoadWord(tokens);
  TXLSTokenNode nodes[kMaxTokenNodes];
  TXLSTokenFields fields;
  int count = 0;
  if (!ReadTokenNodes(tokens + 2, length, true, nullptr, nodes, count, &fields))
    return Wrap(ReadTokens(record, kOffset, version));
  if (fields.NForms) return TXLSCompiledFormula::NewOfTokens(tokens, true, nodes, count, blocks_);
  // The cell's tokens and nodes moved to the cell 0, 0, behind the 8 bytes
  // Keep may read before the tokens.
  uint8_t buffer[8 + 2 + kCellTokenBytes];
  std::memset(buffer, 0, 8);
  uint8_t* const moved = buffer + 8;
  std::memcpy(moved, tokens, 2 + length);
  // Bytes and nodes must move by the same distance, or the kept array would disagree with itself.
  MoveRelativeFields(moved + 2, fields, -row, -col);
  MoveRelativeNodes(nodes, fields, -row, -col);
  if (!cell_tokens_) cell_tokens_.reset(new TCellTokens[kCellTokenSlots]);
  TCellTokens& kept = cell_tokens_[slot];
  kept.Keep(TXLSTokenArray::New(moved, nodes, count), moved + 2, length, fields);
  return TXLSCompiledFormula::NewOfCellTokens(*kept.Tokens(), row, col, blocks_);
}

// Tokens are read with 0, 0 as the base cell; the hold is empty when they do not decode to nodes.
TXLSTokenArrayHold TXLSFormula::ReadSharedNodes(const TXLSBlob& record, uint32_t offset,
                                                int version) {
  TXLSTokenNode nodes[kMaxTokenNodes];
  int count = 0;
  const TXLSSharedBase origin{0, 0};
  const uint8_t* tokens = NodeTokens(record, offset, version, &origin, nodes, count);
  return TXLSTokenArrayHold(tokens ? TXLSTokenArray::New(tokens, nodes, count) : nullptr);
}

std::unique_ptr<TXLSCompiledFormula> TXLSFormula::CompileSharedRecord(const TXLSBlob& record,
                                                                      uint32_t offset, int version,
                                                                      int row, int col) {
  return Wrap(ReadSharedTokens(record, offset, version, row, col));
}

std::unique_ptr<TXLSCompiledFormula> TXLSFormula::CompileSharedShape(const TXLSSyntaxItem& shape,
                                                                     int row, int col) {
  return Wrap(PlaceSharedShape(shape, row, col));
}

std::unique_ptr<TXLSCompiledFormula> TXLSFormula::CompileFormula(const std::string& text) {
  return Wrap(CompileText(text));
}

std::string TXLSFormula::GetFormulaText(const TXLSCompiledFormula& formula) const {
  std::string text;
  std::unique_ptr<TXLSSyntaxItem> scratch;
  const TXLSSyntaxItem* tree = formula.Syntax(scratch);
  // An array node's single child is the formula proper; the node itself shows only as braces, as
  // in {=A1*2}.
  const bool array = tree && tree->Kind == kNodeArray && tree->Count() == 1;
  if (array) tree = &tree->Child(0);
  if (!tree || FormulaTextAnsi(*tree, text) != 1) return {};
  return array ? "{=" + text + "}" : "=" + text;
}

int32_t TXLSFormula::WriteTokens(const TXLSCompiledFormula& formula,
                                 std::unique_ptr<TXLSBlob>& tokens) const {
  std::unique_ptr<TXLSSyntaxItem> scratch;
  const TXLSSyntaxItem* tree = formula.Syntax(scratch);
  if (!tree) return -1;
  return WriteTokens(*tree, tokens);
}

}  // namespace tarnwick
