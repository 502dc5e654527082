// References as formula text: "A1", "$B$2", "A1:C3", "Sheet1!A1",
// "'Sheet1':'Sheet3'!A1:B2" (as the lexer hands them over, quotes dropped)
// into range items, and range items back into cell and area text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "formula/extern_sheet.h"
#include "formula/syntax_item.h"

namespace tarnwick {

// The range item of reference text, or nullptr. Columns A..IU and rows
// 1..65535 are accepted (stored 0-based); a sheet part is found or added in
// externSheets by name and fails when it names no sheet or externSheets is
// nullptr.
std::unique_ptr<TXLSRangeItem> ParseReferenceText(std::string_view text,
                                                  TXLSExternSheet* externSheets);

// "$" for an absolute column, the column letters, "$" for an absolute row,
// the 1-based row; empty for a column outside 0..255 or a row outside
// 0..65535.
std::string CellText(int32_t row, bool rowAbsolute, int32_t col, bool colAbsolute);

// The cell or area part of a reference ("A1", "A1:B2"), or "#REF!" when a
// cell text is empty.
std::string RangeText(const TXLSRangeItem& ref);

}  // namespace tarnwick
