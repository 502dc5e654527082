// The three sections of a page header or footer text.
#pragma once

#include <string_view>

#include "model/page_setup.h"

namespace tarnwick {

// Splits the text at the section codes "&L", "&C" and "&R" into the left,
// centre and right parts; a code whose "&" is itself escaped ("&&L") is
// text. Text before the first code belongs to the centre, where a
// spreadsheet shows it. Every other code stays in its part as written.
TXLSHeaderFooter SplitHeaderFooter(std::u16string_view text);

}  // namespace tarnwick
