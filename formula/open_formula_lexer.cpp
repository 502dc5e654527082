// OpenFormula text into grammar tokens.
#include "formula/open_formula_lexer.h"

#include <string>
#include <utility>

#include "formula/grammar_lexing.h"
#include "formula/grammar_parser.h"

namespace tarnwick {

namespace {

// One side of a bracketed reference: an optional sheet, then a cell, a
// column or a row.
struct TPart {
  enum TKind { kCell, kColumn, kRow } Kind = kCell;
  // False also when the part starts with a bare ".", as in "[.A1]", which refers to the formula's
  // own sheet.
  bool HasSheet = false;
  bool Deleted = false;  // "#REF!" in place of the sheet or the cells
  std::string Sheet;
  TGridCell Cell;
};

// Works as a cursor over the text: Run calls Next until the text ends, and the method chosen moves
// pos_ past its token. A bracketed reference takes three steps: Reference cuts out the inside,
// ReadPart parses one side of it, and Node turns the sides into an operand. Malformed text makes
// these return false and ends the run, whereas a well-formed reference that cannot be resolved
// becomes an unevaluated operand and lexing continues.
class TOpenFormulaLexer : TGrammarLexer {
 public:
  TOpenFormulaLexer(std::string_view text, TXLSExternSheet* sheets, const THashFunc& functions)
      : TGrammarLexer(text, sheets, functions) {}

  bool Run(std::vector<TGrammarToken>& tokens) {
    while (true) {
      // Blanks carry no meaning in this grammar, where "!" is the intersection, so they are
      // dropped without setting SpaceBefore.
      SkipBlanks();
      if (pos_ >= text_.size()) return true;
      TGrammarToken token;
      if (!Next(token)) return false;
      tokens.push_back(std::move(token));
    }
  }

 private:
  // For the reference operators spelled by this grammar; the remaining operators come from
  // ReadOperator, which the other lexer uses as well.
  bool Binary(TGrammarToken& token, TGrammarOperator op) {
    token.Operator = op;
    return Punctuation(token, TGrammarTokenKind::kOperator);
  }

  bool Next(TGrammarToken& token) {
    switch (At(pos_)) {
      case '"':
      case '#':
        return ReadLiteralToken(text_, pos_, token);
      case '{':
        return ReadArrayToken(text_, pos_, token);
      // Cells are looked for inside brackets alone. A bare A1 falls through to Word and is handled
      // as a name.
      case '[':
        return Reference(token);
      case '(':
        return Punctuation(token, TGrammarTokenKind::kOpen);
      case ')':
        return Punctuation(token, TGrammarTokenKind::kClose);
      case ';':
        return Punctuation(token, TGrammarTokenKind::kArgumentSeparator);
      case '~':
        return Binary(token, TGrammarOperator::kUnion);
      case '!':
        return Binary(token, TGrammarOperator::kIntersect);
      case ':':
        return Binary(token, TGrammarOperator::kRange);
      default:
        break;
    }
    if (const size_t length = ReadOperator(text_, pos_, token)) {
      pos_ += length;
      return true;
    }
    if (IsDigit(At(pos_)) || At(pos_) == '.') {
      double value = 0;
      const size_t length = ReadNumber(text_, pos_, value);
      if (length == 0) return false;
      pos_ += length;
      return Operand(token, NewNumberNode(value));
    }
    return Word(token);
  }

  // [$]Sheet. or [$]'Sheet name'. or ".", then cells, a column, a row or
  // "#REF!", from at within the brackets' inside; the end, or npos.
  size_t ReadPart(std::string_view inside, size_t at, TPart& part) const {
    // The "$" before a sheet is passed over and leaves no trace in the part.
    if (at < inside.size() && inside[at] == '$') ++at;
    if (at < inside.size() && inside[at] == '\'') {
      if (!ReadQuoted(inside, at, '\'', part.Sheet)) return std::string_view::npos;
      part.HasSheet = true;
    } else if (const size_t deleted = ReadErrorLiteral(inside, at); deleted != 0) {
      part.Deleted = true;
      at += deleted;
      // "#REF!" may stand for the whole side or just for the sheet. With a "." behind it the cells
      // are still parsed, so that the end of the part is known, but Deleted stays set.
      if (at >= inside.size() || inside[at] != '.') return at;
    } else {
      // An unquoted sheet name runs to the first ".". In "$Sheet2.A1" at is 1 and dot is 7, which
      // gives the six characters "Sheet2"; in ".A1" the name is empty. A name that itself holds a
      // "." has to be quoted.
      const size_t dot = inside.find('.', at);
      if (dot == std::string_view::npos) return std::string_view::npos;
      part.Sheet = std::string(inside.substr(at, dot - at));
      part.HasSheet = !part.Sheet.empty();
      at = dot;
    }
    if (at >= inside.size() || inside[at] != '.') return std::string_view::npos;
    ++at;
    if (const size_t deleted = ReadErrorLiteral(inside, at); deleted != 0) {
      part.Deleted = true;
      return at + deleted;
    }
    TGridCell cell;
    // The cell is tried first because "A1" begins with the letter a column would begin with;
    // taking that alone would leave the "1" unread.
    if (size_t n = ReadGridCell(inside, at, cell)) {
      part.Kind = TPart::kCell;
      part.Cell = cell;
      return at + n;
    }
    if (size_t n = ReadGridColumn(inside, at, cell)) {
      part.Kind = TPart::kColumn;
      part.Cell = cell;
      return at + n;
    }
    if (size_t n = ReadGridRow(inside, at, cell)) {
      part.Kind = TPart::kRow;
      part.Cell = cell;
      return at + n;
    }
    return std::string_view::npos;
  }

  // The bracketed reference at pos_.
  bool Reference(TGrammarToken& token) {
    size_t end = pos_ + 1;
    while (end < text_.size() && text_[end] != ']') {
      // Quoted names are stepped over whole, so the "]" in "['a]b'.A1]" does not end the
      // reference.
      if (text_[end] == '\'') {
        std::string skipped;
        if (!ReadQuoted(text_, end, '\'', skipped)) return false;
      } else {
        ++end;
      }
    }
    if (end >= text_.size()) return false;
    const std::string_view inside = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    // Another file's: 'IRI'#...
    size_t at = 0;
    // A quoted text at the start may be a file or a sheet, and the "#" after it decides. If there
    // is none, at is dropped and ReadPart starts again from 0.
    if (!inside.empty() && inside[0] == '\'') {
      std::string source;
      if (ReadQuoted(inside, at, '\'', source) && at < inside.size() && inside[at] == '#')
        return Operand(token, NewUnevaluatedNode());
    }
    // The test for empty is needed because "[]" would give 0 == 0 here; it goes on to ReadPart
    // instead, which finds no "." and fails.
    if (ReadErrorLiteral(inside, 0) == inside.size() && !inside.empty())
      return Operand(token, NewUnevaluatedNode());
    TPart first;
    at = ReadPart(inside, 0, first);
    if (at == std::string_view::npos) return false;
    TPart last;
    const bool area = at < inside.size() && inside[at] == ':';
    if (area) {
      at = ReadPart(inside, at + 1, last);
      if (at == std::string_view::npos) return false;
    }
    // Both sides together must use up the inside; leftover characters fail the formula.
    if (at != inside.size()) return false;
    return Operand(token, Node(first, area ? &last : nullptr));
  }

  // Gives an unevaluated operand for a deleted side, a lone column or row, sides of different
  // kinds as in "[.A1:.C]", an unknown sheet, or a sheet named on the second side alone. The order
  // matters: sheets_ is consulted after the shape is accepted, so a refused shape adds no entry.
  std::unique_ptr<TXLSSyntaxItem> Node(TPart& first, TPart* last) const {
    if (first.Deleted || (last && last->Deleted)) return NewUnevaluatedNode();
    if (!last && first.Kind != TPart::kCell) return NewUnevaluatedNode();
    if (last && last->Kind != first.Kind) return NewUnevaluatedNode();
    int32_t entry = 0;
    if (first.HasSheet) {
      // Naming the same sheet twice, as in "[$S1.A1:$S1.B2]", is one sheet and not a span. The
      // names are compared exactly, letter case included.
      const bool span = last && last->HasSheet && last->Sheet != first.Sheet;
      entry = SheetEntry(sheets_, first.Sheet, span ? std::string_view(last->Sheet) : "");
      if (entry <= 0) return NewUnevaluatedNode();
    } else if (last && last->HasSheet) {
      return NewUnevaluatedNode();
    }
    if (!last) return NewReferenceNode(first.Cell, nullptr, entry);
    TGridCell top = first.Cell;
    TGridCell bottom = last->Cell;
    if (first.Kind == TPart::kColumn) SpanColumns(top, bottom);
    if (first.Kind == TPart::kRow) SpanRows(top, bottom);
    return NewReferenceNode(top, &bottom, entry);
  }

  // A function's name and "(", TRUE, FALSE or a named expression.
  bool Word(TGrammarToken& token) {
    const size_t length = ReadName(text_, pos_);
    if (length == 0) return false;
    const std::string_view word = text_.substr(pos_, length);
    pos_ += length;
    // The "(" must touch the name. After a blank, the name is an operand and the "(" a token of
    // its own.
    if (At(pos_) == '(') {
      ++pos_;
      token.Kind = TGrammarTokenKind::kFunction;
      token.Item = NewCallNode(word, functions_);
      return true;
    }
    return Operand(token, NewWordNode(word, functions_));
  }
};

}  // namespace

// Lookups happen while the text is read, so sheets may have gained entries even when a later token
// makes this return false.
bool LexOpenFormula(std::string_view text, TXLSExternSheet* sheets, const THashFunc& functions,
                    std::vector<TGrammarToken>& tokens) {
  return TOpenFormulaLexer(text, sheets, functions).Run(tokens);
}

}  // namespace tarnwick
