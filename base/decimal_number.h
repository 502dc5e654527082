// The number of a value's text ("-9230.36", "1.5E-3") as std::from_chars
// reads it, but faster for what XML files write most: a plain decimal
// (optional "-", digits, optional "." and digits) of at most 19 digits
// whose digits make an integer below 2^53 and that has at most 22 digits
// after the point is that integer divided by a power of ten, both exact
// doubles, so the one rounding of the division gives the correctly rounded
// value, bit for bit what from_chars gives. Every other text goes to
// from_chars.
#pragma once

#include <string_view>

namespace tarnwick {

// True with value when the whole of text is a number from_chars reads.
bool ParseDecimalNumber(std::string_view text, double& value);

}  // namespace tarnwick
