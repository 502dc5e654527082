// Number-format codes applied to a number, as TEXT and FIXED give it: up
// to four sections separated by ";" (positive, negative, zero, text),
// digit placeholders "0", "#" and "?", ".", "," (grouping, or after the
// digits a division by 1000), "%", "E+"/"E-" exponents, "General"; the date
// and time codes d, dd, ddd, dddd, m to mmmmm, yy, yyyy, h, hh, m, mm (a
// minute after an hour or before a second), s, ss with fractions, [h],
// [m], [s] elapsed, AM/PM and A/P; literal text in quotes, after "\" and
// the usual punctuation. Colours and other bracketed codes are skipped.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The text of x in format, dates in the 1904 system when date1904; false
// when the format has more than four sections or a date code meets a
// number that is no date (negative or past 9999-12-31).
bool FormatNumber(double x, std::string_view format, bool date1904, std::string& text);
// x rounded half away from zero to digits decimals (a negative count
// rounds left of the point), after taking it to 15 significant digits so
// that 2.675 rounds as the decimal it shows.
double RoundDecimal(double x, int digits);

}  // namespace tarnwick
