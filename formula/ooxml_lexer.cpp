// Office Open XML formula text into grammar tokens.
#include "formula/ooxml_lexer.h"

#include <string>
#include <utility>

#include "formula/grammar_lexing.h"
#include "formula/grammar_parser.h"

namespace tarnwick {

namespace {

// Splits formula text into tokens with one cursor, pos_, which the methods share. Run skips blanks
// and has Next choose a reader by the first character; the reader fills the token and moves pos_
// past what it took. Text with a sheet part, in quotes, brackets or plain, ends in SheetReference,
// where an entry of 0 or less makes the operand unevaluated. A reader that fails may leave pos_
// moved, and tokens found earlier stay in the vector, so the vector is a whole formula only when
// Run returns true.
class TOoxmlLexer : TGrammarLexer {
 public:
  TOoxmlLexer(std::string_view text, TXLSExternSheet* sheets, const THashFunc& functions)
      : TGrammarLexer(text, sheets, functions) {}

  bool Run(std::vector<TGrammarToken>& tokens) {
    while (true) {
      // Blanks get no token of their own. The flag on the following token is all that is left of
      // them, and the intersection operator depends on it.
      const bool space = SkipBlanks();
      if (pos_ >= text_.size()) return true;
      TGrammarToken token;
      token.SpaceBefore = space;
      if (!Next(token)) return false;
      tokens.push_back(std::move(token));
    }
  }

 private:
  bool Next(TGrammarToken& token) {
    switch (At(pos_)) {
      case '"':
      case '#':
        return ReadLiteralToken(text_, pos_, token);
      case '{':
        return ReadArrayToken(text_, pos_, token);
      case '(':
        return Punctuation(token, TGrammarTokenKind::kOpen);
      case ')':
        return Punctuation(token, TGrammarTokenKind::kClose);
      // No nesting is tracked here, so a union and an argument separator give the same token kind
      // and the parser has to tell them apart.
      case ',':
        return Punctuation(token, TGrammarTokenKind::kListSeparator);
      case ':':
        token.Operator = TGrammarOperator::kRange;
        return Punctuation(token, TGrammarTokenKind::kOperator);
      case '\'':
        return QuotedSheet(token);
      case '[':
        return Bracketed(token);
      default:
        break;
    }
    if (const size_t length = ReadOperator(text_, pos_, token)) {
      pos_ += length;
      return true;
    }
    // This goes before numbers and words because references overlap both: "1:3" begins with a
    // digit and would reach ReadNumber, and "A1" would reach Word.
    if (Reference(token)) return true;
    if (IsDigit(At(pos_)) || At(pos_) == '.') {
      double value = 0;
      const size_t length = ReadNumber(text_, pos_, value);
      if (length == 0) return false;
      pos_ += length;
      return Operand(token, NewNumberNode(value));
    }
    return Word(token);
  }

  // Whether a reference's text may end before at.
  bool Ends(size_t at) const {
    // The character after the cells decides whether they were cells at all. "LOG10(" starts with
    // the shape of a cell, but the "(" makes it a function; likewise "!" marks a sheet name and
    // "[" a table.
    const char c = At(at);
    return !IsNameChar(c) && c != '(' && c != '!' && c != '[';
  }

  // A reference's cells at pos_: a cell, an area of two cells, whole
  // columns or whole rows. The length, or 0.
  size_t ReferenceText(TGridCell& first, TGridCell& last, bool& area) const {
    // The column and row forms below are areas by nature, so just the lone cell clears this.
    area = true;
    if (const size_t n = ReadGridCell(text_, pos_, first); n != 0 && Ends(pos_ + n)) {
      // "A1:B2" is taken whole, with length 2 + 1 + 2 = 5. In "A1:INDEX(B1:B3,2)" no cell follows
      // the colon, so the length is 2 and the ":" becomes a range operator token on the next call.
      // last may have been written by then, so callers must go by area.
      if (At(pos_ + n) == ':') {
        const size_t m = ReadGridCell(text_, pos_ + n + 1, last);
        if (m != 0 && Ends(pos_ + n + 1 + m)) return n + 1 + m;
      }
      area = false;
      return n;
    }
    // A column counts only as half of a pair such as "A:C"; without the second half the text is
    // left to be read as a word. Rows below work alike, a lone "3" being left to the number
    // reader.
    if (const size_t n = ReadGridColumn(text_, pos_, first); n != 0 && At(pos_ + n) == ':') {
      const size_t m = ReadGridColumn(text_, pos_ + n + 1, last);
      if (m != 0 && Ends(pos_ + n + 1 + m)) {
        SpanColumns(first, last);
        return n + 1 + m;
      }
    }
    if (const size_t n = ReadGridRow(text_, pos_, first); n != 0 && At(pos_ + n) == ':') {
      const size_t m = ReadGridRow(text_, pos_ + n + 1, last);
      if (m != 0 && Ends(pos_ + n + 1 + m)) {
        SpanRows(first, last);
        return n + 1 + m;
      }
    }
    return 0;
  }

  // A reference without a sheet part.
  bool Reference(TGrammarToken& token) {
    TGridCell first;
    TGridCell last;
    bool area = false;
    const size_t length = ReferenceText(first, last, area);
    if (length == 0) return false;
    pos_ += length;
    // Entry 0 means here that no sheet was written, while SheetReference takes 0 for a sheet that
    // was not found.
    return Operand(token, NewReferenceNode(first, area ? &last : nullptr, 0));
  }

  // What follows a sheet part's "!": cells of the sheets of entry (an
  // unevaluated operand for entry <= 0), "#REF!", or a name of the sheet.
  bool SheetReference(TGrammarToken& token, int32_t entry) {
    TGridCell first;
    TGridCell last;
    bool area = false;
    // The cells are consumed even when the sheet is unknown, so lexing goes on after them and the
    // formula still gets its other tokens.
    if (const size_t length = ReferenceText(first, last, area)) {
      pos_ += length;
      return Operand(token, entry > 0 ? NewReferenceNode(first, area ? &last : nullptr, entry)
                                      : NewUnevaluatedNode());
    }
    size_t length = ReadErrorLiteral(text_, pos_);
    if (length == 0) length = ReadName(text_, pos_);
    if (length == 0) return false;
    pos_ += length;
    return Operand(token, NewUnevaluatedNode());
  }

  // 'Sheet name'! or 'First:Last'!; a name with "[" is another workbook's.
  bool QuotedSheet(TGrammarToken& token) {
    std::string name;
    if (!ReadQuoted(text_, pos_, '\'', name) || At(pos_) != '!') return false;
    ++pos_;
    // The -1 skips the sheet lookup, so another workbook's name never reaches sheets_, yet the
    // text after the "!" must still be well formed.
    if (name.find('[') != std::string::npos) return SheetReference(token, -1);
    const size_t colon = name.find(':');
    const std::string_view names(name);
    return SheetReference(
        token, colon == std::string::npos
                   ? SheetEntry(sheets_, names, {})
                   : SheetEntry(sheets_, names.substr(0, colon), names.substr(colon + 1)));
  }

  // Moves past the balanced brackets at pos_, in which "'" escapes the
  // character after it; false when they do not close.
  bool SkipBrackets() {
    // Call this with pos_ on a "[". For "[[#All],[Col]]" depth runs 1, 2, 1, 2, 1, 0 and the last
    // bracket ends it. In "[a']b]" the quote hides the first "]" from the count.
    int depth = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '\'') {
        if (pos_ < text_.size()) ++pos_;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']' && --depth == 0) {
        return true;
      }
    }
    return false;
  }

  // "[1]Sheet1!A1", "[1]!Name", or a structured reference without its
  // table ("[@Col]").
  bool Bracketed(TGrammarToken& token) {
    if (!SkipBrackets()) return false;
    if (At(pos_) == '!') {
      ++pos_;
      return SheetReference(token, -1);
    }
    // The names are measured ahead of pos_, which moves only once a "!" proves them to be sheet
    // names. Otherwise it stays just behind the brackets.
    const size_t name = ReadName(text_, pos_);
    if (name != 0 && At(pos_ + name) == '!') {
      pos_ += name + 1;
      return SheetReference(token, -1);
    }
    if (name != 0 && At(pos_ + name) == ':') {
      const size_t last = ReadName(text_, pos_ + name + 1);
      if (last != 0 && At(pos_ + name + 1 + last) == '!') {
        pos_ += name + 1 + last + 1;
        return SheetReference(token, -1);
      }
    }
    return Operand(token, NewUnevaluatedNode());
  }

  // A function's name and "(", a sheet part, a structured reference, TRUE,
  // FALSE or a defined name.
  bool Word(TGrammarToken& token) {
    const size_t length = ReadName(text_, pos_);
    if (length == 0) return false;
    const std::string_view word = text_.substr(pos_, length);
    const size_t after = pos_ + length;
    pos_ = after;
    switch (At(after)) {
      case '(':
        // The "(" belongs to the function token, so no kOpen token follows a function's name.
        ++pos_;
        token.Kind = TGrammarTokenKind::kFunction;
        token.Item = NewCallNode(word, functions_);
        return true;
      case '!':
        ++pos_;
        return SheetReference(token, SheetEntry(sheets_, word, {}));
      case '[':
        if (!SkipBrackets()) return false;
        return Operand(token, NewUnevaluatedNode());
      // "Jan:Mar!A1" spans two sheets. Without the "!" the first word becomes an operand by
      // itself, and pos_ is left on the ":" for the next token.
      case ':': {
        const size_t last = ReadName(text_, after + 1);
        if (last != 0 && At(after + 1 + last) == '!') {
          pos_ = after + 1 + last + 1;
          return SheetReference(token, SheetEntry(sheets_, word, text_.substr(after + 1, last)));
        }
        break;
      }
      default:
        break;
    }
    return Operand(token, NewWordNode(word, functions_));
  }
};

}  // namespace

bool LexOoxmlFormula(std::string_view text, TXLSExternSheet* sheets, const THashFunc& functions,
                     std::vector<TGrammarToken>& tokens) {
  return TOoxmlLexer(text, sheets, functions).Run(tokens);
}

}  // namespace tarnwick
