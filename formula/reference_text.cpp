// Reference text in both directions.
#include "formula/reference_text.h"

#include "base/host_conversions.h"
#include "formula/a1_reference.h"

namespace tarnwick {

namespace {

// Turns reference text into range items and back. ParseReferenceText splits off the sheet part,
// ParseCell checks one cell into a TCellText, and SetFirst and SetLast copy the corners into the
// item. CellText and RangeText write the cells without the sheet. The limits here bind parsing
// alone: CellText also writes column IV and row 65536, so such text does not read back.
constexpr int32_t kMaxTextCol = 255;    // 1-based: column IU; IV is not accepted
constexpr int32_t kMaxTextRow = 65535;  // 1-based: row 65536 is not accepted

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Row and Col are 0-based and are set only when ParseCell succeeds; after a failure the flags
// alone may have changed.
struct TCellText {
  int32_t Row = 0;
  int32_t Col = 0;
  bool RowAbsolute = false;
  bool ColAbsolute = false;
};

// [$]letter[letter][$]digits, ignoring letter case.
bool ParseCell(std::string_view text, TCellText& cell) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') {
    cell.ColAbsolute = true;
    ++i;
  }
  int32_t col = 0;
  int letters = 0;
  // A third letter stays unread and then fails the digit check, so "ABC1" is refused.
  while (i < text.size() && letters < 2) {
    const char c = Upper(text[i]);
    if (c < 'A' || c > 'Z') break;
    // Letters count in base 26 with A as 1: "IU" is 9 * 26 + 21 = 255, the last column accepted,
    // and "IV" is 256.
    col = col * 26 + (c - 'A' + 1);
    ++letters;
    ++i;
  }
  if (letters == 0) return false;
  if (i < text.size() && text[i] == '$') {
    cell.RowAbsolute = true;
    ++i;
  }
  int32_t row = 0;
  const size_t digits = i;
  while (i < text.size() && IsDigit(text[i])) {
    row = row * 10 + (text[i] - '0');
    // Testing inside the loop keeps row from overflowing on long digit strings: it never exceeds
    // 65535 * 10 + 9.
    if (row > kMaxTextRow) return false;
    ++i;
  }
  if (i == digits || i != text.size()) return false;
  if (col < 1 || col > kMaxTextCol || row < 1) return false;
  cell.Row = row - 1;
  cell.Col = col - 1;
  return true;
}

void SetFirst(TXLSRangeItem& ref, const TCellText& cell) {
  ref.FirstRow = cell.Row;
  ref.FirstRowAbsolute = cell.RowAbsolute;
  ref.FirstCol = cell.Col;
  ref.FirstColAbsolute = cell.ColAbsolute;
}

void SetLast(TXLSRangeItem& ref, const TCellText& cell) {
  ref.LastRow = cell.Row;
  ref.LastRowAbsolute = cell.RowAbsolute;
  ref.LastCol = cell.Col;
  ref.LastColAbsolute = cell.ColAbsolute;
}

// A cell, or an area of two cells around the first ":".
bool ParseCellOrArea(std::string_view text, bool area, TXLSRangeItem& ref) {
  TCellText first;
  // The Last fields are left as the new item had them, so they mean nothing for a single cell.
  if (!area) {
    if (!ParseCell(text, first)) return false;
    SetFirst(ref, first);
    return true;
  }
  // The split is at the first ":", so in "A1:B2:C3" the second text is "B2:C3", which ParseCell
  // refuses.
  const size_t colon = text.find(':');
  TCellText last;
  if (!ParseCell(text.substr(0, colon), first) || !ParseCell(text.substr(colon + 1), last))
    return false;
  // Corners are kept as written, not sorted: "B2:A1" gives FirstRow 1 and LastRow 0.
  SetFirst(ref, first);
  SetLast(ref, last);
  return true;
}

}  // namespace

std::unique_ptr<TXLSRangeItem> ParseReferenceText(std::string_view text,
                                                  TXLSExternSheet* externSheets) {
  auto ref = std::make_unique<TXLSRangeItem>();
  const size_t bang = text.find('!');
  if (bang == std::string_view::npos) {
    const bool area = text.find(':') != std::string_view::npos;
    ref->RefKind = area ? kRefArea : kRefCell;
    if (!ParseCellOrArea(text, area, *ref)) return nullptr;
    return ref;
  }
  const std::string_view cells = text.substr(bang + 1);
  const bool area = cells.find(':') != std::string_view::npos;
  ref->RefKind = area ? kRef3dArea : kRef3dCell;
  // The cells are parsed before the sheet lookup because the lookup may add an entry; text with
  // wrong cells thus leaves externSheets unchanged.
  if (!ParseCellOrArea(cells, area, *ref)) return nullptr;
  if (!externSheets) return nullptr;
  const std::string_view sheets = text.substr(0, bang);
  const size_t colon = sheets.find(':');
  const std::u16string first = AnsiToWide(sheets.substr(0, colon));
  // An empty second name stands for a single sheet.
  const std::u16string last =
      colon == std::string_view::npos ? std::u16string() : AnsiToWide(sheets.substr(colon + 1));
  ref->ExternIndex = externSheets->FindOrAddByNames(first, last);
  if (ref->ExternIndex <= 0) return nullptr;
  return ref;
}

std::string CellText(int32_t row, bool rowAbsolute, int32_t col, bool colAbsolute) {
  // Empty text works as the failure mark, since a valid cell has at least a letter and a digit.
  // RangeText turns it into "#REF!".
  if (col < 0 || col > 255 || row < 0 || row > 65535) return std::string();
  std::string text;
  if (colAbsolute) text += '$';
  text += ColumnLetters(col);
  if (rowAbsolute) text += '$';
  text += std::to_string(row + 1);
  return text;
}

std::string RangeText(const TXLSRangeItem& ref) {
  std::string first =
      CellText(ref.FirstRow, ref.FirstRowAbsolute, ref.FirstCol, ref.FirstColAbsolute);
  if (first.empty()) return "#REF!";
  // The last corner is looked at for areas alone; one corner outside the grid makes the whole text
  // "#REF!".
  if (!ref.IsArea()) return first;
  const std::string last =
      CellText(ref.LastRow, ref.LastRowAbsolute, ref.LastCol, ref.LastColAbsolute);
  if (last.empty()) return "#REF!";
  return first + ":" + last;
}

}  // namespace tarnwick
