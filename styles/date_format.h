// The date test of number formats: whether a number shown with a format
// text is a date or a time.
#pragma once

#include <string_view>

namespace tarnwick {

// True when the text, converted to the host's 8-bit code page and with a-z
// upper-cased, contains "DD", "MM", "YY", "HH" or "SS" anywhere. Nothing
// else is examined: quoted text and bracketed sections count like any other
// characters ("Pass" is a date format), and single letters ("d/m/y", "h:m")
// do not.
bool IsDateFormatText(std::u16string_view text);

}  // namespace tarnwick
