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
    char c = text[at];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    value = value < kFarAway ? value * 26 + (c - 'A' + 1) : kFarAway;
  }
  col = value - 1;
  return at > first;
}

bool Digits(std::string_view text, size_t& at, int64_t& number) {
  if (at < text.size() && text[at] == '$') ++at;
  const size_t first = at;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = value < kFarAway ? value * 10 + (text[at] - '0') : kFarAway;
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
