// The criteria of COUNTIF, SUMIF and AVERAGEIF, and the wildcard match
// they, SEARCH and the exact lookups share.
#pragma once

#include <string>
#include <string_view>

#include "base/variant.h"

namespace tarnwick {

// Whether text matches pattern, letters A-Z compared without case: "*"
// matches any run of characters, "?" any one, "~" makes the character
// after it literal.
bool WildcardMatch(std::string_view pattern, std::string_view text);
// Whether pattern holds a "*", "?" or "~".
bool HasWildcards(std::string_view pattern);

// A criterion: a number or a boolean matches the cells equal to it; a text
// may begin with "=", "<>", "<", "<=", ">" or ">=", and the rest compares
// as a number when it reads as one (a number cell against it; with "=" a
// text cell reading the same too), as a boolean for TRUE and FALSE, else as
// text without case, "=" and "<>" with wildcards. "" and "=" match empty
// cells (and empty texts), "<>" every cell that holds a value.
class TXLSCriterion {
 public:
  explicit TXLSCriterion(const TXLSVariant& criterion);
  // Whether a cell's value matches; Empty and Null stand for an empty cell.
  bool Matches(const TXLSVariant& value) const;

 private:
  enum TOperator { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual };
  enum TKind { kNumber, kBoolean, kText, kEmpty };

  bool Holds(int order) const;

  TOperator operator_ = kEqual;
  TKind kind_ = kEmpty;
  double number_ = 0;
  bool boolean_ = false;
  std::string text_;  // upper case
  std::string raw_;   // the text after the operator, as given
};

}  // namespace tarnwick
