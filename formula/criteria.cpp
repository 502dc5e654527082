// Criteria and wildcards.
#include "formula/criteria.h"

#include <cmath>

#include "base/host_conversions.h"

namespace tarnwick {

namespace {

// Splits a criterion such as ">=10" or "a*" once into an operator and a typed operand, then tests
// values against it. The constructor tries the operand as empty, number, boolean and at last text,
// and Matches branches on that kind. Against a number, boolean or text operand, a value of another
// type satisfies "<>" alone, except that "=" accepts a text reading as the number.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsTextValue(const TXLSVariant& v) {
  return v.Type() == VarType::AnsiString || v.Type() == VarType::WideString;
}

std::string TextOf(const TXLSVariant& v) {
  return v.Type() == VarType::WideString ? WideToAnsi(v.AsWide()) : v.AsAnsi();
}

int Order(double a, double b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

// "~" counts as well, since WildcardMatch takes it as an escape.
bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?~") != std::string_view::npos;
}

// Iterative, with the position of the last "*" to fall back to: linear in
// practice, quadratic at worst.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0;
  size_t t = 0;
  size_t star = std::string_view::npos;
  size_t resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
      continue;
    }
    if (p < pattern.size()) {
      char wanted = pattern[p];
      size_t width = 1;
      bool any = wanted == '?';
      // "~*" stands for a star itself; a "~" ending the pattern stands for itself.
      if (wanted == '~' && p + 1 < pattern.size()) {
        wanted = pattern[p + 1];
        width = 2;
        any = false;
      }
      if (any || Upper(wanted) == Upper(text[t])) {
        p += width;
        ++t;
        continue;
      }
    }
    // Lets the last star take one more character and retries behind it. For "a*bc" on "abbc", "c"
    // fails at the second "b", so matching resumes there with "b" and succeeds.
    if (star == std::string_view::npos) return false;
    p = star + 1;
    t = ++resume;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over besides stars means the text ran out early: "ab?" fails on "ab".
  return p == pattern.size();
}

TXLSCriterion::TXLSCriterion(const TXLSVariant& criterion) {
  if (criterion.IsNumeric()) {
    kind_ = kNumber;
    number_ = criterion.AsDouble();
    return;
  }
  if (criterion.Type() == VarType::Boolean) {
    kind_ = kBoolean;
    boolean_ = criterion.AsBool();
    return;
  }
  if (!IsTextValue(criterion)) return;  // Empty or Null: empty cells
  const std::string whole = TextOf(criterion);
  std::string_view text = whole;
  // Longer prefixes come first: were "<" tried before "<=", "<=5" would leave the operand "=5".
  static constexpr struct {
    const char* Prefix;
    TOperator Op;
  } kPrefixes[] = {{"<=", kLessEqual}, {">=", kGreaterEqual}, {"<>", kNotEqual},
                   {"<", kLess},       {">", kGreater},       {"=", kEqual}};
  for (const auto& prefix : kPrefixes) {
    const std::string_view p(prefix.Prefix);
    if (text.substr(0, p.size()) == p) {
      operator_ = prefix.Op;
      text.remove_prefix(p.size());
      break;
    }
  }
  raw_ = std::string(text);
  if (raw_.empty()) {
    kind_ = kEmpty;
    return;
  }
  double x = 0;
  // A text that reads as an infinite number goes on to be taken as text.
  if (TextToNumber(raw_, x) && std::isfinite(x)) {
    kind_ = kNumber;
    number_ = x;
    return;
  }
  text_ = UpperAscii(raw_);
  if (text_ == "TRUE" || text_ == "FALSE") {
    kind_ = kBoolean;
    boolean_ = text_ == "TRUE";
    return;
  }
  kind_ = kText;
}

// order is negative, 0 or positive as the value lies before, at or after the operand; the default
// case is kGreaterEqual.
bool TXLSCriterion::Holds(int order) const {
  switch (operator_) {
    case kEqual:
      return order == 0;
    case kNotEqual:
      return order != 0;
    case kLess:
      return order < 0;
    case kLessEqual:
      return order <= 0;
    case kGreater:
      return order > 0;
    default:
      return order >= 0;
  }
}

bool TXLSCriterion::Matches(const TXLSVariant& value) const {
  const bool empty =
      value.IsEmpty() || value.IsNull() || (IsTextValue(value) && TextOf(value).empty());
  switch (kind_) {
    case kEmpty:
      if (operator_ == kEqual) return empty;
      // An empty text passes here and under "=" alike, whereas an Empty or Null value passes under
      // "=" alone.
      if (operator_ == kNotEqual) return !value.IsEmpty() && !value.IsNull();
      return false;
    case kNumber:
      if (value.IsNumeric()) return Holds(Order(value.AsDouble(), number_));
      if (operator_ == kEqual && IsTextValue(value)) {
        double x = 0;
        return TextToNumber(TextOf(value), x) && x == number_;
      }
      return operator_ == kNotEqual;
    case kBoolean:
      // FALSE counts as 0 and TRUE as 1, so "<TRUE" holds for FALSE.
      if (value.Type() == VarType::Boolean)
        return Holds(static_cast<int>(value.AsBool()) - static_cast<int>(boolean_));
      return operator_ == kNotEqual;
    default: {  // kText
      if (!IsTextValue(value)) return operator_ == kNotEqual;
      const std::string text = TextOf(value);
      if (operator_ == kEqual) return WildcardMatch(raw_, text);
      if (operator_ == kNotEqual) return !WildcardMatch(raw_, text);
      // Wildcards mean nothing to the ordering operators: ">a*" compares with the plain text "A*".
      const int c = UpperAscii(text).compare(text_);
      return Holds(c < 0 ? -1 : c > 0 ? 1 : 0);
    }
  }
}

}  // namespace tarnwick
