// The shared pieces of the XML formula grammars.
#include "formula/grammar_lexing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/host_conversions.h"
#include "base/utf8.h"
#include "formula/grammar_parser.h"

namespace tarnwick {

namespace {

// The last row and column that formula text and token arrays hold (row
// 65535, column IU, 0-based): whole columns and rows end there.
constexpr int32_t kLastTextRow = 65534;
constexpr int32_t kLastTextCol = 254;

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Folds ASCII letters alone, whatever the locale, so bytes of multi-byte UTF-8 characters pass
// through unchanged.
char Folded(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns the number of digits, not the end position.
size_t ReadDigits(std::string_view text, size_t pos) {
  size_t end = pos;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - pos;
}

// Letters at pos as a 0-based column within the grid: the count read, or 0.
size_t ReadColumnLetters(std::string_view text, size_t pos, int32_t& col) {
  // Letters are base 26 digits from 1 to 26: "AA" is 26 + 1 = 27, so col 26. "XFD" is 16384 and
  // the last column accepted; "XFE" gives 0. A fourth letter is left unread for the caller to deal
  // with, and col is set only on success.
  size_t count = 0;
  int32_t value = 0;
  while (pos + count < text.size() && count < 3 && IsLetter(text[pos + count])) {
    value = value * 26 + (Folded(text[pos + count]) - 'A' + 1);
    ++count;
  }
  if (count == 0 || value > kGridCols) return 0;
  col = value - 1;
  return count;
}

// Digits at pos as a 0-based row within the grid: the count read, or 0.
size_t ReadRowDigits(std::string_view text, size_t pos, int32_t& row) {
  const size_t count = ReadDigits(text, pos);
  // Seven digits are enough for 1048576 and keep value far from overflow. Leading zeros count
  // towards the seven, and row 0 is refused below.
  if (count == 0 || count > 7) return 0;
  int32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value * 10 + (text[pos + i] - '0');
  if (value < 1 || value > kGridRows) return 0;
  row = value - 1;
  return count;
}

// Sets absolute either way and returns the length, so callers can add it to their position without
// a branch.
size_t ReadDollar(std::string_view text, size_t pos, bool& absolute) {
  absolute = pos < text.size() && text[pos] == '$';
  return absolute ? 1 : 0;
}

// Matching is by prefix and the first hit wins. No entry is a prefix of another, so their order
// does not matter; a new entry must keep that true or stand before the shorter one.
constexpr std::string_view kErrorLiterals[] = {
    "#NULL!",    "#DIV/0!",    "#VALUE!",   "#REF!",    "#NAME?",       "#NUM!",
    "#N/A",      "#SPILL!",    "#CALC!",    "#FIELD!",  "#BUSY!",       "#BLOCKED!",
    "#CONNECT!", "#EXTERNAL!", "#UNKNOWN!", "#PYTHON!", "#GETTING_DATA"};

}  // namespace

// "$B$12" gives length 5, Col 1 and Row 11, both absolute. On a return of 0 cell may be partly
// filled, so use it only after a success. What follows the digits is not looked at: "AB12C" reads
// as 4 characters.
size_t ReadGridCell(std::string_view text, size_t pos, TGridCell& cell) {
  size_t at = pos + ReadDollar(text, pos, cell.ColAbsolute);
  const size_t letters = ReadColumnLetters(text, at, cell.Col);
  if (letters == 0) return 0;
  at += letters;
  at += ReadDollar(text, at, cell.RowAbsolute);
  const size_t digits = ReadRowDigits(text, at, cell.Row);
  if (digits == 0) return 0;
  return at + digits - pos;
}

// Leaves the row fields alone; SpanColumns can fill them for a whole column.
size_t ReadGridColumn(std::string_view text, size_t pos, TGridCell& cell) {
  const size_t dollar = ReadDollar(text, pos, cell.ColAbsolute);
  const size_t letters = ReadColumnLetters(text, pos + dollar, cell.Col);
  return letters == 0 ? 0 : dollar + letters;
}

size_t ReadGridRow(std::string_view text, size_t pos, TGridCell& cell) {
  const size_t dollar = ReadDollar(text, pos, cell.RowAbsolute);
  const size_t digits = ReadRowDigits(text, pos + dollar, cell.Row);
  return digits == 0 ? 0 : dollar + digits;
}

// Takes no leading sign. ".5" and "5." are numbers, but "." alone is not, as the mantissa needs a
// digit on either side.
size_t ReadNumber(std::string_view text, size_t pos, double& value) {
  size_t end = pos + ReadDigits(text, pos);
  size_t mantissa = end - pos;
  if (end < text.size() && text[end] == '.') {
    const size_t fraction = ReadDigits(text, end + 1);
    mantissa += fraction;
    end += 1 + fraction;
  }
  if (mantissa == 0) return 0;
  if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
    size_t at = end + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const size_t exponent = ReadDigits(text, at);
    // An exponent without digits fails the whole read instead of stopping before the E: "1E+"
    // gives 0, not 1.
    if (exponent == 0) return 0;
    end = at + exponent;
  }
  // from_chars does not look at the locale; it takes no "+" in the exponent.
  std::string digits(text.substr(pos, end - pos));
  digits.erase(std::remove(digits.begin(), digits.end(), '+'), digits.end());
  const char* last = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), last, value);
  // Besides a parse error or unread characters, this turns away numbers beyond a double's range,
  // such as 1E999.
  if (error != std::errc() || stop != last || !std::isfinite(value)) return 0;
  return end - pos;
}

size_t ReadErrorLiteral(std::string_view text, size_t pos) {
  if (pos >= text.size() || text[pos] != '#') return 0;  // every literal starts with "#"
  for (const std::string_view literal : kErrorLiterals)
    if (StartsWithFolded(text.substr(pos), literal)) return literal.size();
  return 0;
}

// The cast matters where char is signed: there bytes from 0x80 up are negative and would fail the
// comparison.
bool IsNameChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '\\' || c == '?' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The run may start with a digit or a dot; whether that can begin a name is for the caller to
// decide.
size_t ReadName(std::string_view text, size_t pos) {
  size_t end = pos;
  while (end < text.size() && IsNameChar(text[end])) ++end;
  return end - pos;
}

// pos must lie within text, as the first character is read unchecked. Kind is set before the
// switch, so token is changed even when the result is 0.
size_t ReadOperator(std::string_view text, size_t pos, TGrammarToken& token) {
  const char c = text[pos];
  const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
  token.Kind = TGrammarTokenKind::kOperator;
  switch (c) {
    case '+':
      token.Operator = TGrammarOperator::kAdd;
      return 1;
    case '-':
      token.Operator = TGrammarOperator::kSubtract;
      return 1;
    case '*':
      token.Operator = TGrammarOperator::kMultiply;
      return 1;
    case '/':
      token.Operator = TGrammarOperator::kDivide;
      return 1;
    case '^':
      token.Operator = TGrammarOperator::kPower;
      return 1;
    case '&':
      token.Operator = TGrammarOperator::kConcat;
      return 1;
    case '=':
      token.Operator = TGrammarOperator::kEqual;
      return 1;
    case '<':
      // The two-character operators are tested first, or "<>" would read as "<" followed by ">".
      // At the end of text next is NUL, so a lone "<" stays one character.
      if (next == '>') {
        token.Operator = TGrammarOperator::kNotEqual;
        return 2;
      }
      token.Operator = next == '=' ? TGrammarOperator::kLessEqual : TGrammarOperator::kLess;
      return next == '=' ? 2 : 1;
    case '>':
      token.Operator = next == '=' ? TGrammarOperator::kGreaterEqual : TGrammarOperator::kGreater;
      return next == '=' ? 2 : 1;
    case '%':
      // Percent has a kind of its own, and Operator is left as it was.
      token.Kind = TGrammarTokenKind::kPercent;
      return 1;
    default:
      return 0;
  }
}

std::unique_ptr<TXLSSyntaxItem> NewWordNode(std::string_view word, const THashFunc& functions) {
  if (EqualsFolded(word, "TRUE") || EqualsFolded(word, "FALSE"))
    return NewBooleanNode(EqualsFolded(word, "TRUE"), functions);
  return NewUnevaluatedNode();
}

bool ReadArrayToken(std::string_view text, size_t& pos, TGrammarToken& token) {
  // Skips the opening brace, which the caller has already seen. The constants are passed over
  // without being checked or kept; on failure pos stays where the reading stopped.
  ++pos;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '}') {
      ++pos;
      token.Kind = TGrammarTokenKind::kOperand;
      token.Item = NewUnevaluatedNode();
      return true;
    }
    if (c == '{') return false;
    // Strings are skipped as a whole so that braces in them do not count: {"a}b",1} ends at its
    // last brace. ReadQuoted has already moved pos past the closing quote, hence the continue.
    if (c == '"') {
      std::string content;
      if (!ReadQuoted(text, pos, '"', content)) return false;
      continue;
    }
    ++pos;
  }
  return false;
}

// pos must lie within text. On failure it stays where it was, unlike in ReadArrayToken. The node
// for an error literal does not record which error it was.
bool ReadLiteralToken(std::string_view text, size_t& pos, TGrammarToken& token) {
  token.Kind = TGrammarTokenKind::kOperand;
  if (text[pos] == '"') {
    std::string content;
    if (!ReadQuoted(text, pos, '"', content)) return false;
    token.Item = NewStringNode(content);
    return true;
  }
  const size_t length = ReadErrorLiteral(text, pos);
  if (length == 0) return false;
  pos += length;
  token.Item = NewUnevaluatedNode();
  return true;
}

bool ReadQuoted(std::string_view text, size_t& pos, char quote, std::string& content) {
  content.clear();
  size_t at = pos + 1;
  while (at < text.size()) {
    if (text[at] == quote) {
      // A quote followed by another adds one quote and reading goes on: "a""b" gives a"b. A single
      // one, also at the very end of text, closes the string.
      if (at + 1 < text.size() && text[at + 1] == quote) {
        content += quote;
        at += 2;
        continue;
      }
      pos = at + 1;
      return true;
    }
    content += text[at++];
  }
  return false;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Folded(text[i]) != Folded(prefix[i])) return false;
  return true;
}

bool EqualsFolded(std::string_view text, std::string_view word) {
  return text.size() == word.size() && StartsWithFolded(text, word);
}

int32_t SheetEntry(TXLSExternSheet* sheets, std::string_view first, std::string_view last) {
  if (!sheets || first.empty()) return -1;
  const int32_t entry = sheets->FindOrAddByNames(Utf8ToWide(first), Utf8ToWide(last));
  // Entry 0 counts as a failure too, because NewReferenceNode takes 0 for the formula's own sheet.
  return entry > 0 ? entry : -1;
}

std::unique_ptr<TXLSSyntaxItem> NewNumberNode(double value) {
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeNumber);
  node->Number = value;
  return node;
}

std::unique_ptr<TXLSSyntaxItem> NewStringNode(std::string_view text) {
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeString);
  node->Text = WideToAnsi(Utf8ToWide(text));
  return node;
}

std::unique_ptr<TXLSSyntaxItem> NewBooleanNode(bool value, const THashFunc& functions) {
  return NewCallNode(value ? "TRUE" : "FALSE", functions);
}

std::unique_ptr<TXLSSyntaxItem> NewCallNode(std::string_view name, const THashFunc& functions) {
  // The prefixes are stripped only for the lookup. A function that is found takes the table's
  // spelling; an unknown one keeps name with its prefixes.
  const THashFuncEntry* entry = functions.FindFunction(UpperAscii(WithoutFunctionPrefixes(name)));
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeFunction);
  node->Code = entry ? entry->Id : kNamedCallFunctionId;
  node->Text = entry ? entry->Name : std::string(name);
  return node;
}

std::unique_ptr<TXLSSyntaxItem> NewReferenceNode(const TGridCell& first, const TGridCell* last,
                                                 int32_t externIndex) {
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeReference);
  node->Reference = std::make_unique<TXLSRangeItem>();
  TXLSRangeItem& ref = *node->Reference;
  // Any externIndex above 0 selects the 3-D kinds. The -1 of a failed SheetEntry would give a
  // local reference, so callers must deal with it before they get here.
  ref.RefKind =
      last ? (externIndex > 0 ? kRef3dArea : kRefArea) : (externIndex > 0 ? kRef3dCell : kRefCell);
  ref.ExternIndex = externIndex;
  TGridCell top = first;
  TGridCell bottom = last ? *last : first;
  // Rows and columns are put in order separately, each with its own absolute flag: $B5:A$1 becomes
  // A$1:$B5.
  if (bottom.Row < top.Row) {
    std::swap(top.Row, bottom.Row);
    std::swap(top.RowAbsolute, bottom.RowAbsolute);
  }
  if (bottom.Col < top.Col) {
    std::swap(top.Col, bottom.Col);
    std::swap(top.ColAbsolute, bottom.ColAbsolute);
  }
  // Done after the ordering, and only for areas that end at the grid's edge: A1:A1048576 ends at
  // row 65535, while an end at row 70000 stays. The max keeps the end from falling before the
  // start when the area begins beyond that row.
  if (last && bottom.Row == kGridRows - 1) bottom.Row = std::max(top.Row, kLastTextRow);
  if (last && bottom.Col == kGridCols - 1) bottom.Col = std::max(top.Col, kLastTextCol);
  ref.FirstRow = top.Row;
  ref.FirstRowAbsolute = top.RowAbsolute;
  ref.FirstCol = top.Col;
  ref.FirstColAbsolute = top.ColAbsolute;
  // A single cell leaves the last corner at 0 and not absolute instead of repeating the first.
  ref.LastRow = last ? bottom.Row : 0;
  ref.LastRowAbsolute = last && bottom.RowAbsolute;
  ref.LastCol = last ? bottom.Col : 0;
  ref.LastColAbsolute = last && bottom.ColAbsolute;
  return node;
}

// Col is left alone, so first and last may still be in reverse order; NewReferenceNode sorts them.
void SpanColumns(TGridCell& first, TGridCell& last) {
  first.Row = 0;
  last.Row = kLastTextRow;
  first.RowAbsolute = last.RowAbsolute = true;
}

void SpanRows(TGridCell& first, TGridCell& last) {
  first.Col = 0;
  last.Col = kLastTextCol;
  first.ColAbsolute = last.ColAbsolute = true;
}

}  // namespace tarnwick
