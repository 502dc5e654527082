// Telling a repeated formula text from its characters, and the array its
// cells share.
#include "formula/repeated_formula_texts.h"

#include <cstring>

#include "base/little_endian.h"
#include "formula/formula.h"
#include "formula/formula_grammars.h"
#include "formula/token_nodes.h"
#include "formula/token_writer.h"

namespace tarnwick {

namespace {

// The grid BIFF8 tokens hold without wrapping.
constexpr int32_t kBiffRows = 65536;
constexpr int32_t kBiffCols = 256;
// The most references a plain text holds.
constexpr size_t kMaxCells = 32;

// Counting "$" as part of a word lets "$A$1" be read as one piece.
bool IsWordChar(char c) {
  return IsNameChar(c) || c == '$';
}

// A loose test, as the caller has already seen a digit or "." in front. "1E+5" arrives as the
// words "1E" and "5" with the sign between them.
bool IsNumberWord(std::string_view word) {
  for (const char c : word)
    if (!(c >= '0' && c <= '9') && c != '.' && c != 'E' && c != 'e') return false;
  return true;
}

// Past the closing quote of the string whose opening quote is at at (""
// standing for one quote); npos when it does not close.
size_t StringEnd(std::string_view text, size_t at) {
  // For "a""b" with its outer quotes at 0 and 5, the pair at 2 and 3 is jumped over, the quote at
  // 5 ends the string and the result is 6.
  for (size_t end = at + 1;; end += 2) {
    end = text.find('"', end);
    if (end == std::string_view::npos) return end;
    if (end + 1 >= text.size() || text[end + 1] != '"') return end + 1;
  }
}

bool SameBytes(std::string_view a, size_t at, std::string_view b) {
  // Needs at <= a.size(), or the unsigned subtraction wraps round.
  return a.size() - at >= b.size() && std::memcmp(a.data() + at, b.data(), b.size()) == 0;
}

}  // namespace

TRepeatedFormulaTexts::TRepeatedFormulaTexts(TXLSCalculator& calculator)
    : calculator_(calculator) {}

// The first text of a shape is kept in its slot and compiled normally. When a later text repeats
// it, MakeTokens builds a token array once, and further repeats are placed from that array without
// being parsed. The kept text stays the one from the first cell, so distances are measured from
// there. Whatever does not fit ends in the ordinary compile at the bottom.
std::unique_ptr<TXLSCompiledFormula> TRepeatedFormulaTexts::Compile(std::string_view text, int row,
                                                                    int col) {
  // The slot by the column and the text without its digits.
  uint32_t hash = static_cast<uint32_t>(col);
  // Leaving out digits brings "A1+B1" and, a row lower, "A2+B2" to the same slot. Different texts
  // may meet there too, which costs speed but not correctness, because Repeats compares them in
  // full.
  for (const char c : text)
    if (c < '0' || c > '9') hash = hash * 31 + static_cast<unsigned char>(c);
  if (!slots_) slots_.reset(new TSlot[kSlots]);
  TSlot& slot = slots_[hash % kSlots];
  if (slot.Row >= 0 && Repeats(slot, text, row, col)) {
    if (!slot.Failed && (slot.Tokens || MakeTokens(slot)))
      return TXLSCompiledFormula::NewOfCellTokens(*slot.Tokens, row, col,
                                                  calculator_.Compiler().Blocks());
    // Remembered so that the following repeats do not try MakeTokens again.
    slot.Failed = true;
  } else {
    Keep(slot, text, row, col);
  }
  return CompileOoxmlFormula(calculator_, text, row, col);
}

// Walks both texts together: the stretches between cells must be equal byte for byte, and each
// cell must have moved as the formula did. With "A1*$C$1" kept and the new formula two rows lower,
// "A3*$C$1" matches: the relative row grew by 2 and the absolute cell stayed.
bool TRepeatedFormulaTexts::Repeats(const TSlot& slot, std::string_view text, int row, int col) {
  const std::string_view kept = slot.Text;
  const int rows = row - slot.Row;
  const int cols = col - slot.Col;
  size_t from = 0;
  size_t at = 0;
  for (const TCellAt& cell : slot.Cells) {
    const std::string_view between = kept.substr(from, cell.Begin - from);
    if (!SameBytes(text, at, between)) return false;
    at += between.size();
    TGridCell read;
    const size_t length = ReadGridCell(text, at, read);
    const TGridCell& was = cell.Cell;
    if (length == 0 || read.RowAbsolute != was.RowAbsolute || read.ColAbsolute != was.ColAbsolute ||
        read.Row != was.Row + (was.RowAbsolute ? 0 : rows) ||
        read.Col != was.Col + (was.ColAbsolute ? 0 : cols) || read.Row >= kBiffRows ||
        read.Col >= kBiffCols)
      return false;
    // The two positions advance separately because a moved cell can change length, as from "A9" to
    // "A10".
    at += length;
    from = cell.End;
  }
  return text.size() - at == kept.size() - from && SameBytes(text, at, kept.substr(from));
}

void TRepeatedFormulaTexts::Keep(TSlot& slot, std::string_view text, int row, int col) {
  // The slot counts as empty until the last lines set Row, so any return on the way leaves nothing
  // that Compile would compare with.
  slot.Row = -1;
  slot.Tokens.reset();
  slot.Failed = false;
  slot.Cells.clear();
  if (text.size() > kMaxText) return;
  slot.Text.assign(text);
  // Where a ":" stood right after a cell, and where the last area ended.
  size_t colon = std::string_view::npos;
  size_t area_end = std::string_view::npos;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    // True for the character right after an area's ":", where a second cell has to begin.
    const bool corner = colon != std::string_view::npos && at == colon + 1;
    if (IsWordChar(c)) {
      size_t end = at;
      while (end < text.size() && IsWordChar(text[end])) ++end;
      if (!KeepWord(slot, text, at, end, corner, area_end)) return;
      at = end;
      continue;
    }
    if (corner) return;
    // These begin or belong to sheet parts, brackets, arrays and error literals, which are not
    // followed here; such a text is left to the ordinary compile.
    if (c == '\'' || c == '!' || c == '[' || c == ']' || c == '{' || c == '}' || c == '#') return;
    if (c == ':') {
      // The ":" must touch a kept cell, and that cell must not already close an area, which rules
      // out "A1:B2:C3".
      if (slot.Cells.empty() || slot.Cells.back().End != at || area_end == at) return;
      colon = at;
    } else if (c == '"') {
      // A string is skipped whole, so cell-like text inside it is not recorded and has to repeat
      // unchanged.
      at = StringEnd(text, at);
      if (at == std::string_view::npos) return;
      continue;
    }
    ++at;
  }
  // A ":" at the very end has no next character for the loop to reject.
  if (colon != std::string_view::npos && colon + 1 >= text.size()) return;
  slot.Row = row;
  slot.Col = col;
}

// Returns whether the word may stand in a kept text: a number or function name that repeats
// unchanged, or a cell, which is added to slot.Cells. Other words, such as defined names, are
// refused, and with them the whole text.
bool TRepeatedFormulaTexts::KeepWord(TSlot& slot, std::string_view text, size_t at, size_t end,
                                     bool corner, size_t& areaEnd) {
  const std::string_view word = text.substr(at, end - at);
  const char first = word.front();
  const char next = end < text.size() ? text[end] : '\0';
  TGridCell cell;
  const bool is_cell = ReadGridCell(text, at, cell) == word.size();
  // A number; digits beside a ":" would be whole rows.
  if (first == '.' || (first >= '0' && first <= '9'))
    return !corner && IsNumberWord(word) && next != ':' && (at == 0 || text[at - 1] != ':');
  // A function's name.
  if (next == '(') return !corner && !is_cell && word.find('$') == std::string_view::npos;
  if (!is_cell || cell.Row >= kBiffRows || cell.Col >= kBiffCols || slot.Cells.size() == kMaxCells)
    return false;
  if (corner) {
    // An area's corners alike, in order: moved together they stay so.
    const TGridCell& from = slot.Cells.back().Cell;
    // "A$1:A5" is refused because its corners would move differently and could change places
    // further on.
    if (from.RowAbsolute != cell.RowAbsolute || from.ColAbsolute != cell.ColAbsolute ||
        from.Row > cell.Row || from.Col > cell.Col)
      return false;
    areaEnd = end;
  }
  slot.Cells.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(end), cell});
  return true;
}

bool TRepeatedFormulaTexts::MakeTokens(TSlot& slot) {
  const std::unique_ptr<TXLSCompiledFormula> tree =
      CompileOoxmlFormula(calculator_, slot.Text, slot.Row, slot.Col);
  if (!tree || !tree->Tree) return false;
  TXLSFormula& compiler = calculator_.Compiler();
  std::vector<uint8_t> bytes;
  if (WriteTokenArray(*tree->Tree, false, compiler.Functions(), compiler.ExternSheets(), bytes) !=
      1)
    return false;
  // The length word takes the first two bytes, so the tokens start at byte 2.
  const uint32_t length = LoadWord(bytes.data());
  TXLSTokenNode nodes[kMaxTokenNodes];
  TXLSTokenFields fields;
  int count = 0;
  if (!ReadTokenNodes(bytes.data() + 2, length, true, nullptr, nodes, count, &fields) ||
      fields.NForms)
    return false;
  // For a formula at row 4, column 2, a relative reference to row 5, column 3 becomes 1 and 1.
  // Bytes and nodes describe the same references and must be moved by the same amounts.
  MoveRelativeFields(bytes.data() + 2, fields, -slot.Row, -slot.Col);
  MoveRelativeNodes(nodes, fields, -slot.Row, -slot.Col);
  TXLSTokenArrayHold tokens(TXLSTokenArray::New(bytes.data(), nodes, count));
  const std::unique_ptr<TXLSCompiledFormula> placed =
      TXLSCompiledFormula::NewOfCellTokens(*tokens, slot.Row, slot.Col, compiler.Blocks());
  // The final check puts the array back at the original cell and compares its formula text with
  // the tree's; a difference means the tokens did not carry the formula faithfully, and they are
  // dropped.
  if (calculator_.GetFormulaText(*placed) != calculator_.GetFormulaText(*tree)) return false;
  slot.Tokens = std::move(tokens);
  return true;
}

}  // namespace tarnwick
