// Reading A1 references.
#include "xlsx/cell_reference.h"

namespace tarnwick {

namespace {

// Letters from at: the column, 0-based; false when there are none.
bool Letters(std::string_view text, size_t& at, int64_t& col) {
  if (at < text.size() && text[at] == '$') ++at;
  int64_t value = 0;
  const size_t first = at;
  for (; at < text.size(); ++at) {
    // 0 to 25 for a letter of either case (setting the bit 0x20 makes an
    // upper case ASCII letter lower case), 26 or more for anything else.
    const unsigned letter = (static_cast<unsigned char>(text[at]) | 0x20u) - 'a';
    if (letter >= 26) break;
    value = value < kFarAway ? value * 26 + letter + 1 : kFarAway;
  }
  col = value - 1;
  return at > first;
}

bool Digits(std::string_view text, size_t& at, int64_t& number) {
  if (at < text.size() && text[at] == '$') ++at;
  const size_t first = at;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    const unsigned digit = static_cast<unsigned char>(text[at]) - unsigned{'0'};
    if (digit >= 10) break;
    value = value < kFarAway ? value * 10 + digit : kFarAway;
  }
  number = value;
  return at > first;
}

}  // namespace

bool ParseDecimal(std::string_view text, int64_t& value) {
  size_t at = 0;
  if (!text.empty() && text[0] == '$') return false;
  return Digits(text, at, value) && at == text.size();
}

bool ParseColumnLetters(std::string_view text, int64_t& col) {
  size_t at = 0;
  return Letters(text, at, col);
}

bool ParseCellReference(std::string_view text, TCellPosition& position) {
  size_t at = 0;
  int64_t row = 0;
  if (!Letters(text, at, position.Col) || !Digits(text, at, row) || at != text.size() || row == 0)
    return false;
  position.Row = row - 1;
  return true;
}

bool ParseRangeReference(std::string_view text, TCellPosition& first, TCellPosition& last) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    if (!ParseCellReference(text, first)) return false;
    last = first;
    return true;
  }
  return ParseCellReference(text.substr(0, colon), first) &&
         ParseCellReference(text.substr(colon + 1), last);
}

}  // namespace tarnwick
