// Storing a value into one cell and reading it back, as ranges and the
// cell sink store and read values. A cell's kind changes elsewhere too:
// where a cell is copied (cell_copy.h), where it takes or lets go of a
// formula (cell_ref.h), and where the cell sink stores a repeated text into
// a new cell (cell_sink.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/variant.h"
#include "model/cell_ref.h"
#include "model/string_table.h"

namespace tarnwick {

class IXLSWorksheet;

// Stores a variant into the cell (a merged cell other than the master takes
// nothing). A string or formula held before is let go first. Numbers of
// every width become ckNumber, dates ckDate, Empty and Null a blank; a text
// starting with "=" is compiled as a formula (kept as a string, "="
// included, when it does not compile), one starting with "'" is stored
// without the apostrophe, any other text (the empty one included) as it is.
// Other types (booleans among them) leave what the first step left.
void SetCellValue(TXLSCellRef& cell, IXLSWorksheet& sheet, const TXLSVariant& value);

// Lets go of the string or formula the cell holds, leaving a blank: the
// rare part of the first step of a store, kept out of line.
void LetGoHeld(TXLSCellRef& cell, IXLSWorksheet& sheet);

// SetCellValue of a double, without building the variant.
inline void SetCellNumber(TXLSCellRef& cell, IXLSWorksheet& sheet, double value) {
  if (cell.MergedNonMaster()) return;
  if (cell.Kind == ckString || cell.Kind == ckFormula) LetGoHeld(cell, sheet);
  cell.Kind = ckNumber;
  cell.Number = value;
}
// SetCellNumber for a blank cell with no merge flags, just created: it
// holds nothing to let go and takes the value.
inline void SetNewCellNumber(TXLSCellRef& cell, double value) {
  cell.Kind = ckNumber;
  cell.Number = value;
}
// SetCellValue of the text with an apostrophe before it: the text is stored
// exactly as it is, never taken for a formula or a quoted text. Returns the
// text's index in the string table, or 0 when the cell takes nothing.
int32_t SetCellString(TXLSCellRef& cell, IXLSWorksheet& sheet, std::u16string_view text);
// The same for a caller that stores the same text again and again, with
// strings the string table of the sheet's workbook: hint is where its last
// store of the text went (see TXLSStringTable::AddStringAt), brought up to
// date unless the cell takes nothing, and textOf() gives the text, asked
// for only when the hint does not hold. Inline: a reader stores text cell
// after text cell this way.
template <class TextOf>
int32_t SetCellString(TXLSCellRef& cell, IXLSWorksheet& sheet, TXLSStringTable& strings,
                      TXLSStringHint& hint, TextOf&& textOf) {
  if (cell.MergedNonMaster()) return 0;
  // Let go first: freeing what the cell held may free the hint's entry.
  if (cell.Kind == ckString || cell.Kind == ckFormula) LetGoHeld(cell, sheet);
  const int32_t index = strings.AddStringAt(hint, textOf);
  cell.Kind = ckString;
  cell.StringIndex = static_cast<uint32_t>(index);
  return index;
}

// The hinted SetCellString for a blank cell with no merge flags, just
// created: it holds nothing to let go and takes the text.
template <class TextOf>
void SetNewCellString(TXLSCellRef& cell, TXLSStringTable& strings, TXLSStringHint& hint,
                      TextOf&& textOf) {
  cell.StringIndex = static_cast<uint32_t>(strings.AddStringAt(hint, textOf));
  cell.Kind = ckString;
}

// The cell's value and a result code: 1, or the calculator's code for a
// formula cell (the value is then Null), or -1 for an unknown kind. A merged
// cell other than the master and a blank read as Null.
int GetCellValue(const TXLSCellRef& cell, IXLSWorksheet& sheet, TXLSVariant& value);

// GetCellValue with Null whenever the code is not 1: what ranges report.
void ReadCellValue(const TXLSCellRef& cell, IXLSWorksheet& sheet, TXLSVariant& value);
// The same, returning the value.
TXLSVariant ReadCellValue(const TXLSCellRef& cell, IXLSWorksheet& sheet);

// The formula text of a formula cell as an 8-bit string ("=" and the text),
// Null when there is none; GetCellValue for the other kinds; Null for a
// merged cell other than the master.
void ReadCellFormula(const TXLSCellRef& cell, IXLSWorksheet& sheet, TXLSVariant& value);

}  // namespace tarnwick
