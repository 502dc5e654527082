// Cell references of the worksheet parts ("B2", "$B$2", "A1:C3"), read into
// 0-based positions that may lie far beyond the model's sheet.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick {

// A position taken from a reference: row and column as written minus 1,
// saturated at kFarAway for absurd numbers.
struct TCellPosition {
  int64_t Row = 0;
  int64_t Col = 0;
};

inline constexpr int64_t kFarAway = int64_t{1} << 40;

// "B2" into row 1, col 1; "$" signs are allowed before each part. False for
// anything else (an empty text, letters or digits missing, other trailing
// characters).
bool ParseCellReference(std::string_view text, TCellPosition& position);
// Only the column letters ("B", or "B7" taking the letters): false when
// there are none.
bool ParseColumnLetters(std::string_view text, int64_t& col);
// "A1:C3" or a single cell "B2" (first == last).
bool ParseRangeReference(std::string_view text, TCellPosition& first, TCellPosition& last);
// A decimal integer of the whole text, saturated at kFarAway; false when
// the text is empty or holds anything but digits.
bool ParseDecimal(std::string_view text, int64_t& value);

}  // namespace tarnwick
