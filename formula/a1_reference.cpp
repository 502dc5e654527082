// A1 references in both directions.
#include "formula/a1_reference.h"

namespace tarnwick {

namespace {

// A sheet's rows and columns, counted from 1.
constexpr int kRows = 65536;
constexpr int kColumns = 256;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

bool ParseA1Reference(std::string_view text, int& row, int& col) {
  if (text.size() < 2) return false;
  const char first = Upper(text[0]);
  const char second = Upper(text[1]);
  if (!IsLetter(first)) return false;
  // Counted from 1, as 'A' is 64 + 1; "IV" gives 9 * 26 + 22 = 256.
  int column = first - 64;
  size_t digits = 1;
  if (IsLetter(second)) {
    column = column * 26 + (second - 64);
    digits = 2;
  }
  // Letters alone, such as "AB", end here; a third letter fails in the digit loop.
  if (digits >= text.size()) return false;
  int number = 0;
  for (size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
    // Tested after each digit, so a long run of digits cannot overflow number.
    if (number > kRows) return false;
  }
  if (number < 1 || column > kColumns) return false;
  // Written only once every check has passed, which keeps the caller's values on failure.
  row = number - 1;
  col = column - 1;
  return true;
}

std::string ColumnLetters(int col) {
  std::string text;
  if (col < 26) {
    text += static_cast<char>('A' + col);
  } else {
    // The first letter has no zero, hence the - 1: column 26 gives "AA", 255 gives 8 and 21, "IV".
    text += static_cast<char>('A' + col / 26 - 1);
    text += static_cast<char>('A' + col % 26);
  }
  return text;
}

std::string A1Reference(int row, int col) {
  return ColumnLetters(col) + std::to_string(row + 1);
}

}  // namespace tarnwick
