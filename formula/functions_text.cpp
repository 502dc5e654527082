// The text functions: LEN, LEFT, RIGHT, MID, TRIM, CONCATENATE, REPT,
// EXACT, FIND, SEARCH, SUBSTITUTE, VALUE, TEXT, FIXED and T. Texts are the
// calculator's 8-bit texts; positions count their characters from 1.
#include <cmath>
#include <string>

#include "base/host_conversions.h"
#include "formula/calculator.h"
#include "formula/criteria.h"
#include "formula/function_ids.h"
#include "formula/number_format.h"

namespace tarnwick {

namespace {

// The longest text a function gives.
constexpr size_t kMaxText = 32767;

// The common exit of the text functions: a result over kMaxText becomes kCalcWrongValue and leaves
// value as it was, so callers can return the code directly.
int TextResult(std::string text, TXLSVariant& value) {
  if (text.size() > kMaxText) return kCalcWrongValue;
  value = TXLSVariant::Ansi(std::move(text));
  return kCalcOk;
}

// A count or position argument: truncated, at most kMaxText + 1 (longer
// counts take the whole text).
size_t Count(double x) {
  // The comparison comes before the cast because casting a double that size_t cannot hold is
  // undefined: 2.9 gives 2, 1e300 gives 32768. Callers turn negative numbers away first for the
  // same reason.
  return x >= static_cast<double>(kMaxText) ? kMaxText + 1 : static_cast<size_t>(x);
}

// Only the space character counts; tabs and line ends stay. "  a  b " gives "a b".
std::string Trimmed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  // Runs are already down to one space, so at most one is left to remove at the end.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// SEARCH: the first place from start where pattern matches a part of text,
// or npos.
size_t SearchText(const std::string& pattern, const std::string& text, size_t start) {
  // The place found in the upper-case copy is returned as a place in text, which relies on the
  // folding keeping the length.
  if (!HasWildcards(pattern)) {
    return UpperAscii(text).find(UpperAscii(pattern), start);
  }
  // Each start is tried with its shortest part first. Both loops include text.size(), so the empty
  // part is tried too, even at the end of text. The parts tried grow with the square of the text's
  // length.
  for (size_t at = start; at <= text.size(); ++at) {
    for (size_t end = at; end <= text.size(); ++end) {
      if (WildcardMatch(pattern, std::string_view(text).substr(at, end - at))) return at;
    }
  }
  return std::string::npos;
}

}  // namespace

// LEN, TRIM, VALUE and T of one argument.
int TXLSCalculator::CallTextOfOne(int sheetIndex, const TTokens& tokens, int index,
                                  TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  if (node.Count != 1) return kCalcWrongValue;
  // T needs the argument's own type, so it is handled before the others ask for the argument as
  // text.
  if (node.Function == kT) {
    const int code = ArgValue(sheetIndex, tokens, index, 0, value);
    if (code != kCalcOk) return code;
    if (value.Type() != VarType::AnsiString && value.Type() != VarType::WideString)
      value = TXLSVariant::Ansi(std::string());
    return kCalcOk;
  }
  std::string text;
  const int code = ArgText(sheetIndex, tokens, index, 0, text);
  if (code != kCalcOk) return code;
  if (node.Function == kLen) {
    value = TXLSVariant::Double(static_cast<double>(text.size()));
    return kCalcOk;
  }
  if (node.Function == kTrim) return TextResult(Trimmed(text), value);
  return TextValue(text, value);
}

// LEFT, RIGHT and MID.
int TXLSCalculator::CallTextPart(int sheetIndex, const TTokens& tokens, int index,
                                 TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  const int count = node.Count;
  const bool mid = node.Function == kMid;
  if (mid ? count != 3 : (count < 1 || count > 2)) return kCalcWrongValue;
  std::string text;
  // LEFT and RIGHT take one character when the second argument is absent; for MID, x is the start
  // position.
  double x = 1;
  double length = 0;
  int code = ArgText(sheetIndex, tokens, index, 0, text);
  // Each step runs only while code is kCalcOk, so the first failing argument decides the result
  // and later ones are not evaluated.
  if (code == kCalcOk && count >= 2) code = ArgNumber(sheetIndex, tokens, index, 1, x);
  if (code == kCalcOk && mid) code = ArgNumber(sheetIndex, tokens, index, 2, length);
  if (code != kCalcOk) return code;
  if (mid) {
    if (x < 1 || length < 0) return kCalcWrongValue;
    // x is at least 1 here, so the subtraction cannot wrap. MID("abcdef",2,3) starts at 1 and
    // takes "bcd".
    const size_t start = Count(x) - 1;
    // substr throws for a start beyond the end, hence the test; a length that runs past the end is
    // simply cut short.
    return TextResult(start >= text.size() ? std::string() : text.substr(start, Count(length)),
                      value);
  }
  if (x < 0) return kCalcWrongValue;
  // Without the limit text.size() - n would wrap: RIGHT("abc",5) has n = 3 and gives the whole
  // text.
  const size_t n = std::min(Count(x), text.size());
  return TextResult(node.Function == kLeft ? text.substr(0, n) : text.substr(text.size() - n),
                    value);
}

// CONCATENATE, REPT and EXACT.
int TXLSCalculator::CallTextJoin(int sheetIndex, const TTokens& tokens, int index,
                                 TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  const int count = node.Count;
  std::string text;
  int code = kCalcOk;
  if (node.Function == kConcatenate) {
    for (int i = 0; i < count; ++i) {
      std::string part;
      code = ArgText(sheetIndex, tokens, index, i, part);
      if (code != kCalcOk) return code;
      text += part;
      // Checked after each part, so an overlong result stops the loop before further arguments are
      // evaluated.
      if (text.size() > kMaxText) return kCalcWrongValue;
    }
    return TextResult(std::move(text), value);
  }
  if (count != 2) return kCalcWrongValue;
  code = ArgText(sheetIndex, tokens, index, 0, text);
  if (code != kCalcOk) return code;
  if (node.Function == kExact) {
    std::string other;
    code = ArgText(sheetIndex, tokens, index, 1, other);
    if (code != kCalcOk) return code;
    value = TXLSVariant::Bool(text == other);
    return kCalcOk;
  }
  double x = 0;
  code = ArgNumber(sheetIndex, tokens, index, 1, x);
  if (code != kCalcOk) return code;
  if (x < 0) return kCalcWrongValue;
  const size_t times = Count(x);
  // Dividing avoids an overflow in times * size and refuses before anything is built: for "abc"
  // the limit is 32767 / 3 = 10922 repeats. An empty text is left out because it would divide by
  // zero.
  if (!text.empty() && times > kMaxText / text.size()) return kCalcWrongValue;
  std::string repeated;
  for (size_t i = 0; i < times && !text.empty(); ++i) repeated += text;
  return TextResult(std::move(repeated), value);
}

// FIND (with case, no wildcards) and SEARCH (without case, with wildcards).
int TXLSCalculator::CallTextSearch(int sheetIndex, const TTokens& tokens, int index,
                                   TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  const int count = node.Count;
  if (count < 2 || count > 3) return kCalcWrongValue;
  std::string text;
  std::string within;
  double x = 1;
  int code = ArgText(sheetIndex, tokens, index, 0, text);
  if (code == kCalcOk) code = ArgText(sheetIndex, tokens, index, 1, within);
  if (code == kCalcOk && count == 3) code = ArgNumber(sheetIndex, tokens, index, 2, x);
  if (code != kCalcOk) return code;
  // x < 1 is tested first so that Count gets no negative number. The position just past the last
  // character is allowed: in a text of 3 characters, 4 passes and 5 fails.
  if (x < 1 || Count(x) > within.size() + 1) return kCalcWrongValue;
  const size_t start = Count(x) - 1;
  const size_t at =
      node.Function == kFind ? within.find(text, start) : SearchText(text, within, start);
  if (at == std::string::npos) return kCalcWrongValue;
  value = TXLSVariant::Double(static_cast<double>(at + 1));
  return kCalcOk;
}

// SUBSTITUTE: every instance, or only the one counted (from 1).
int TXLSCalculator::CallSubstitute(int sheetIndex, const TTokens& tokens, int index,
                                   TXLSVariant& value) {
  const int count = tokens.Nodes[index].Count;
  if (count < 3 || count > 4) return kCalcWrongValue;
  std::string text;
  std::string old;
  std::string replacement;
  double x = 0;
  int code = ArgText(sheetIndex, tokens, index, 0, text);
  if (code == kCalcOk) code = ArgText(sheetIndex, tokens, index, 1, old);
  if (code == kCalcOk) code = ArgText(sheetIndex, tokens, index, 2, replacement);
  if (code == kCalcOk && count == 4) code = ArgNumber(sheetIndex, tokens, index, 3, x);
  if (code != kCalcOk) return code;
  if (count == 4 && x < 1) return kCalcWrongValue;
  // An empty old would be found at the same place forever, since the loop below moves on by
  // old.size().
  if (old.empty()) return TextResult(std::move(text), value);
  // 0 stands for every instance; it cannot clash with a counted one, which is at least 1.
  const size_t instance = count == 4 ? Count(x) : 0;
  std::string out;
  size_t from = 0;
  size_t seen = 0;
  // from is the first character not yet copied to out, at the place to search on from. Matches do
  // not overlap: "aaa" with "aa" replaced by "b" gives "ba". For instance 2 of "-" in "a-b-c",
  // replaced by "+", the first match only counts and from stays 0; the second copies "a-b" and
  // "+", and the tail adds "c".
  for (size_t at = text.find(old); at != std::string::npos; at = text.find(old, at)) {
    ++seen;
    if (instance == 0 || seen == instance) {
      out += text.substr(from, at - from) + replacement;
      from = at + old.size();
      if (instance != 0) break;
    }
    at += old.size();
  }
  out += text.substr(from);
  return TextResult(std::move(out), value);
}

// TEXT (a text that is no number stays as it is) and FIXED.
int TXLSCalculator::CallTextFormat(int sheetIndex, const TTokens& tokens, int index,
                                   TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  const int count = node.Count;
  std::string text;
  int code = kCalcOk;
  if (node.Function == kText) {
    if (count != 2) return kCalcWrongValue;
    std::string format;
    code = ArgValue(sheetIndex, tokens, index, 0, value);
    if (code == kCalcOk) code = ArgText(sheetIndex, tokens, index, 1, format);
    if (code != kCalcOk) return code;
    // The conversion works on a copy, so that value still holds the original to return as text
    // when it is no number.
    TXLSVariant number = value;
    if (Convert(number, kWantNumber) != kCalcOk) return Convert(value, kWantText);
    if (!FormatNumber(number.AsDouble(), format, workbook_.Date1904(), text))
      return kCalcWrongValue;
    return TextResult(std::move(text), value);
  }
  if (count < 1 || count > 3) return kCalcWrongValue;
  double x = 0;
  double decimals = 2;
  TXLSVariant plain = TXLSVariant::Bool(false);
  code = ArgNumber(sheetIndex, tokens, index, 0, x);
  if (code == kCalcOk && count >= 2) code = ArgNumber(sheetIndex, tokens, index, 1, decimals);
  if (code == kCalcOk && count == 3)
    code = NodeValue(sheetIndex, tokens, Operand(tokens, index, 2), kWantBoolean, plain);
  if (code != kCalcOk) return code;
  if (decimals > 127) return kCalcWrongValue;
  // The lower limit is applied before the cast, so a huge negative count still fits an int; too
  // many decimals were refused above.
  const int places = static_cast<int>(std::trunc(std::fmax(-127, decimals)));
  std::string format = plain.AsBool() ? "0" : "#,##0";
  // 2 places give "#,##0.00". Zero or negative places add no decimals; for -2 RoundDecimal has
  // already taken 1234 to 1200.
  if (places > 0) format += "." + std::string(static_cast<size_t>(places), '0');
  if (!FormatNumber(RoundDecimal(x, places), format, false, text)) return kCalcWrongValue;
  return TextResult(std::move(text), value);
}

}  // namespace tarnwick
