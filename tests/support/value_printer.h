// The one text form of a cell value in tests, for tables of expected values
// and for GoogleTest's failure messages.
#pragma once

#include <ostream>
#include <string>

#include "base/variant.h"

namespace tarnwick {

namespace test {

// "Empty", "Null", "n:12.5" (a number), "d:45366.5" (a date serial),
// "b:TRUE", "b:FALSE", "i:7" (an integer kind), "s:text" (wide text as
// UTF-8), "a:text" (8-bit text), "e:7" (an error code), "array", or
// "type:N" for any other kind. Numbers are written with 15 significant
// digits, or with as many more as it takes to tell them from every other
// double (at most 17), with no regard to the host's settings.
std::string ValueText(const TXLSVariant& value);

}  // namespace test

// How GoogleTest shows a value: its ValueText.
void PrintTo(const TXLSVariant& value, std::ostream* out);

}  // namespace tarnwick
