// The text of a cell value as the board gets it: 8-bit text in the host's
// code page, made with the host's number, date and logical conversions.
// The poll cuts it to the 3 characters of a slot.
#pragma once

#include <optional>
#include <string>

#include "base/variant.h"

namespace tarnwick {

// By the kind of the value: Empty gives an empty text; a wide string its
// WideToAnsi form; an 8-bit string itself; a double NumberToText; a date
// DateToText; a logical BoolToText ("True", "False"); an integer kind its
// decimal digits with "-" when negative. Null, errors, arrays and every
// other kind have no text (nullopt).
std::optional<std::string> CellValueToText(const TXLSVariant& value);

}  // namespace tarnwick
