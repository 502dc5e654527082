// The plain decimal first, from_chars for the rest.
#include "base/decimal_number.h"

#include <charconv>
#include <cstdint>

namespace tarnwick {

namespace {

// Scans the text once, gathering its digits into an integer and counting those after the point,
// then divides by a power of ten. PlainDecimal refuses whatever could make that inexact or is not
// plain, and ParseDecimalNumber then hands the same text to from_chars.
constexpr uint64_t kExactBelow = uint64_t{1} << 53;
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The plain decimal at text; false for any other text.
bool PlainDecimal(std::string_view text, double& value) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = at != end && *at == '-';
  if (negative) ++at;
  uint64_t digits = 0;
  int count = 0;
  int after_point = 0;
  bool point = false;
  for (; at != end; ++at) {
    const char c = *at;
    if (c >= '0' && c <= '9') {
      // Nineteen digits always fit in 64 bits, so the sum below cannot wrap; leading zeros count
      // too.
      if (++count > 19) return false;
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      after_point += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit, and one after a point.
  if (count == 0 || (point && after_point == 0) || digits >= kExactBelow ||
      after_point >= static_cast<int>(std::size(kPowersOfTen)))
    return false;
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[after_point];
  // Negating the double rather than the integer keeps the sign of "-0".
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool ParseDecimalNumber(std::string_view text, double& value) {
  if (PlainDecimal(text, value)) return true;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test rejects trailing characters: "1.5x" returns false, though value has by then been
  // set to 1.5.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

}  // namespace tarnwick
