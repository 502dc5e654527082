// The records of a worksheet substream: cell records become cells of the
// sheet being read, the row, column, window, page and comment records its
// other settings. A substream nested in the worksheet (an embedded chart,
// from its BOF to its EOF) is passed over as a whole.
//
// Every handler checks that the body holds the fields it reads and passes
// the record over otherwise; cells beyond the last column are skipped.
#include <algorithm>
#include <cmath>

#include "base/compiler_hints.h"
#include "base/little_endian.h"
#include "formula/array_formula.h"
#include "formula/calculator.h"
#include "model/cell_values.h"
#include "model/string_table.h"
#include "model/units.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "reader/continued_text.h"
#include "reader/decode_rk.h"
#include "reader/header_footer.h"
#include "reader/record_ids.h"
#include "reader/workbook_reader.h"
#include "styles/xf_list.h"

namespace tarnwick {

namespace {

// The 16-bit value at 0 equal to 1.
bool FlagIsOne(const TXLSBlob& body) {
  return body.ReadWord(0) == 1;
}

// The text of a LABELSST's shared-string index, out of line: a cell asks
// for it only when its string's hint does not hold.
TARNWICK_NOINLINE std::u16string_view SharedText(const TXLSSharedStrings& shared, uint32_t index) {
  return shared.Item(index + 1);
}

}  // namespace

// The cell records are nearly all the records of a sheet: they go to their
// handlers at once, the others through ReadSheetRecord. The comment tracker
// sees every record before its handler; no record handler reads or changes
// what it tracks (a NOTE takes a text the tracker has stored before).
TReadResult TXLSReader::ReadWorksheet(uint16_t id, TXLSBlobArray& group) {
  const TXLSBlob* body = group.Blob(0);
  if (in_nested_substream_ || !body) return {};
  if (id == kRecordBof) {
    ReadNestedBOF(group);
    return {};
  }
  // A substream beyond the sheet list has no sheet: its records touch
  // nothing.
  if (!sheet_) return {};
  if (Biff8() && notes_.Concerns(id)) {
    TrackAndRead(id, group);
    return {};
  }
  ReadSheetCell(id, group, *body, *sheet_);
  return {};
}

// A BOF inside the worksheet: a substream of its own, read through to its
// EOF without a look at its records; it breaks any comment being tracked.
TARNWICK_NOINLINE void TXLSReader::ReadNestedBOF(const TXLSBlobArray& group) {
  if (group.Blob(0)->DataLength() > 4) in_nested_substream_ = true;
  if (Biff8()) notes_.Track(kRecordBof, group);
}

TARNWICK_NOINLINE void TXLSReader::TrackAndRead(uint16_t id, const TXLSBlobArray& group) {
  notes_.Track(id, group);
  ReadSheetCell(id, group, *group.Blob(0), *sheet_);
}

// What ReadWorksheet would do with a group of one cell or row record, in
// the state checked here: its handler reads the body. None of these
// handlers changes that state.
int TXLSReader::DispatchRecords(TXLSRecordStream& stream, TXLSBlob& body, uint16_t& id,
                                uint16_t& length) {
  if (state_ != kStateWorksheet || decryptor_ || in_nested_substream_ || !sheet_ ||
      (Biff8() && notes_.State() != 0))
    return 0;
  IXLSWorksheet& sheet = *sheet_;
  return stream.ReadAlone(
      [this, &sheet](uint16_t record, const TXLSBlob& cell) {
        return ReadCellOrRow(record, cell, sheet);
      },
      body, id, length);
}

inline void TXLSReader::ReadSheetCell(uint16_t id, const TXLSBlobArray& group, const TXLSBlob& body,
                                      IXLSWorksheet& sheet) {
  if (ReadCellOrRow(id, body, sheet)) return;
  ReadSheetRecord(id, group, sheet);
}

// The handlers read only the fields the body holds: an empty body stores
// nothing. The records are told apart in the order of how often a sheet
// has them (texts, numbers, formulas, rows), not by a search over ids.
TARNWICK_ALWAYS_INLINE inline int TXLSReader::ReadCellOrRow(uint16_t id, const TXLSBlob& body,
                                                            IXLSWorksheet& sheet) {
  if (id == kRecordLabelSST)
    ReadLabelSST(body);
  else if (id == kRecordNumber)
    ReadNumber(body);
  else if (id == kRecordMulRK)
    ReadMulRK(body);
  else if (id == kRecordFormula)
    ReadFormula(body);
  else if (id == kRecordRow)
    ReadRow(body, sheet);
  else if (id == kRecordRK)
    ReadRK(body);
  else if (id == kRecordBlank)
    ReadBlank(body);
  else if (id == kRecordMulBlank)
    ReadMulBlank(body);
  else
    return 0;
  return kReadOk;
}

// The records of a sheet other than its cell and row records.
void TXLSReader::ReadSheetRecord(uint16_t id, const TXLSBlobArray& group, IXLSWorksheet& sheet) {
  const TXLSBlob& body = *group.Blob(0);
  switch (id) {
    case kRecordShrFmla:
      ReadSharedFormula(body, sheet);
      break;
    case kRecordArray:
      ReadArrayFormula(body, sheet);
      break;
    case kRecordLabel:
      ReadLabel(group);
      break;
    case kRecordString:
      ReadFormulaString(body, sheet);
      break;
    case kRecordRString:
      ReadRString(body);
      break;
    case kRecordProtect:
      ReadProtect(body);
      break;
    case kRecordPassword:
      ReadPassword(body);
      break;
    case kRecordColInfo:
      ReadColInfo(body, sheet);
      break;
    case kRecordDefColWidth:
      if (body.Has(0, 2)) {
        const auto units = static_cast<uint16_t>(body.ReadWord(0) * 296);
        sheet.ColumnInfo().SetDefaultWidth(WidthUnitsToCharacters(units));
      }
      break;
    case kRecordStandardWidth:
      if (body.Has(0, 2))
        sheet.ColumnInfo().SetDefaultWidth(WidthUnitsToCharacters(body.ReadWord(0)));
      break;
    case kRecordDefaultRowHeight:
      if (body.Has(0, 4) && body.ReadWord(2) != 0)
        sheet.RowInfo().SetDefaultHeight(TwipsToPoints(body.ReadWord(2)));
      break;
    case kRecordMergedCells:
      ReadMergedCells(body, sheet);
      break;
    case kRecordNote:
      ReadNote(body, sheet);
      break;
    case kRecordWindow2:
      ReadWindow2(body, sheet);
      break;
    case kRecordSelection:
      ReadSelection(body, sheet);
      break;
    case kRecordPane:
      ReadPane(body, sheet);
      break;
    case kRecordScl:
      // Numerator at 0, denominator at 2; kept when the zoom is 10..400.
      if (body.Has(0, 4) && body.ReadWord(2) != 0) {
        const double zoom =
            std::nearbyint(static_cast<double>(body.ReadWord(0)) / body.ReadWord(2) * 100.0);
        if (zoom >= 10 && zoom <= 400) sheet.SetZoom(static_cast<int16_t>(zoom));
      }
      break;
    case kRecordWsBool:
      if (body.Has(0, 2)) fit_to_page_ = (body.ReadWord(0) & 0x100) != 0;
      break;
    case kRecordSetup:
      ReadSetup(body, sheet);
      break;
    case kRecordLeftMargin:
      if (body.Has(0, 8)) sheet.PageSetup().LeftMargin = body.ReadDouble(0);
      break;
    case kRecordRightMargin:
      if (body.Has(0, 8)) sheet.PageSetup().RightMargin = body.ReadDouble(0);
      break;
    case kRecordTopMargin:
      if (body.Has(0, 8)) sheet.PageSetup().TopMargin = body.ReadDouble(0);
      break;
    case kRecordBottomMargin:
      if (body.Has(0, 8)) sheet.PageSetup().BottomMargin = body.ReadDouble(0);
      break;
    case kRecordHeader:
      ReadHeaderFooter(body, true, sheet);
      break;
    case kRecordFooter:
      ReadHeaderFooter(body, false, sheet);
      break;
    case kRecordHCenter:
      if (body.Has(0, 2)) sheet.PageSetup().CenterHorizontally = FlagIsOne(body);
      break;
    case kRecordVCenter:
      if (body.Has(0, 2)) sheet.PageSetup().CenterVertically = FlagIsOne(body);
      break;
    case kRecordPrintHeaders:
      if (body.Has(0, 2)) sheet.PageSetup().PrintHeadings = FlagIsOne(body);
      break;
    case kRecordPrintGridlines:
      if (body.Has(0, 2)) sheet.PageSetup().PrintGridlines = FlagIsOne(body);
      break;
    case kRecordHorizontalPageBreaks:
      ReadPageBreaks(body, true, sheet);
      break;
    case kRecordVerticalPageBreaks:
      ReadPageBreaks(body, false, sheet);
      break;
    case kRecordHyperlink:
      ReadHyperlink(group, sheet);
      break;
    case kRecordHyperlinkTooltip:
      ReadHyperlinkTooltip(body, sheet);
      break;
    default:
      break;
  }
}

namespace {

// The result a FORMULA record stores at 6: a number, or with 0xFFFF at 12
// a text (in the STRING record after it: textFollows), a boolean, an error
// or an empty text. False for an error, an empty text (which python3-xlwt
// writes for every formula, having no result) and a number that is not
// finite. Requires the record's 22 fixed bytes.
bool SavedResult(const TXLSFields& f, TXLSVariant& value, bool& textFollows) {
  textFollows = false;
  if (f.Word(12) != 0xFFFF) {
    const double x = f.Double(6);
    value = TXLSVariant::Double(x);
    return std::isfinite(x);
  }
  if (f.Byte(6) == 0) textFollows = true;
  if (f.Byte(6) != 1) return false;
  value = TXLSVariant::Bool(f.Byte(8) != 0);
  return true;
}

}  // namespace

// FORMULA: row 0, column 2, XF 4, the saved result at 6, token length at
// 20, tokens from 22. The calculator computes the value when it is read;
// the saved result stands in where it cannot. A cell of a shared formula
// gets that formula moved to its place, at once or when its SHRFMLA
// arrives (keeping an empty formula with the saved result meanwhile), and
// so does a cell of an array formula with its ARRAY; a formula whose tokens
// do not read, and table formulas, keep an empty formula with the saved
// result when there is one, else a blank cell with the format.
TARNWICK_NOINLINE void TXLSReader::ReadFormula(const TXLSBlob& body) {
  const TXLSFields f = body.Fields();
  if (f.Size() < 22 || f.Size() - 22 < f.Word(20)) return;
  const int row = f.Word(0);
  const int col = f.Word(2);
  const int xf = f.Word(4);
  if (col > MaxCol) return;
  TXLSVariant saved = TXLSVariant::Null();
  bool textFollows = false;
  const bool hasSaved = SavedResult(f, saved, textFollows);
  string_row_ = textFollows ? row : -1;
  string_col_ = col;
  TXLSCalculator& calculator = workbook_.EnsureCalculator();
  std::unique_ptr<TXLSCompiledFormula> formula;
  int firstRow = 0;
  int firstCol = 0;
  if (ReadExpReference(body, firstRow, firstCol)) {
    if (TXLSSharedFormula* shared = shared_formulas_.Find(firstRow, firstCol)) {
      if (shared->Contains(row, col)) {
        if (!shared->ShapeRead) shared->ReadShape(calculator, biff_version_);
        // A cell holding the group's array decoded to nodes costs nothing
        // more: only the others are charged.
        if (shared->Decoded ||
            shared_formulas_.Charge(*shared, body.StreamOffset() + body.DataLength())) {
          formula = shared->Tokens
                        ? calculator.CompileSharedTokens(*shared->Tokens, biff_version_, row, col)
                    : shared->Shape
                        ? calculator.CompileSharedShape(*shared->Shape, row, col)
                        : calculator.CompileSharedRecord(*shared->Body, 8, biff_version_, row, col);
        }
      }
    } else {
      formula =
          ArrayCellFormula(firstRow, firstCol, row, col, body.StreamOffset() + body.DataLength());
      if (!formula) shared_formulas_.Wait(firstRow, firstCol, row, col);
    }
  } else {
    formula = calculator.CompileCellRecord(body, biff_version_, row, col);
  }
  // A text result follows in a STRING record: the cell needs its formula.
  if (!formula && textFollows) formula = std::make_unique<TXLSCompiledFormula>();
  formula = TXLSCompiledFormula::WithSavedResult(std::move(formula),
                                                 hasSaved ? saved : TXLSVariant::Null());
  cells_->Formula(row, col, xf, std::move(formula));
}

// SHRFMLA: the formula shared by a range of cells. The cells of the range
// read before it, still blank, get their formula now.
void TXLSReader::ReadSharedFormula(const TXLSBlob& body, IXLSWorksheet& sheet) {
  std::vector<TXLSCellPosition> waiting;
  const TXLSSharedFormula* shared = shared_formulas_.Add(body, waiting);
  if (!shared || waiting.empty()) return;
  TXLSCalculator& calculator = workbook_.EnsureCalculator();
  for (const TXLSCellPosition& cell : waiting) {
    if (!shared->Contains(cell.Row, cell.Col)) continue;
    const TXLSCellRef* existing = sheet.CellHeap().GetCell(cell.Row, cell.Col);
    if (!existing) continue;
    // A waiting cell is blank, or holds an empty formula with its saved
    // result, which the shared one keeps.
    const TXLSCompiledFormula* waiting =
        existing->Kind == ckFormula ? existing->Formula() : nullptr;
    if (existing->Kind != ckBlank && !(waiting && !waiting->Tree && !waiting->HasTokens()))
      continue;
    if (!shared_formulas_.Charge(*shared, body.StreamOffset() + body.DataLength())) break;
    std::unique_ptr<TXLSCompiledFormula> formula =
        calculator.CompileSharedRecord(*shared->Body, 8, biff_version_, cell.Row, cell.Col);
    if (!formula) continue;
    if (waiting && waiting->SavedResult())
      formula = TXLSCompiledFormula::WithSavedResult(std::move(formula), *waiting->SavedResult());
    sheet.SetCellFormula(cell.Row, cell.Col, std::move(formula));
  }
}

// ARRAY: first and last row at 0 and 2, first and last column at 4 and 5,
// the token array's length at 12, the tokens from 14; it follows the
// FORMULA record of the range's top-left cell. Every cell of the range
// holds a copy of the formula under an array node (the calculator leaves
// it to the cell's saved result): the top-left one, holding an empty
// formula meanwhile, gets its copy now, the others as they are read.
void TXLSReader::ReadArrayFormula(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 14)) return;
  const int firstRow = body.ReadWord(0);
  const int lastRow = body.ReadWord(2);
  const int firstCol = body.ReadByte(4);
  const int lastCol = body.ReadByte(5);
  if (lastRow < firstRow || lastCol < firstCol) return;
  std::unique_ptr<TXLSSyntaxItem> tree =
      workbook_.EnsureCalculator().Compiler().ReadTokens(body, 12, biff_version_);
  if (!tree) return;
  const uint32_t key = static_cast<uint32_t>(firstRow) * 256 + static_cast<uint32_t>(firstCol);
  array_formulas_[key] = {lastRow, lastCol, body.ReadWord(12), NewArrayFormula(std::move(tree))};
  const TXLSCellRef* topLeft = sheet.CellHeap().GetCell(firstRow, firstCol);
  const TXLSCompiledFormula* empty =
      topLeft && topLeft->Kind == ckFormula ? topLeft->Formula() : nullptr;
  if (!empty || empty->Tree || empty->HasTokens()) return;
  std::unique_ptr<TXLSCompiledFormula> formula = ArrayCellFormula(
      firstRow, firstCol, firstRow, firstCol, body.StreamOffset() + body.DataLength());
  if (!formula) return;
  if (empty->SavedResult())
    formula = TXLSCompiledFormula::WithSavedResult(std::move(formula), *empty->SavedResult());
  sheet.SetCellFormula(firstRow, firstCol, std::move(formula));
}

std::unique_ptr<TXLSCompiledFormula> TXLSReader::ArrayCellFormula(int firstRow, int firstCol,
                                                                  int row, int col,
                                                                  uint64_t streamRead) {
  const auto found =
      array_formulas_.find(static_cast<uint32_t>(firstRow) * 256 + static_cast<uint32_t>(firstCol));
  if (found == array_formulas_.end()) return nullptr;
  const TArrayFormula& array = found->second;
  if (row < firstRow || row > array.LastRow || col < firstCol || col > array.LastCol)
    return nullptr;
  if (!shared_formulas_.ChargeTree(array.TokenBytes, streamRead)) return nullptr;
  return CopyWithOffset(*array.Formula, 0, 0);
}

// NUMBER: row 0, column 2, XF 4, the double at 6.
TARNWICK_ALWAYS_INLINE inline void TXLSReader::ReadNumber(const TXLSBlob& body) {
  const TXLSFields f = body.Fields();
  if (f.Size() < 14) return;
  const int col = f.Word(2);
  if (col > MaxCol) return;
  cells_stored_ = true;
  cells_->Number(f.Word(0), col, f.Word(4), f.Double(6));
}

// RK: row 0, column 2, XF 4, the RK value at 6.
TARNWICK_ALWAYS_INLINE inline void TXLSReader::ReadRK(const TXLSBlob& body) {
  const TXLSFields f = body.Fields();
  if (f.Size() < 10) return;
  const int col = f.Word(2);
  if (col > MaxCol) return;
  cells_stored_ = true;
  cells_->Number(f.Word(0), col, f.Word(4), DecodeRK(f.Long(6)));
}

// MULRK: row 0, first column 2, then (XF, RK value) entries of 6 bytes from
// 4; the last column field closes the body and is not read.
TARNWICK_ALWAYS_INLINE inline void TXLSReader::ReadMulRK(const TXLSBlob& body) {
  const TXLSFields f = body.Fields();
  if (f.Size() < 6) return;
  const int row = f.Word(0);
  const int first = f.Word(2);
  if (first > MaxCol) return;
  // The entries the body holds, none of them beyond the last column.
  const int count = static_cast<int>(
      std::min<uint32_t>((f.Size() - 6) / 6, static_cast<uint32_t>(MaxCol - first + 1)));
  if (count == 0) return;
  cells_stored_ = true;
  cells_->Numbers(
      row, first, count, [f](int i) { return f.Word(4 + 6 * static_cast<uint32_t>(i)); },
      [f](int i) { return DecodeRK(f.Long(6 + 6 * static_cast<uint32_t>(i))); });
}

// BLANK: row 0, column 2, XF 4.
TARNWICK_NOINLINE void TXLSReader::ReadBlank(const TXLSBlob& body) {
  const TXLSFields f = body.Fields();
  if (f.Size() < 6) return;
  const int col = f.Word(2);
  if (col > MaxCol) return;
  cells_stored_ = true;
  cells_->Blank(f.Word(0), col, f.Word(4));
}

// MULBLANK: row 0, first column 2, then one XF of 2 bytes per cell from 4;
// the last column field closes the body and is not read.
TARNWICK_NOINLINE void TXLSReader::ReadMulBlank(const TXLSBlob& body) {
  const TXLSFields f = body.Fields();
  if (f.Size() < 6) return;
  const int row = f.Word(0);
  const int first = f.Word(2);
  const uint32_t count = (f.Size() - 6) / 2;
  for (uint32_t i = 0; i < count && first + static_cast<int>(i) <= MaxCol; ++i) {
    cells_stored_ = true;
    cells_->Blank(row, first + static_cast<int>(i), f.Word(4 + 2 * i));
  }
}

// A text as read, never taken for a formula or a quoted text: what the
// value setter stores for the text with an apostrophe before it.
void TXLSReader::StoreText(int row, int col, std::u16string_view text, int xf) {
  if (col > MaxCol) return;
  cells_stored_ = true;
  cells_->Text(row, col, xf, text);
}

// LABEL: row 0, column 2, XF 4, character count at 6; BIFF8: option byte at
// 8 (0 8-bit, 1 UTF-16, anything else an empty text) and the characters
// from 9; BIFF5: 8-bit characters from 8. Characters beyond the body go on
// in the group's CONTINUE records; a text the group does not hold whole is
// passed over.
void TXLSReader::ReadLabel(const TXLSBlobArray& group) {
  const TXLSBlob& body = *group.Blob(0);
  if (!body.Has(0, Biff8() ? 9 : 8)) return;
  const uint32_t count = body.ReadWord(6);
  std::u16string text;
  const uint8_t options = Biff8() ? body.ReadByte(8) : 0;
  if (options == 0 || options == 1) {
    bool complete = false;
    text = ReadContinuedText(group, Biff8() ? 9 : 8, count, options == 1, Biff8(), complete);
    if (!complete) return;
  }
  StoreText(body.ReadWord(0), body.ReadWord(2), text, body.ReadWord(4));
}

// STRING: a string with a 16-bit count (BIFF8 with its option byte).
void TXLSReader::ReadFormulaString(const TXLSBlob& body, IXLSWorksheet& sheet) {
  const int row = string_row_;
  string_row_ = -1;
  if (row < 0 || !body.Has(0, 2)) return;
  uint32_t position = 0;
  const std::u16string text = body.ReadString(position, false, Biff8());
  if (position > body.DataLength()) return;
  TXLSCellRef* cell = sheet.CellHeap().GetCell(row, string_col_);
  if (cell && cell->Kind == ckFormula && cell->Formula())
    cell->Formula()->SetSavedResult(TXLSVariant::Wide(text));
}

// RSTRING: row 0, column 2, XF 4, a string with a 16-bit count at 6 (BIFF8
// with its option byte); the formatting runs after it are not read.
void TXLSReader::ReadRString(const TXLSBlob& body) {
  if (!body.Has(0, 6)) return;
  uint32_t position = 6;
  const std::u16string text = body.ReadString(position, false, Biff8());
  if (position > body.DataLength()) return;
  StoreText(body.ReadWord(0), body.ReadWord(2), text, body.ReadWord(4));
}

// LABELSST: row 0, column 2, XF 4, shared-string index at 6; an index beyond
// the shared strings gives the empty text. A completed string goes through
// its hint, so that its text is read only when the hint does not hold.
TARNWICK_ALWAYS_INLINE inline void TXLSReader::ReadLabelSST(const TXLSBlob& body) {
  const TXLSFields f = body.Fields();
  if (f.Size() < 10) return;
  const int row = f.Word(0);
  const int col = f.Word(2);
  const int xf = f.Word(4);
  const uint32_t index = f.Long(6);
  if (col > MaxCol) return;
  cells_stored_ = true;
  // The highest index wraps to position 0, which is empty.
  if (index >= strings_completed_) [[unlikely]]
    return cells_->Text(row, col, xf, SharedText(shared_strings_, index));
  cells_->Text(row, col, xf, string_hints_[index],
               [this, index] { return SharedText(shared_strings_, index); });
}

// ROW: row at 0; height at 6 (bit 15: the default height, in bits 0..14);
// options at 12: bit 5 hidden, bit 7 own format, bits 16..27 the XF.
TARNWICK_NOINLINE void TXLSReader::ReadRow(const TXLSBlob& body, IXLSWorksheet& sheet) {
  const TXLSFields f = body.Fields();
  if (f.Size() < 16) return;
  const uint16_t heightField = f.Word(6);
  const bool customHeight = (heightField & 0x8000) == 0;
  const uint16_t height = customHeight ? heightField : (heightField & 0x7FFF);
  const uint32_t options = f.Long(12);
  sheet.RowInfo().SetRowInfo(f.Word(0), height, (options & 0x20) != 0, (options & 0x80) != 0,
                             (options >> 16) & 0xFFF, customHeight);
}

// COLINFO: first column 0, last column 2, width 4, XF 6, options 8 (bit 0
// hidden). Columns beyond the sheet are not there to set.
void TXLSReader::ReadColInfo(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 10)) return;
  const int first = body.ReadWord(0);
  const int last = std::min<int>(body.ReadWord(2), MaxCol);
  const uint16_t width = body.ReadWord(4);
  const uint16_t xf = body.ReadWord(6);
  const bool hidden = (body.ReadWord(8) & 1) != 0;
  for (int col = first; col <= last; ++col)
    sheet.ColumnInfo().SetColumnInfo(col, width, xf, hidden);
}

// MERGEDCELLS: count at 0, then (first row, last row, first column, last
// column) entries of 8 bytes from 2; only the entries present are read.
// The merged areas of a sound file never overlap, so an entry overlapping
// an area already merged on the sheet is passed over: merging it would
// blank every cell of the union once more, and a damaged file can repeat
// that for thousands of entries over a sheet of many cells. So every cell
// is visited by at most one merge.
void TXLSReader::ReadMergedCells(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 2)) return;
  const uint32_t count = std::min<uint32_t>(body.ReadWord(0), (body.DataLength() - 2) / 8);
  const TXLSMergedAreas& merged = sheet.CellHeap().MergedAreas();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = 2 + 8 * i;
    const TXLSRef<IXLSRange> range =
        sheet.GetRange(body.ReadWord(at) + 1, body.ReadWord(at + 4) + 1, body.ReadWord(at + 2) + 1,
                       body.ReadWord(at + 6) + 1);
    const TXLSMergedArea area{range->FirstRow(), range->FirstCol(), range->LastRow(),
                              range->LastCol()};
    if (!merged.Intersecting(area).empty()) continue;
    range->Merge(false);
  }
}

// NOTE: row 0, column 2; BIFF8: the object id at 6 names the text the
// tracker collected, which the note takes; BIFF5: the text follows at 4
// (16-bit count).
void TXLSReader::ReadNote(const TXLSBlob& body, IXLSWorksheet& sheet) {
  std::u16string text;
  if (Biff8()) {
    if (!body.Has(0, 8)) return;
    text = notes_.TakeText(body.ReadWord(6));
  } else {
    if (!body.Has(0, 6)) return;
    uint32_t position = 4;
    text = body.ReadString(position, false, false);
    if (position > body.DataLength()) return;
  }
  if (TXLSRef<IXLSRange> cell = sheet.Cells()->Item(body.ReadWord(0) + 1, body.ReadWord(2) + 1))
    cell->AddComment(text);
}

// WINDOW2: options at 0 (bit 1 gridlines, bit 3 frozen panes, bit 9 the
// sheet is selected), top row at 2, left column at 4.
void TXLSReader::ReadWindow2(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 6)) return;
  const uint16_t options = body.ReadWord(0);
  sheet.SetShowGridlines((options & 0x2) != 0);
  frozen_panes_ = (options & 0x8) != 0;
  if (options & 0x200)
    sheet.SelectSheet(false);
  else
    sheet.SetSelected(false);
  sheet.SetTopLeft(body.ReadWord(2) + 1, body.ReadWord(4) + 1);
}

// SELECTION: the reference at the index at 5 among the 6-byte references
// from 9 (first row, last row, first column byte, last column byte).
void TXLSReader::ReadSelection(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 7)) return;
  const uint32_t at = 9 + 6 * uint32_t{body.ReadWord(5)};
  if (!body.Has(at, 6)) return;
  const int firstRow = body.ReadWord(at);
  int lastRow = body.ReadWord(at + 2);
  // A BIFF5 whole column ends at its last row.
  if (firstRow == 0 && lastRow == 16383) lastRow = MaxRow;
  sheet.GetRange(firstRow + 1, body.ReadByte(at + 4) + 1, lastRow + 1, body.ReadByte(at + 5) + 1)
      ->Select();
}

// PANE: columns (or horizontal split position) at 0, rows (or vertical
// position) at 2, top row at 4, left column at 6.
void TXLSReader::ReadPane(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 8)) return;
  const float x = body.ReadWord(0);
  const float y = body.ReadWord(2);
  TXLSPanes& panes = sheet.Panes();
  panes.Frozen = frozen_panes_;
  panes.Columns = frozen_panes_ ? x : (x - 390.0f) / 113.879f;
  panes.Rows = frozen_panes_ ? y : (y - 255.0f) / 20.0f;
  panes.TopRow = body.ReadWord(4);
  panes.LeftCol = body.ReadWord(6);
  sheet.SetPanesFrozen(frozen_panes_);
}

// SETUP: paper size 0, scale 2, fit-to width 6 and height 8, options 10
// (bit 1 portrait), header margin 16, footer margin 24.
void TXLSReader::ReadSetup(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 32)) return;
  TXLSPageSetup& setup = sheet.PageSetup();
  setup.PaperSize = body.ReadWord(0);
  const uint16_t scale = body.ReadWord(2);
  if (scale >= 10 && scale <= 400) setup.PrintScale = scale;
  setup.FitToWidth = body.ReadWord(6);
  setup.FitToHeight = body.ReadWord(8);
  setup.Portrait = (body.ReadWord(10) & 0x2) != 0;
  setup.HeaderMargin = body.ReadDouble(16);
  setup.FooterMargin = body.ReadDouble(24);
  setup.FitToPages = fit_to_page_;
}

// HEADER, FOOTER: one string at 0 (BIFF5: 8-bit count; BIFF8: 16-bit count
// and option byte).
void TXLSReader::ReadHeaderFooter(const TXLSBlob& body, bool header, IXLSWorksheet& sheet) {
  uint32_t position = 0;
  const std::u16string text = body.ReadString(position, !Biff8(), Biff8());
  if (position > body.DataLength()) return;
  (header ? sheet.PageSetup().Header : sheet.PageSetup().Footer) = SplitHeaderFooter(text);
}

// HORIZONTALPAGEBREAKS, VERTICALPAGEBREAKS: count at 0, then one entry per
// break from 2 (BIFF8: 6 bytes, BIFF5: 2), its first word the row or column.
void TXLSReader::ReadPageBreaks(const TXLSBlob& body, bool horizontal, IXLSWorksheet& sheet) {
  if (!body.Has(0, 2)) return;
  const uint32_t size = Biff8() ? 6 : 2;
  const uint32_t count = std::min<uint32_t>(body.ReadWord(0), (body.DataLength() - 2) / size);
  std::vector<uint16_t>& breaks =
      horizontal ? sheet.HPageBreaks().Breaks : sheet.VPageBreaks().Breaks;
  for (uint32_t i = 0; i < count; ++i) breaks.push_back(body.ReadWord(2 + size * i));
}

// HLINK: the cell range (first row, last row, first column, last column) at
// 0, the link itself after it, kept as it is. A link continued in CONTINUE
// records is not read.
void TXLSReader::ReadHyperlink(const TXLSBlobArray& group, IXLSWorksheet& sheet) {
  const TXLSBlob& body = *group.Blob(0);
  if (group.Count() != 1 || !body.Has(0, 8)) return;
  TXLSHyperlink link;
  link.FirstRow = body.ReadWord(0);
  link.LastRow = body.ReadWord(2);
  link.FirstCol = body.ReadWord(4);
  link.LastCol = body.ReadWord(6);
  link.Data.assign(body.Data() + 8, body.Data() + body.DataLength());
  std::vector<TXLSHyperlink>& links = sheet.Hyperlinks().Items;
  latest_links_[HyperlinkRangeKey(link.FirstRow, link.LastRow, link.FirstCol, link.LastCol)] =
      links.size();
  links.push_back(std::move(link));
}

// HLINKTOOLTIP: record id at 0, the cell range at 2, then the tooltip in
// UTF-16 up to its terminating zero. It belongs to the latest link of the
// same range.
void TXLSReader::ReadHyperlinkTooltip(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 10)) return;
  const uint16_t firstRow = body.ReadWord(2);
  const uint16_t lastRow = body.ReadWord(4);
  const uint16_t firstCol = body.ReadWord(6);
  const uint16_t lastCol = body.ReadWord(8);
  std::u16string tooltip = body.ReadWideText(10, body.DataLength() - 10);
  if (const size_t end = tooltip.find(u'\0'); end != std::u16string::npos) tooltip.resize(end);
  const auto latest = latest_links_.find(HyperlinkRangeKey(firstRow, lastRow, firstCol, lastCol));
  if (latest == latest_links_.end()) return;
  sheet.Hyperlinks().Items[latest->second].Tooltip = std::move(tooltip);
}

}  // namespace tarnwick
