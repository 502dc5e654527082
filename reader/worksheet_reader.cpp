// The records of a worksheet substream: cell records become cells of the
// sheet being read, the row, column, window, page and comment records its
// other settings. A substream nested in the worksheet (an embedded chart,
// from its BOF to its EOF) is passed over as a whole.
//
// Every handler checks that the body holds the fields it reads and passes
// the record over otherwise; cells beyond the last column are skipped.
#include <algorithm>
#include <cmath>

#include "base/little_endian.h"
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
// for it only when its string's hint does not hold, and keeping it off the
// way of the other cells leaves that way fewer values to hold.
[[gnu::noinline]] std::u16string_view SharedText(const TXLSSharedStrings& shared, uint32_t index) {
  return shared.Item(index + 1);
}

// A LABELSST of a completed string that TryNewPlainCellWithXF does not
// take (a cell that held something before or lies in a merged area, a new
// block): the general hinted store, out of line as it is rare.
[[gnu::noinline]] void StoreSharedText(IXLSWorksheet& sheet, int row, int col, int xf,
                                       TXLSStringTable& strings, TXLSStringHint& hint,
                                       const TXLSSharedStrings& shared, uint32_t index) {
  bool fresh;
  TXLSCellRef& cell = sheet.CellHeap().GetOrCreateCellWithXF(row, col, xf, fresh);
  const auto textOf = [&shared, index] { return SharedText(shared, index); };
  if (fresh)
    SetNewCellString(cell, strings, hint, textOf);
  else
    SetCellString(cell, sheet, strings, hint, textOf);
}

// A fresh cell's string whose hint does not hold (its first use, or one
// after an entry was freed), out of line as it is rare.
[[gnu::noinline]] void StoreFirstUse(TXLSCellRef& cell, TXLSStringTable& strings,
                                     TXLSStringHint& hint, const TXLSSharedStrings& shared,
                                     uint32_t index) {
  SetNewCellString(cell, strings, hint, [&shared, index] { return SharedText(shared, index); });
}

// A fresh cell given its completed shared string: through the hint, without
// a call, unless the hint does not hold.
[[gnu::always_inline]] inline void PutSharedText(TXLSCellRef& cell, TXLSStringTable& strings,
                                                 TXLSStringHint& hint,
                                                 const TXLSSharedStrings& shared, uint32_t index) {
  // What SetNewCellString stores; the kind first, so that it is written
  // with the fields of a cell just made.
  cell.Kind = ckString;
  // A copy, so that the store of the reference does not make the index be
  // read again.
  const TXLSStringHint held = hint;
  if (!strings.Holds(held)) [[unlikely]]
    return StoreFirstUse(cell, strings, hint, shared, index);
  cell.StringIndex = static_cast<uint32_t>(strings.AddHeld(held));
}

// A LABELSST whose index names no completed string: the plain store of the
// text there (the string a table ends inside, or none).
[[gnu::noinline]] void StoreUnfinishedText(IXLSWorksheet& sheet, int row, int col, int xf,
                                           const TXLSSharedStrings& shared, uint32_t index) {
  SetCellString(sheet.CellHeap().GetOrCreateCellWithXF(row, col, xf), sheet,
                SharedText(shared, index));
}

// A number read into its cell: a fresh one (see GetOrCreateCellWithXF)
// holds nothing to let go.
inline void PutNumber(TXLSCellRef& cell, IXLSWorksheet& sheet, double value, bool fresh) {
  if (fresh)
    SetNewCellNumber(cell, value);
  else
    SetCellNumber(cell, sheet, value);
}

// What the plain cells of a run of records (ReadPlainCells) go into: the
// sheet's store, the workbook's string table and the reader's shared
// strings with their hints, completed of them finished.
struct TPlainTarget {
  TXLSCellHeap& Heap;
  TXLSStringTable& Strings;
  TXLSStringHint* Hints;
  const TXLSSharedStrings& Shared;
  uint32_t Completed;
};

// The records a run of plain cells reads.
bool IsPlainCellRecord(uint16_t id) {
  return id == kRecordLabelSST || id == kRecordNumber || id == kRecordMulRK || id == kRecordRK;
}

// A record's header as one word: the id in its low half, the length in its
// high half.
constexpr uint32_t HeaderOf(uint16_t id, uint16_t length) {
  return id | uint32_t{length} << 16;
}

// The fresh cell of a cell record's position (its row and column the word
// at p, its XF after them), as TryNewPlainCell makes it; nullptr for a
// column past the sheet.
[[gnu::always_inline]] inline TXLSCellRef* NewPlainCell(TXLSCellHeap& heap, const uint8_t* p,
                                                        TXLSCellHeap::TPlainRun& run) {
  const uint32_t position = LoadLong(p);  // row in the low half, column in the high one
  if (position >> 16 > MaxCol) return nullptr;
  return heap.TryNewPlainCell(static_cast<int>(position & 0xFFFF), static_cast<int>(position >> 16),
                              LoadWord(p + 4), run);
}

// Moves from the record at p (header) to the one after it when that lies
// whole before end with the header after it, and that header is no
// CONTINUE: then true with p at its fields and header its own. Either way
// stop is the header after the record at hand.
[[gnu::always_inline]] inline bool NextRecord(const uint8_t*& p, uint32_t& header,
                                              const uint8_t*& stop, const uint8_t* end) {
  stop = p + (header >> 16);
  if (end - stop < 8) return false;
  header = LoadLong(stop);
  if (static_cast<size_t>(end - stop) - 8 < (header >> 16) ||
      LoadWord(stop + 4 + (header >> 16)) == kRecordContinue)
    return false;
  p = stop + 4;
  return true;
}

constexpr uint32_t kTextHeader = HeaderOf(kRecordLabelSST, 10);
constexpr uint32_t kNumberHeader = HeaderOf(kRecordNumber, 14);
constexpr uint32_t kRKHeader = HeaderOf(kRecordRK, 10);

// The steps of ReadPlainCells: the header of the record not taken, nullptr
// when that is the first. Stretches of records of one kind are read in a
// loop of their own, each keeping at hand only what its kind needs.
[[gnu::always_inline]] inline const uint8_t* TakePlainCells(const TPlainTarget& to, uint32_t header,
                                                            const uint8_t* p, const uint8_t* end,
                                                            TXLSCellHeap::TPlainRun& run) {
  // Copies: the stores into cells do not make them be read again.
  TXLSCellHeap& heap = to.Heap;
  TXLSStringTable& strings = to.Strings;
  TXLSStringHint* const hints = to.Hints;
  const uint32_t completed = to.Completed;
  const uint8_t* stop = nullptr;
  for (;;) {
    if (header == kTextHeader) {
      for (;;) {
        const uint32_t index = LoadLong(p + 6);
        if (index >= completed) return stop;
        TXLSCellRef* cell = NewPlainCell(heap, p, run);
        if (!cell) return stop;
        PutSharedText(*cell, strings, hints[index], to.Shared, index);
        // Another text record, with the header after it, in one test.
        stop = p + 10;
        if (end - stop >= 18 && LoadLong(stop) == kTextHeader &&
            LoadWord(stop + 14) != kRecordContinue) {
          p = stop + 4;
          continue;
        }
        if (!NextRecord(p, header, stop, end)) return stop;
        break;
      }
    } else if (header == kNumberHeader || header == kRKHeader) {
      do {
        // The value first, so that it is written with the fields of the cell.
        const double value =
            header == kNumberHeader ? LoadDouble(p + 6) : DecodeRK(LoadLong(p + 6));
        TXLSCellRef* cell = NewPlainCell(heap, p, run);
        if (!cell) return stop;
        SetNewCellNumber(*cell, value);
        if (!NextRecord(p, header, stop, end)) return stop;
      } while (header == kNumberHeader || header == kRKHeader);
    } else {
      const uint32_t length = header >> 16;
      if (static_cast<uint16_t>(header) != kRecordMulRK || length < 6) return stop;
      // The entries as ReadMulRK counts them.
      const int firstCol = LoadWord(p + 2);
      if (firstCol > MaxCol) return stop;
      const int count = static_cast<int>(
          std::min<uint32_t>((length - 6) / 6, static_cast<uint32_t>(MaxCol - firstCol + 1)));
      const uint8_t* entries = p + 4;
      if (count == 0 ||
          !heap.TryNewPlainCells(
              LoadWord(p), firstCol, count, [entries](int i) { return LoadWord(entries + 6 * i); },
              [entries](TXLSCellRef& cell, int i) {
                SetNewCellNumber(cell, DecodeRK(LoadLong(entries + 6 * i + 2)));
              },
              run))
        return stop;
      if (!NextRecord(p, header, stop, end)) return stop;
    }
  }
}

// ROW: row at 0; height at 6 (bit 15: the default height, in bits 0..14);
// options at 12: bit 5 hidden, bit 7 own format, bits 16..27 the XF. The
// fields at p.
[[gnu::always_inline]] inline void SetRow(TXLSRowInfoList& rows, const uint8_t* p) {
  const uint16_t heightField = LoadWord(p + 6);
  const bool customHeight = (heightField & 0x8000) == 0;
  const uint16_t height = customHeight ? heightField : (heightField & 0x7FFF);
  const uint32_t options = LoadLong(p + 12);
  rows.SetRowInfo(LoadWord(p), height, (options & 0x20) != 0, (options & 0x80) != 0,
                  (options >> 16) & 0xFFF, customHeight);
}

// ReadRow of the ROW record of 16 bytes at first (its fields) and of the
// ones of 16 bytes right after it, each with the header after it before
// end and no CONTINUE there, as a producer writes the rows of a block
// together. Returns the bytes from first to the header of the first record
// not read.
[[gnu::noinline]] uint32_t ReadRows(TXLSRowInfoList& rows, const uint8_t* first,
                                    const uint8_t* end) {
  constexpr uint32_t kRowHeader = HeaderOf(kRecordRow, 16);
  const uint8_t* p = first;
  for (;;) {
    SetRow(rows, p);
    const uint8_t* const next = p + 16;
    if (end - next < 24 || LoadLong(next) != kRowHeader || LoadWord(next + 20) == kRecordContinue)
      return static_cast<uint32_t>(next - first);
    p = next + 4;
  }
}

// The plain cells of the record at first (header, its fields there) and of
// the records after it, each with the header after it before end and no
// CONTINUE there, up to the first that is not such a record: a LABELSST of
// a completed string, a NUMBER or an RK of their usual lengths, or a MULRK,
// whose cells lie in the sheet and in one column block, none of them there
// yet. Each record taken stores what its handler would: its cells are made
// fresh with their values. Requires TakesPlainRun of the store, and the
// header after the first record before end. Returns the bytes from first
// to the header of the record not taken: 0 when that is the first.
[[gnu::noinline]] uint32_t ReadPlainCells(const TPlainTarget& to, uint32_t header,
                                          const uint8_t* first, const uint8_t* end) {
  TXLSCellHeap::TPlainRun run;
  const uint8_t* stop = TakePlainCells(to, header, first, end, run);
  to.Heap.EndPlainRun(run);
  return stop ? static_cast<uint32_t>(stop - first) : 0;
}

}  // namespace

// The cell records are nearly all the records of a sheet: they go to their
// handlers at once, the others through ReadSheetRecord. The comment tracker
// sees every record before its handler; no record handler reads or changes
// what it tracks (a NOTE takes a text the tracker has stored before). The
// way of a cell record needs no frame of its own: whatever calls more than
// its handler is out of line.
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
void TXLSReader::ReadNestedBOF(const TXLSBlobArray& group) {
  if (group.Blob(0)->DataLength() > 4) in_nested_substream_ = true;
  if (Biff8()) notes_.Track(kRecordBof, group);
}

void TXLSReader::TrackAndRead(uint16_t id, const TXLSBlobArray& group) {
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
  TXLSCellHeap& heap = sheet.CellHeap();
  const int read = stream.ReadAlone(
      [this, &sheet, &heap, &stream](uint16_t record, const TXLSBlob& cell, uint32_t& more) {
        // The runs take the other usual cells: formulas and rows come here
        // most, and are told apart first.
        if (record == kRecordFormula) {
          ReadFormula(cell, sheet);
          return kReadOk;
        }
        if (record == kRecordRow) {
          if (cell.DataLength() == 16)
            more = ReadRows(sheet.RowInfo(), cell.Data(), stream.AheadEnd()) - 16;
          else
            ReadRow(cell, sheet);
          return kReadOk;
        }
        if (IsPlainCellRecord(record) && heap.TakesPlainRun()) {
          const TPlainTarget to{heap, workbook_.Strings(), string_hints_.data(), shared_strings_,
                                strings_completed_};
          if (const uint32_t read =
                  ReadPlainCells(to, HeaderOf(record, static_cast<uint16_t>(cell.DataLength())),
                                 cell.Data(), stream.AheadEnd())) {
            cells_stored_ = true;
            more = read - cell.DataLength();
            return kReadOk;
          }
        }
        return ReadCellOrRow(record, cell, sheet);
      },
      body, id, length);
  pending_xf_uses_.TakeAll(workbook_.Styles());
  return read;
}

inline void TXLSReader::ReadSheetCell(uint16_t id, const TXLSBlobArray& group, const TXLSBlob& body,
                                      IXLSWorksheet& sheet) {
  if (ReadCellOrRow(id, body, sheet)) {
    pending_xf_uses_.TakeAll(workbook_.Styles());
    return;
  }
  ReadSheetRecord(id, group, sheet);
}

// The handlers read only the fields the body holds: an empty body stores
// nothing. The records are told apart in the order of how often a sheet
// has them (texts, numbers, formulas, rows), not by a search over ids.
inline int TXLSReader::ReadCellOrRow(uint16_t id, const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (id == kRecordLabelSST)
    ReadLabelSST(body, sheet);
  else if (id == kRecordNumber)
    ReadNumber(body, sheet);
  else if (id == kRecordMulRK)
    ReadMulRK(body, sheet);
  else if (id == kRecordFormula)
    ReadFormula(body, sheet);
  else if (id == kRecordRow)
    ReadRow(body, sheet);
  else if (id == kRecordRK)
    ReadRK(body, sheet);
  else if (id == kRecordBlank)
    ReadBlank(body, sheet);
  else if (id == kRecordMulBlank)
    ReadMulBlank(body, sheet);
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
    case kRecordLabel:
      ReadLabel(group, sheet);
      break;
    case kRecordString:
      ReadFormulaString(body, sheet);
      break;
    case kRecordRString:
      ReadRString(body, sheet);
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

// What any user of the model does to store a value: the value setter of
// the cell's one-cell range (which gets or creates the cell and stores the
// value), then the cell's format. The range is not built: the cell is
// created with its format in one step (the value setters never touch the
// format) and the value stored in it, once per cell of a large sheet. The
// recalculation stamp the range would advance moves once for the whole
// read (see ReadStream): nothing is evaluated while a file is read.
void TXLSReader::StoreCell(IXLSWorksheet& sheet, int row, int col, const TXLSVariant& value,
                           int xf) {
  if (col > MaxCol) return;
  TXLSCellRef& cell = sheet.CellHeap().GetOrCreateCellWithXF(row, col, xf);
  SetCellValue(cell, sheet, value);
  cells_stored_ = true;
}

// StoreCell of a double, without building the variant, into the sheet's
// store at hand.
inline void TXLSReader::StoreNumber(TXLSCellHeap& heap, IXLSWorksheet& sheet, int row, int col,
                                    double value, int xf) {
  bool fresh;
  TXLSCellRef& cell =
      heap.GetOrCreateCellWithXF(row, col, static_cast<uint16_t>(xf), fresh, pending_xf_uses_);
  PutNumber(cell, sheet, value, fresh);
}

// A text as read, never taken for a formula or a quoted text: what the
// value setter stores for the text with an apostrophe before it, stored
// without building that text.
void TXLSReader::StoreText(IXLSWorksheet& sheet, int row, int col, std::u16string_view text,
                           int xf) {
  if (col > MaxCol) return;
  SetCellString(sheet.CellHeap().GetOrCreateCellWithXF(row, col, xf), sheet, text);
  cells_stored_ = true;
}

namespace {

// The result a FORMULA record stores at 6: a number, or with 0xFFFF at 12
// a text (in the STRING record after it: textFollows), a boolean, an error
// or an empty text. False for an error, an empty text (which python3-xlwt
// writes for every formula, having no result) and a number that is not
// finite.
bool SavedResult(const uint8_t* result, TXLSVariant& value, bool& textFollows) {
  textFollows = false;
  if (LoadWord(result + 6) != 0xFFFF) {
    const double x = LoadDouble(result);
    value = TXLSVariant::Double(x);
    return std::isfinite(x);
  }
  if (result[0] == 0) textFollows = true;
  if (result[0] != 1) return false;
  value = TXLSVariant::Bool(result[2] != 0);
  return true;
}

}  // namespace

// FORMULA: row 0, column 2, XF 4, the saved result at 6, token length at
// 20, tokens from 22. The calculator computes the value when it is read;
// the saved result stands in where it cannot. A cell of a shared formula
// gets that formula moved to its place, at once or when its SHRFMLA
// arrives (keeping an empty formula with the saved result meanwhile); a
// formula whose tokens do not read, and array and table formulas, keep an
// empty formula with the saved result when there is one, else a blank cell
// with the format.
void TXLSReader::ReadFormula(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 22)) return;
  // The fixed fields are read in place: the body holds them.
  const uint8_t* fields = body.Data();
  if (!body.Has(22, LoadWord(fields + 20))) return;
  const int row = LoadWord(fields);
  const int col = LoadWord(fields + 2);
  const int xf = LoadWord(fields + 4);
  if (col > MaxCol) return;
  TXLSVariant saved = TXLSVariant::Null();
  bool textFollows = false;
  const bool hasSaved = SavedResult(fields + 6, saved, textFollows);
  string_row_ = textFollows ? row : -1;
  string_col_ = col;
  TXLSCalculator& calculator = workbook_.EnsureCalculator();
  std::unique_ptr<TXLSCompiledFormula> formula;
  int firstRow = 0;
  int firstCol = 0;
  if (ReadExpReference(body, firstRow, firstCol)) {
    if (TXLSSharedFormula* shared = shared_formulas_.Find(firstRow, firstCol)) {
      if (shared->Contains(row, col) &&
          shared_formulas_.Charge(*shared, body.StreamOffset() + body.DataLength())) {
        if (!shared->ShapeRead) {
          shared->Tokens = calculator.ReadSharedTokens(*shared->Body, 8, biff_version_);
          if (!shared->Tokens)
            shared->Shape = calculator.ReadSharedShape(*shared->Body, 8, biff_version_);
          shared->ShapeRead = true;
        }
        formula = shared->Tokens
                      ? calculator.CompileSharedTokens(*shared->Tokens, biff_version_, row, col)
                  : shared->Shape
                      ? calculator.CompileSharedShape(*shared->Shape, row, col)
                      : calculator.CompileSharedRecord(*shared->Body, 8, biff_version_, row, col);
      }
    } else {
      shared_formulas_.Wait(firstRow, firstCol, row, col);
    }
  } else {
    formula = calculator.CompileCellRecord(body, biff_version_, row, col);
  }
  TXLSCellHeap& heap = sheet.CellHeap();
  if (!formula && !hasSaved && !textFollows) {
    heap.GetOrCreateCellWithXF(row, col, xf);
    return;
  }
  if (!formula) formula = std::make_unique<TXLSCompiledFormula>();
  // A formula of decoded tokens is always evaluated: it keeps none.
  if (hasSaved && !formula->TokenArray()) formula->SetSavedResult(saved);
  // The cell is found once, for its format and its formula. A fresh cell
  // is a blank, marked as holding a formula: it takes the formula as
  // SetCellFormula would give it, with nothing to let go.
  bool fresh;
  TXLSCellRef& cell = heap.GetOrCreateFormulaCellWithXF(row, col, static_cast<uint16_t>(xf), fresh,
                                                        pending_xf_uses_);
  if (!fresh) {
    sheet.SetCellFormula(cell, std::move(formula));
    return;
  }
  cell.SetBlankFormula(std::move(formula));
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
    if (waiting && waiting->SavedResult()) formula->SetSavedResult(*waiting->SavedResult());
    sheet.SetCellFormula(cell.Row, cell.Col, std::move(formula));
  }
}

// NUMBER: row 0, column 2, XF 4, the double at 6.
void TXLSReader::ReadNumber(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 14)) return;
  const uint8_t* p = body.Data();
  const int col = LoadWord(p + 2);
  if (col > MaxCol) return;
  cells_stored_ = true;
  StoreNumber(sheet.CellHeap(), sheet, LoadWord(p), col, LoadDouble(p + 6), LoadWord(p + 4));
}

// RK: row 0, column 2, XF 4, the RK value at 6.
void TXLSReader::ReadRK(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 10)) return;
  const uint8_t* p = body.Data();
  const int col = LoadWord(p + 2);
  if (col > MaxCol) return;
  cells_stored_ = true;
  StoreNumber(sheet.CellHeap(), sheet, LoadWord(p), col, DecodeRK(LoadLong(p + 6)),
              LoadWord(p + 4));
}

// MULRK: row 0, first column 2, then (XF, RK value) entries of 6 bytes from
// 4; the last column field closes the body and is not read. The cells of a
// run are neighbours in one row: the store finds their column block once.
void TXLSReader::ReadMulRK(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (body.DataLength() < 6) return;
  const uint8_t* p = body.Data();
  const int row = LoadWord(p);
  const int first = LoadWord(p + 2);
  if (first > MaxCol) return;
  // The entries the body holds, none of them beyond the last column.
  const int count = static_cast<int>(
      std::min<uint32_t>((body.DataLength() - 6) / 6, static_cast<uint32_t>(MaxCol - first + 1)));
  if (count == 0) return;
  cells_stored_ = true;
  const uint8_t* entries = p + 4;
  sheet.CellHeap().CreateRunWithXF(
      row, first, count, [entries](int i) { return LoadWord(entries + 6 * i); },
      [entries, &sheet](TXLSCellRef& cell, int i, bool fresh) {
        PutNumber(cell, sheet, DecodeRK(LoadLong(entries + 6 * i + 2)), fresh);
      });
}

// BLANK: row 0, column 2, XF 4.
void TXLSReader::ReadBlank(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (body.Has(0, 6))
    StoreCell(sheet, body.ReadWord(0), body.ReadWord(2), TXLSVariant::Null(), body.ReadWord(4));
}

// MULBLANK: row 0, first column 2, then one XF of 2 bytes per cell from 4;
// the last column field closes the body and is not read.
void TXLSReader::ReadMulBlank(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (body.DataLength() < 6) return;
  const int row = body.ReadWord(0);
  const int first = body.ReadWord(2);
  const uint32_t count = (body.DataLength() - 6) / 2;
  for (uint32_t i = 0; i < count && first + static_cast<int>(i) <= MaxCol; ++i)
    StoreCell(sheet, row, first + static_cast<int>(i), TXLSVariant::Null(),
              body.ReadWord(4 + 2 * i));
}

// LABEL: row 0, column 2, XF 4, character count at 6; BIFF8: option byte at
// 8 (0 8-bit, 1 UTF-16, anything else an empty text) and the characters
// from 9; BIFF5: 8-bit characters from 8. Characters beyond the body go on
// in the group's CONTINUE records; a text the group does not hold whole is
// passed over.
void TXLSReader::ReadLabel(const TXLSBlobArray& group, IXLSWorksheet& sheet) {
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
  StoreText(sheet, body.ReadWord(0), body.ReadWord(2), text, body.ReadWord(4));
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
void TXLSReader::ReadRString(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 6)) return;
  uint32_t position = 6;
  const std::u16string text = body.ReadString(position, false, Biff8());
  if (position > body.DataLength()) return;
  StoreText(sheet, body.ReadWord(0), body.ReadWord(2), text, body.ReadWord(4));
}

// LABELSST: row 0, column 2, XF 4, shared-string index at 6; an index beyond
// the shared strings gives the empty text. A completed string goes through
// its hint, so that its text is read only when the hint does not hold.
void TXLSReader::ReadLabelSST(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (!body.Has(0, 10)) return;
  const uint8_t* p = body.Data();
  const int row = LoadWord(p);
  const int col = LoadWord(p + 2);
  const int xf = LoadWord(p + 4);
  const uint32_t index = LoadLong(p + 6);
  if (col > MaxCol) return;
  cells_stored_ = true;
  // The highest index wraps to position 0, which is empty.
  if (index >= strings_completed_)
    return StoreUnfinishedText(sheet, row, col, xf, shared_strings_, index);
  TXLSCellRef* cell = sheet.CellHeap().TryNewPlainCellWithXF(row, col, xf);
  if (!cell) [[unlikely]]
    return StoreSharedText(sheet, row, col, xf, workbook_.Strings(), string_hints_[index],
                           shared_strings_, index);
  PutSharedText(*cell, workbook_.Strings(), string_hints_[index], shared_strings_, index);
}

void TXLSReader::ReadRow(const TXLSBlob& body, IXLSWorksheet& sheet) {
  if (body.Has(0, 16)) SetRow(sheet.RowInfo(), body.Data());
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
