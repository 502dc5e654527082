// The pieces of formula text both XML grammars spell alike, and the operand
// nodes they give: A1 cells, whole columns and rows in the grid of the XML
// formats (16384 columns, 1048576 rows), numbers, strings, error literals,
// names, operators, sheet names and function names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/grammar_token.h"
#include "formula/syntax_item.h"

namespace tarnwick {

inline constexpr int32_t kGridRows = 1048576;
inline constexpr int32_t kGridCols = 16384;

// A corner of a reference, 0-based.
struct TGridCell {
  int32_t Row = 0;
  int32_t Col = 0;
  bool RowAbsolute = false;
  bool ColAbsolute = false;
};

// Each reads at pos and returns the length read, or 0 when the text there
// is not what it reads.
// [$]letters[$]digits: 1 to 3 letters of any case, a cell within the grid.
size_t ReadGridCell(std::string_view text, size_t pos, TGridCell& cell);
// [$]letters: a column within the grid (Col and ColAbsolute).
size_t ReadGridColumn(std::string_view text, size_t pos, TGridCell& cell);
// [$]digits: a row within the grid (Row and RowAbsolute).
size_t ReadGridRow(std::string_view text, size_t pos, TGridCell& cell);
// digits [. digits] [E [+-] digits], or . digits: a finite double.
size_t ReadNumber(std::string_view text, size_t pos, double& value);
// An error literal ("#DIV/0!", "#N/A" ...), in any case.
size_t ReadErrorLiteral(std::string_view text, size_t pos);
// A run of name characters: ASCII letters and digits, "_", ".", "\", "?"
// and every byte of a multi-byte UTF-8 character.
size_t ReadName(std::string_view text, size_t pos);
bool IsNameChar(char c);
// An operator both grammars spell alike ("+", "<=", "%" ...) into token.
size_t ReadOperator(std::string_view text, size_t pos, TGrammarToken& token);

// Text between quote characters at pos, a doubled quote standing for one:
// content gets the text, pos moves past the closing quote. False when the
// quote is not closed.
bool ReadQuoted(std::string_view text, size_t& pos, char quote, std::string& content);

// A string literal ('"' at pos) or an error literal ('#' at pos), which
// both grammars spell alike, as an operand token: a string node, or a node
// that reads as Null for an error; pos moves past it. False for an unclosed
// string or an unknown error.
bool ReadLiteralToken(std::string_view text, size_t& pos, TGrammarToken& token);

// An array constant ('{' at pos: "{1,2;3,4}" in Office Open XML, "{1;2|3;4}"
// in OpenFormula; constants only, no nested braces) as an operand token
// that reads as Null; pos moves past it. False for an unclosed one.
bool ReadArrayToken(std::string_view text, size_t& pos, TGrammarToken& token);

// Whether text begins with prefix, ignoring ASCII letter case.
bool StartsWithFolded(std::string_view text, std::string_view prefix);
// Whether text equals word, ignoring ASCII letter case.
bool EqualsFolded(std::string_view text, std::string_view word);

// The entry of the sheets first..last (UTF-8 names; last empty or equal:
// one sheet) in sheets, added when new; -1 when a name is no sheet or
// sheets is nullptr.
int32_t SheetEntry(TXLSExternSheet* sheets, std::string_view first, std::string_view last);

std::unique_ptr<TXLSSyntaxItem> NewNumberNode(double value);
// A string constant of UTF-8 text, held as the 8-bit text of string nodes.
std::unique_ptr<TXLSSyntaxItem> NewStringNode(std::string_view text);
// TRUE() or FALSE().
std::unique_ptr<TXLSSyntaxItem> NewBooleanNode(bool value, const THashFunc& functions);
// A word that calls no function: TRUE or FALSE (any case), else a name the
// calculator does not evaluate (a defined name).
std::unique_ptr<TXLSSyntaxItem> NewWordNode(std::string_view word, const THashFunc& functions);
// The call node of the built-in function named name (any case, after the
// prefixes of newer functions), still without arguments; for a name no
// built-in function has, a call of kNamedCallFunctionId keeping name as
// written.
std::unique_ptr<TXLSSyntaxItem> NewCallNode(std::string_view name, const THashFunc& functions);
// The reference to the cell first (last nullptr) or the area first:last
// (put in order, a last row or column at the grid's end taken as the last
// that formula text holds), on the sheets of entry externIndex of the external
// sheet table, or on the formula's own sheet for 0.
std::unique_ptr<TXLSSyntaxItem> NewReferenceNode(const TGridCell& first, const TGridCell* last,
                                                 int32_t externIndex);
// The corners of the whole columns first.Col..last.Col and of the whole
// rows first.Row..last.Row: from the first row or column to the last that
// formula text holds (row 65535, column IU), absolute.
void SpanColumns(TGridCell& first, TGridCell& last);
void SpanRows(TGridCell& first, TGridCell& last);

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// What both lexers hold while they read one formula text: the text, the
// position reached in it, and the external sheet table and function table
// that sheet and function names are looked up in (both outlive the lexer).
class TGrammarLexer {
 protected:
  TGrammarLexer(std::string_view text, TXLSExternSheet* sheets, const THashFunc& functions)
      : text_(text), sheets_(sheets), functions_(functions) {}

  // The character at at, or NUL past the text's end.
  char At(size_t at) const { return at < text_.size() ? text_[at] : '\0'; }
  // Moves past spaces, tabs and line ends; whether there were any.
  bool SkipBlanks() {
    const size_t start = pos_;
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n'))
      ++pos_;
    return pos_ != start;
  }
  // token as the operand node.
  static bool Operand(TGrammarToken& token, std::unique_ptr<TXLSSyntaxItem> node) {
    token.Kind = TGrammarTokenKind::kOperand;
    token.Item = std::move(node);
    return true;
  }
  // token as the one-character punctuation of kind at the position.
  bool Punctuation(TGrammarToken& token, TGrammarTokenKind kind) {
    token.Kind = kind;
    ++pos_;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  TXLSExternSheet* sheets_;
  const THashFunc& functions_;
};

}  // namespace tarnwick
