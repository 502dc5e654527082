// A1-style cell references ("B7", "IV65536") as ranges are created from
// them: letters for the column, digits for the row, no "$".
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// Reads a reference case-insensitively into 0-based row and column. False
// (row and column unchanged) for a text shorter than 2 characters, one not
// starting with a letter, or a row outside 1..65536 or a column outside
// 1..256.
bool ParseA1Reference(std::string_view text, int& row, int& col);

// The letters of a 0-based column: "A".."Z" for columns 0..25, two letters
// for 26..255.
std::string ColumnLetters(int col);

// The reference of a 0-based position: the column letters, then the row
// number + 1.
std::string A1Reference(int row, int col);

}  // namespace tarnwick
