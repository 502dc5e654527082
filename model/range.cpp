/*
 * Carries out operations on a rectangle of cells against the sheet's cell store, its row and
 * column records and its merged areas. Reads take a stored value or ask the workbook's calculator,
 * then turn numbers with a date format into dates; operations that change values end by advancing
 * the workbook's recalculation stamp. The two corners may be stored in either order, so work on
 * the rectangle goes through Top, Bottom, Left and Right. Clearing and moving first list the
 * existing positions and then change the store. Inserting, deleting and merging dissolve the
 * merged areas they touch before handling cells, and record areas again at the end. Cut and copy
 * both run in the destination's CopyFrom.
 */
#include "model/range.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "base/compiler_hints.h"
#include "formula/a1_reference.h"
#include "formula/calculator.h"
#include "model/cell_copy.h"
#include "model/cell_values.h"
#include "model/string_table.h"
#include "model/units.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "styles/xf_list.h"

namespace tarnwick {

namespace {

// Days from 1899-12-30 to 1904-01-01: a 1904-system serial plus this is
// the 1900-system serial of the same day.
constexpr double kDate1904Offset = 1462;

// Takes an int so that a position is tested before it is narrowed to the 16-bit row field, where
// -1 would turn into 65535.
bool InSheetRow(int row) {
  return row >= 0 && row <= MaxRow;
}
bool InSheetCol(int col) {
  return col >= 0 && col <= MaxCol;
}

// Clears the merge flags of the existing cells of an area and forgets it.
void DissolveArea(TXLSCellHeap& heap, const TXLSMergedArea& area) {
  // Works on the area's own bounds, not the caller's range, so cells of the area outside that
  // range lose their flags too.
  heap.MergedAreas().Remove(area);
  heap.VisitCells(area.FirstRow, area.FirstCol, area.LastRow, area.LastCol, [](TXLSCellRef& cell) {
    cell.Merged = false;
    cell.MergeMaster = false;
    return 1;
  });
}

// Records an area whose cells hold no values but the master's: the master
// is created, the other existing cells are flagged, and the bounding box
// covers the area as though all its cells existed.
void ApplyArea(TXLSCellHeap& heap, const TXLSMergedArea& area) {
  heap.MergedAreas().Add(area);
  heap.IncludeInBox(area.FirstRow, area.FirstCol, area.LastRow, area.LastCol);
  // The master has to exist before the visit below, which reaches existing cells only and would
  // otherwise leave it unflagged.
  heap.GetOrCreateCell(area.FirstRow, area.FirstCol);
  heap.VisitCells(area.FirstRow, area.FirstCol, area.LastRow, area.LastCol,
                  [&area](TXLSCellRef& cell) {
                    cell.Merged = true;
                    // Exactly one cell of the area passes this test, its top-left one; the others
                    // are Merged without being the master.
                    cell.MergeMaster = cell.Row == area.FirstRow && cell.Col == area.FirstCol;
                    return 1;
                  });
}

// A 0-based sheet position. CopyFrom also uses it for positions where no cell exists yet.
struct TPosition {
  int row;
  int col;
};

// A snapshot of where cells exist, taken so that callers can then create, clear or move cells
// without changing the store in the middle of a visit. The positions come in the order of
// VisitCells, which ShiftCells relies on.
std::vector<TPosition> ExistingPositions(const TXLSCellHeap& heap, int top, int left, int bottom,
                                         int right) {
  std::vector<TPosition> positions;
  heap.VisitCells(top, left, bottom, right, [&positions](TXLSCellRef& cell) {
    positions.push_back({cell.Row, cell.Col});
    return 1;
  });
  return positions;
}

// Column widths are left out: clearing or shifting cells does not change the columns they stand
// in.
constexpr int kAllCellFlags = cfFormats | cfValues | cfComments;

}  // namespace

// The coordinates are narrowed without a check, so a column of 256 would silently become 0. The
// store, string table and style list are looked up once here and kept as plain pointers, so they
// must outlive the range.
TXLSRange::TXLSRange(IXLSWorksheet& sheet, int firstRow, int firstCol, int lastRow, int lastCol,
                     TXLSRangeView view)
    : sheet_(&sheet),
      heap_(&sheet.CellHeap()),
      strings_(&sheet.Workbook().Strings()),
      styles_(&sheet.Workbook().Styles()),
      first_row_(static_cast<uint16_t>(firstRow)),
      last_row_(static_cast<uint16_t>(lastRow)),
      first_col_(static_cast<uint8_t>(firstCol)),
      last_col_(static_cast<uint8_t>(lastCol)),
      view_(view) {
  SetCounted(true);
}

TXLSRef<IXLSRange> TXLSRange::Create(IXLSWorksheet& sheet, std::string_view firstRef,
                                     std::string_view lastRef) {
  int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
  // With a valid first reference and a second one that sets nothing, the last corner stays at row
  // 0, column 0: "B3" then gives a range covering A1 to B3.
  if (ParseA1Reference(firstRef, firstRow, firstCol)) ParseA1Reference(lastRef, lastRow, lastCol);
  return Create(sheet, firstRow, firstCol, lastRow, lastCol);
}

TXLSRef<IXLSRange> TXLSRange::Create(IXLSWorksheet& sheet, int firstRow, int firstCol, int lastRow,
                                     int lastCol, TXLSRangeView view) {
  return new TXLSRange(sheet, firstRow, firstCol, lastRow, lastCol, view);
}

int TXLSRange::RowCount() const {
  // The corners may be reversed: first row 5 and last row 2 give |2 - 5| + 1 = 4 rows. The result
  // is never below 1.
  return std::abs(last_row_ - first_row_) + 1;
}
int TXLSRange::ColCount() const {
  return std::abs(last_col_ - first_col_) + 1;
}
int TXLSRange::Top() const {
  return std::min(first_row_, last_row_);
}
int TXLSRange::Bottom() const {
  return std::max(first_row_, last_row_);
}
int TXLSRange::Left() const {
  return std::min(first_col_, last_col_);
}
int TXLSRange::Right() const {
  return std::max(first_col_, last_col_);
}
bool TXLSRange::WholeColumns() const {
  // SetNumberFormat, Insert and Delete choose their course by this test; one row short of the full
  // height makes it an ordinary block.
  return Top() == 0 && Bottom() == MaxRow;
}
bool TXLSRange::WholeRows() const {
  return Left() == 0 && Right() == MaxCol;
}

TXLSRange* TXLSRange::NewItem(int row, int col) const {
  // Replacing last_item_ only drops this range's own reference; an earlier item that a caller
  // still holds lives on, unmoved.
  last_item_ = new TXLSRange(*sheet_, row, col, row, col, TXLSRangeView::Range);
  // Marks this range as holding another one, so that a parent's Item will not move it to a new
  // position and hand it out with that stale item inside.
  holds_ranges_ = true;
  return last_item_.get();
}

// Whether a number of the cell is shown as a date, and then its serial in
// the 1900 system.
TARNWICK_ALWAYS_INLINE static inline bool AsDate(const IXLSWorksheet& sheet,
                                                 const TXLSCellRef& cell, double& number) {
  // The cell's effective XF; the position's is looked up only without one.
  const int xf = cell.XF > 0 ? cell.XF : sheet.InheritedXF(cell.Row, cell.Col);
  const TXLSWorkbook& workbook = sheet.Workbook();
  // On false the number is left untouched, so callers can go on using it as a plain double.
  if (!workbook.Styles().IsDateFormat(xf)) return false;
  // Serial 1 in a 1904 workbook becomes 1463, the same day counted in the 1900 system.
  if (workbook.Date1904()) number += kDate1904Offset;
  return true;
}

TXLSVariant TXLSRange::OtherValue(const TXLSCellRef& cell) const {
  // One variant, returned in place; a formula's result (Null when the
  // evaluation fails) is evaluated straight into it, as ReadCellValue does.
  TXLSVariant value;
  // A formula in a merged cell that is not the master is not evaluated; it takes the ReadCellValue
  // branch like the other kinds.
  if (cell.Kind == ckFormula && !cell.MergedNonMaster()) {
    TXLSCalculator& calculator = sheet_->Workbook().EnsureCalculator();
    double number = 0;
    // Tries the plain numeric evaluation first; when that declines, the general one writes a
    // result of whatever type into the variant.
    if (calculator.EvaluatePlainCell(*sheet_, *cell.Formula(), number))
      value = TXLSVariant::Double(number);
    else
      calculator.EvaluateCell(*sheet_, *cell.Formula(), value);
  } else {
    value = ReadCellValue(cell, *sheet_);
  }
  // Runs after both branches, so a formula's numeric result gets the same date rule as a stored
  // number. Texts, booleans and Null pass through unchanged.
  if (value.Type() == VarType::Double) {
    double number = value.AsDouble();
    if (AsDate(*sheet_, cell, number)) value = TXLSVariant::Date(number);
  }
  return value;
}

TXLSVariant TXLSRange::NumberValue(const TXLSCellRef& cell) const {
  // A copy, because AsDate may add the 1904 offset in place and the stored number must stay as it
  // is.
  double number = cell.Number;
  return AsDate(*sheet_, cell, number) ? TXLSVariant::Date(number) : TXLSVariant::Double(number);
}

TXLSVariant TXLSRange::AreaValue() const {
  // The array starts at the top-left cell whichever way round the corners are stored, so a
  // reversed range reads the same as an ordered one.
  TXLSVariant array = TXLSVariant::Array(RowCount(), ColCount(), 0, 0);
  TXLSVariantArray& items = array.AsArray();
  for (int i = 0; i < items.rows; ++i)
    for (int j = 0; j < items.cols; ++j)
      items.At(i, j) =
          CellValue(static_cast<uint16_t>(Top() + i), static_cast<uint8_t>(Left() + j));
  return array;
}

TXLSVariant TXLSRange::Formula() const {
  auto formulaOf = [this](int row, int col) {
    // Looks the cell up without creating it; a missing cell gives Null, so reading formulas never
    // adds cells to the sheet.
    const TXLSCellRef* cell = sheet_->CellHeap().GetCell(row, col);
    TXLSVariant value = TXLSVariant::Null();
    if (cell) ReadCellFormula(*cell, *sheet_, value);
    return value;
  };
  // A single cell gives a bare variant rather than a 1 by 1 array; callers must expect both
  // shapes.
  if (first_row_ == last_row_ && first_col_ == last_col_) return formulaOf(first_row_, first_col_);
  TXLSVariant array = TXLSVariant::Array(RowCount(), ColCount(), 0, 0);
  TXLSVariantArray& items = array.AsArray();
  for (int i = 0; i < items.rows; ++i)
    for (int j = 0; j < items.cols; ++j) items.At(i, j) = formulaOf(Top() + i, Left() + j);
  return array;
}

void TXLSRange::SetValue(const TXLSVariant& value) {
  if (value.Type() != VarType::Array) {
    StoreValue(value);
  } else {
    const TXLSVariantArray& array = value.AsArray();
    // Leaves before the stamp is advanced, since nothing has been stored.
    if (array.dims > 2) return;
    StoreArray(array);
  }
  sheet_->Workbook().AdvanceRecalcStamp();
}

void TXLSRange::StoreValue(const TXLSVariant& value) {
  TXLSCellHeap& heap = sheet_->CellHeap();
  // Creates each missing cell of the rectangle, even for a Null value, so on a whole column it
  // makes one cell per sheet row.
  for (int row = Top(); row <= Bottom(); ++row)
    for (int col = Left(); col <= Right(); ++col)
      SetCellValue(heap.GetOrCreateCell(row, col), *sheet_, value);
}

void TXLSRange::StoreArray(const TXLSVariantArray& array) {
  static const TXLSVariant kNotAvailable = TXLSVariant::Ansi("#N/D");
  TXLSCellHeap& heap = sheet_->CellHeap();
  // A 1-D array counts as a single row, which the length-1 rule below then repeats on every row of
  // the range.
  const int rows = array.dims == 1 ? 1 : array.rows;
  for (int i = 0; i <= Bottom() - Top(); ++i) {
    for (int j = 0; j <= Right() - Left(); ++j) {
      // A dimension of length 1 repeats; positions beyond the array get
      // "#N/D".
      const int ai = rows == 1 ? 0 : i;
      const int aj = array.cols == 1 ? 0 : j;
      // For a 2 by 3 array on a 3 by 4 range, the third row and the fourth column fall outside. An
      // array without columns has nothing inside, as 0 < 0 fails, so its items are never indexed.
      const bool inside = ai < rows && aj < array.cols;
      const TXLSVariant& item =
          inside ? array.items[static_cast<size_t>(ai) * array.cols + aj] : kNotAvailable;
      SetCellValue(heap.GetOrCreateCell(Top() + i, Left() + j), *sheet_, item);
    }
  }
}

TXLSRef<IXLSRange> TXLSRange::AsView(TXLSRangeView view) const {
  // No copy is made when the view already matches: moving or widening the result then changes this
  // range as well. With another view the caller gets an independent object.
  if (view == view_) return const_cast<TXLSRange*>(this);
  return Create(*sheet_, first_row_, first_col_, last_row_, last_col_, view);
}

TXLSRef<IXLSRowsRange> TXLSRange::EntireRow() const {
  // The result spans column 0 to MaxCol and so counts as whole rows: a number format set on it
  // goes to the row records.
  return Create(*sheet_, first_row_, 0, last_row_, MaxCol, TXLSRangeView::Rows);
}

TXLSRef<IXLSColsRange> TXLSRange::EntireColumn() const {
  return Create(*sheet_, 0, first_col_, MaxRow, last_col_, TXLSRangeView::Columns);
}

TXLSRef<IXLSRowsRange> TXLSRange::Rows() const {
  return AsView(TXLSRangeView::Rows);
}
TXLSRef<IXLSColsRange> TXLSRange::Columns() const {
  return AsView(TXLSRangeView::Columns);
}
TXLSRef<IXLSRange> TXLSRange::Cells() const {
  return AsView(TXLSRangeView::Range);
}

TXLSRef<IXLSRange> TXLSRange::Offset(int rows, int columns) {
  if (!item_cache_) {
    item_cache_ = Create(*sheet_, first_row_, first_col_, last_row_, last_col_);
    holds_ranges_ = true;
  }
  // Counts from this range's own corner and not from where the cache stands, so two calls of
  // Offset(1, 0) give the same place and do not add up. A result still held from an earlier call
  // moves along.
  return item_cache_->MoveTo(first_row_ + rows, first_col_ + columns);
}

TXLSRef<IXLSRange> TXLSRange::MoveTo(int row, int column) {
  // The difference is negative for reversed corners, which is why both ends are tested below. All
  // four tests come before the first assignment, so a refused move leaves no half-changed bounds.
  const int lastRow = row + (last_row_ - first_row_);
  const int lastCol = column + (last_col_ - first_col_);
  if (!InSheetRow(row) || !InSheetRow(lastRow) || !InSheetCol(column) || !InSheetCol(lastCol))
    return {};
  first_row_ = static_cast<uint16_t>(row);
  last_row_ = static_cast<uint16_t>(lastRow);
  first_col_ = static_cast<uint8_t>(column);
  last_col_ = static_cast<uint8_t>(lastCol);
  return this;
}

double TXLSRange::ColumnWidth() const {
  return WidthUnitsToCharacters(sheet_->ColumnInfo().Width(Left()));
}

void TXLSRange::SetColumnWidth(double characters) {
  const uint16_t width = CharactersToWidthUnits(characters);
  for (int col = Left(); col <= Right(); ++col) sheet_->ColumnInfo().GetOrCreate(col).Width = width;
}

double TXLSRange::RowHeight() const {
  return TwipsToPoints(sheet_->RowInfo().Height(Top()));
}

void TXLSRange::SetRowHeight(double points) {
  // Heights are stored in twips, 20 to the point: 15 points are 300.
  const uint16_t height = PointsToTwips(points);
  for (int row = Top(); row <= Bottom(); ++row) {
    TXLSRowInfo& info = sheet_->RowInfo().GetOrCreate(row);
    info.Height = height;
    info.CustomHeight = true;
  }
}

std::u16string TXLSRange::NumberFormat() const {
  return sheet_->Workbook().Styles().GetNumFormatText(XF());
}

void TXLSRange::SetNumberFormat(std::u16string_view text) {
  TXLSXFList& styles = sheet_->Workbook().Styles();
  TXLSCellHeap& heap = sheet_->CellHeap();
  auto deriveCell = [&](TXLSCellRef& cell) {
    bool own;
    // Starts from the effective XF, so a cell without a format of its own keeps the look its row
    // or column gives it and only the number format changes.
    const int xf = sheet_->GetEffectiveXF(cell.Row, cell.Col, own);
    cell.XF = styles.SetNumFormatText(xf, text, own);
    return 1;
  };
  // A range covering the whole sheet satisfies both tests and is handled by columns.
  if (WholeColumns() || WholeRows()) {
    // The column (or row) records carry the format for the cells that do
    // not exist; the existing ones get it themselves.
    if (WholeColumns()) {
      for (int col = Left(); col <= Right(); ++col) {
        TXLSColumnInfo& info = sheet_->ColumnInfo().GetOrCreate(col);
        info.XF = static_cast<uint32_t>(
            styles.SetNumFormatText(static_cast<int32_t>(info.XF), text, true));
      }
    } else {
      for (int row = Top(); row <= Bottom(); ++row) {
        TXLSRowInfo& info = sheet_->RowInfo().GetOrCreate(row);
        // A row's XF counts only while HasFormat is set; without it the derivation starts from XF
        // 0, whatever the field holds.
        const int32_t base = info.HasFormat ? static_cast<int32_t>(info.XF) : 0;
        info.XF = static_cast<uint32_t>(styles.SetNumFormatText(base, text, info.HasFormat));
        info.HasFormat = true;
      }
    }
    heap.VisitCells(Top(), Left(), Bottom(), Right(), deriveCell);
    return;
  }
  // A smaller block has no record that could carry the format for it, so its missing cells are
  // created.
  for (int row = Top(); row <= Bottom(); ++row)
    for (int col = Left(); col <= Right(); ++col) deriveCell(heap.GetOrCreateCell(row, col));
}

int TXLSRange::XF() const {
  return sheet_->GetEffectiveXF(first_row_, first_col_);
}

void TXLSRange::ExpandToMerged() {
  const TXLSMergedAreas& areas = sheet_->CellHeap().MergedAreas();
  TXLSMergedArea rect{Top(), Left(), Bottom(), Right()};
  // Repeats because each widening can touch further areas. A1:B2 with areas B2:C3 and A3:A4 first
  // grows to A1:C3, which now reaches A3:A4, and ends as A1:C4. The rectangle only grows, so the
  // loop ends.
  for (bool grown = !areas.Empty(); grown;) {
    grown = false;
    for (const TXLSMergedArea& area : areas.Intersecting(rect)) {
      const TXLSMergedArea wider{
          std::min(rect.FirstRow, area.FirstRow), std::min(rect.FirstCol, area.FirstCol),
          std::max(rect.LastRow, area.LastRow), std::max(rect.LastCol, area.LastCol)};
      if (!(wider == rect)) {
        rect = wider;
        grown = true;
      }
    }
  }
  // Written back in order: a range with reversed corners comes out with its first corner at the
  // top left, even when nothing was widened.
  first_row_ = static_cast<uint16_t>(rect.FirstRow);
  last_row_ = static_cast<uint16_t>(rect.LastRow);
  first_col_ = static_cast<uint8_t>(rect.FirstCol);
  last_col_ = static_cast<uint8_t>(rect.LastCol);
}

void TXLSRange::ShrinkFromMerged() {
  const TXLSMergedAreas& areas = sheet_->CellHeap().MergedAreas();
  TXLSMergedArea rect{Top(), Left(), Bottom(), Right()};
  for (bool crossed = true; crossed;) {
    crossed = false;
    for (const TXLSMergedArea& area : areas.Intersecting(rect)) {
      // An area that sticks out is cut off completely, on the side where it crosses. With rows 0
      // to 4 and an area on rows 3 to 6, the last row becomes 2. Rows are tested before columns,
      // so an area crossing both costs rows.
      if (area.FirstRow < rect.FirstRow) {
        rect.FirstRow = area.LastRow + 1;
      } else if (area.LastRow > rect.LastRow) {
        rect.LastRow = area.FirstRow - 1;
      } else if (area.FirstCol < rect.FirstCol) {
        rect.FirstCol = area.LastCol + 1;
      } else if (area.LastCol > rect.LastCol) {
        rect.LastCol = area.FirstCol - 1;
      } else {
        continue;  // lies inside
      }
      crossed = true;
      // The fields have not been written yet, so leaving here keeps the range as it was.
      if (rect.FirstRow > rect.LastRow || rect.FirstCol > rect.LastCol) return;
      // The rectangle has changed, so the list of intersecting areas is out of date and is fetched
      // again.
      break;
    }
  }
  first_row_ = static_cast<uint16_t>(rect.FirstRow);
  last_row_ = static_cast<uint16_t>(rect.LastRow);
  first_col_ = static_cast<uint8_t>(rect.FirstCol);
  last_col_ = static_cast<uint8_t>(rect.LastCol);
}

void TXLSRange::Merge(bool across) {
  // After this no area crosses the edges, so the areas dissolved below lie wholly inside the new
  // one and none is lost beyond it.
  ExpandToMerged();
  TXLSCellHeap& heap = sheet_->CellHeap();
  const TXLSMergedArea rect{Top(), Left(), Bottom(), Right()};
  for (const TXLSMergedArea& area : heap.MergedAreas().Intersecting(rect)) DissolveArea(heap, area);
  // Every value but the masters' is lost.
  heap.VisitCells(rect.FirstRow, rect.FirstCol, rect.LastRow, rect.LastCol, [&](TXLSCellRef& cell) {
    // With across, each row keeps the value of its first column; otherwise only the top-left cell
    // keeps its value.
    const bool master = cell.Col == rect.FirstCol && (across || cell.Row == rect.FirstRow);
    if (!master) SetCellValue(cell, *sheet_, TXLSVariant::Null());
    return 1;
  });
  if (across) {
    for (int row = rect.FirstRow; row <= rect.LastRow; ++row)
      ApplyArea(heap, {row, rect.FirstCol, row, rect.LastCol});
  } else {
    ApplyArea(heap, rect);
  }
  sheet_->Workbook().AdvanceRecalcStamp();
}

void TXLSRange::Merge(const TXLSVariant& across) {
  // A Boolean is taken as it is, while a number must be above 0: a numeric -1 does not mean
  // across.
  const bool isTrue = across.Type() == VarType::Boolean
                          ? across.AsBool()
                          : across.IsNumeric() && across.AsDouble() > 0;
  Merge(isTrue);
}

void TXLSRange::UnMerge() {
  TXLSCellHeap& heap = sheet_->CellHeap();
  if (heap.RowCount() <= 0 || heap.ColCount() <= 0) return;
  // Clips to the box of existing cells. ApplyArea stretches that box over the whole of each area
  // it records, so the clipping does not hide such an area.
  const TXLSMergedArea rect{std::max(Top(), heap.FirstRow()), std::max(Left(), heap.FirstCol()),
                            std::min(Bottom(), heap.LastRow()), std::min(Right(), heap.LastCol())};
  if (rect.FirstRow > rect.LastRow || rect.FirstCol > rect.LastCol) return;
  for (const TXLSMergedArea& area : heap.MergedAreas().Intersecting(rect)) DissolveArea(heap, area);
}

bool TXLSRange::MergeCells() const {
  const TXLSMergedArea* area = sheet_->CellHeap().MergedAreas().Find(first_row_, first_col_);
  // Areas are rectangles, so holding two opposite corners means holding the whole range.
  return area && area->Contains(Top(), Left()) && area->Contains(Bottom(), Right());
}

void TXLSRange::SetMergeCells(bool merge) {
  if (merge)
    Merge(false);
  else
    UnMerge();
}

TXLSRef<IXLSRange> TXLSRange::MergeArea() {
  if (!MergeCells()) return this;
  // Find points into the area store, so the area is copied; GetRange gets 1-based coordinates,
  // hence the + 1.
  const TXLSMergedArea area = *sheet_->CellHeap().MergedAreas().Find(first_row_, first_col_);
  return sheet_->GetRange(area.FirstRow + 1, area.FirstCol + 1, area.LastRow + 1, area.LastCol + 1);
}

void TXLSRange::Select() {
  ExpandToMerged();
  // The selection is a range object of its own, so moving this range later does not move the
  // selection.
  sheet_->SetSelection(Create(*sheet_, first_row_, first_col_, last_row_, last_col_));
}

void TXLSRange::ClearContents() {
  sheet_->CellHeap().VisitCells(Top(), Left(), Bottom(), Right(), [this](TXLSCellRef& cell) {
    SetCellValue(cell, *sheet_, TXLSVariant::Null());
    return 1;
  });
  sheet_->Workbook().AdvanceRecalcStamp();
}

void TXLSRange::Clear() {
  for (const TPosition& p : ExistingPositions(sheet_->CellHeap(), Top(), Left(), Bottom(), Right()))
    ClearCell(*sheet_, p.row, p.col, kAllCellFlags);
  sheet_->Workbook().AdvanceRecalcStamp();
}

void TXLSRange::Insert(int shift) {
  // An explicit direction wins; for example, whole columns with xlShiftDown still shift down. Only
  // an unrecognised value falls back on the shape of the range.
  const bool right = shift == xlShiftToRight || (shift != xlShiftDown && WholeColumns());
  if (right)
    ShiftCells(0, ColCount(), true);
  else
    ShiftCells(RowCount(), 0, true);
}

void TXLSRange::Delete(int shift) {
  const bool left = shift == xlShiftToLeft || (shift != xlShiftUp && WholeColumns());
  if (left)
    ShiftCells(0, -ColCount(), false);
  else
    ShiftCells(-RowCount(), 0, false);
}

// Moves the cells from the range to the sheet's edge (down or right when
// inserting, the cells beyond the range up or left when deleting) by the
// given distance, working over the existing cells only. Merged areas that
// lie wholly in the moving part move with their cells; those that cross its
// border, or lie in the deleted range, are dissolved.
void TXLSRange::ShiftCells(int rowShift, int colShift, bool inserting) {
  TXLSCellHeap& heap = sheet_->CellHeap();
  const bool vertical = rowShift != 0;
  // The band that can change: from the range to the sheet's edge, as wide as the range when
  // shifting vertically, as high when shifting sideways.
  const TXLSMergedArea region = vertical ? TXLSMergedArea{Top(), Left(), MaxRow, Right()}
                                         : TXLSMergedArea{Top(), Left(), Bottom(), MaxCol};
  const TXLSMergedArea removed{Top(), Left(), Bottom(), Right()};

  std::vector<TXLSMergedArea> moving;
  for (const TXLSMergedArea& area : heap.MergedAreas().Intersecting(region)) {
    const bool inside = area.FirstRow >= region.FirstRow && area.FirstCol >= region.FirstCol &&
                        area.LastRow <= region.LastRow && area.LastCol <= region.LastCol;
    // Decided before the area is dissolved, and with its old coordinates; the shift is applied
    // only once the cells have moved.
    if (inside && (inserting || !area.Intersects(removed))) moving.push_back(area);
    DissolveArea(heap, area);
  }

  if (!inserting) {
    for (const TPosition& p : ExistingPositions(heap, Top(), Left(), Bottom(), Right()))
      ClearCell(*sheet_, p.row, p.col, kAllCellFlags);
  }
  // When deleting, the moving cells start just behind the range: deleting rows 3 to 4 moves row 5
  // by -2 to row 3, so the gap closes exactly.
  const TXLSMergedArea source =
      inserting ? region
                : (vertical ? TXLSMergedArea{Bottom() + 1, Left(), MaxRow, Right()}
                            : TXLSMergedArea{Top(), Right() + 1, Bottom(), MaxCol});
  std::vector<TPosition> cells =
      ExistingPositions(heap, source.FirstRow, source.FirstCol, source.LastRow, source.LastCol);
  // Inserting moves away from the range, so the far cells go first.
  if (inserting) std::reverse(cells.begin(), cells.end());
  for (const TPosition& p : cells) {
    const int row = p.row + rowShift;
    const int col = p.col + colShift;
    // Only the upper limits need a test, as a deletion never moves a cell above or left of the
    // range. A cell pushed past the edge is not copied, but is still cleared below.
    if (row <= MaxRow && col <= MaxCol)
      CopyCell(*sheet_, p.row, p.col, *sheet_, row, col, kAllCellFlags, true);
    ClearCell(*sheet_, p.row, p.col, kAllCellFlags);
  }

  for (TXLSMergedArea area : moving) {
    area.FirstRow += rowShift;
    area.LastRow += rowShift;
    area.FirstCol += colShift;
    area.LastCol += colShift;
    // An area that would reach beyond the sheet is not recorded again, so its cells stay unmerged.
    if (area.LastRow <= MaxRow && area.LastCol <= MaxCol) ApplyArea(heap, area);
  }
  sheet_->Workbook().AdvanceRecalcStamp();
}

void TXLSRange::CopyFrom(IXLSRange& source, int flags, bool keepSource) {
  IXLSWorksheet& from = source.Worksheet();
  const int rowShift = Top() - source.Top();
  const int colShift = Left() - source.Left();
  // The size comes from the source; of this range only the top-left corner counts. Rows and
  // columns that would pass the sheet's edge are cut off.
  const TXLSMergedArea target{Top(), Left(), std::min(Top() + source.RowCount() - 1, MaxRow),
                              std::min(Left() + source.ColCount() - 1, MaxCol)};

  // Every position where a source or a destination cell exists.
  std::vector<TPosition> cells =
      ExistingPositions(from.CellHeap(), source.Top(), source.Left(), target.LastRow - rowShift,
                        target.LastCol - colShift);
  for (const TPosition& p : ExistingPositions(sheet_->CellHeap(), target.FirstRow, target.FirstCol,
                                              target.LastRow, target.LastCol))
    cells.push_back({p.row - rowShift, p.col - colShift});
  // On one sheet, a source cell must be read before a copy lands on it.
  const bool rowsDown = rowShift > 0;
  // Column order matters only within one row: with a row shift, a copy never lands in the row it
  // was read from.
  const bool colsRight = rowShift == 0 && colShift > 0;
  std::sort(cells.begin(), cells.end(), [&](const TPosition& a, const TPosition& b) {
    if (a.row != b.row) return rowsDown ? a.row > b.row : a.row < b.row;
    return colsRight ? a.col > b.col : a.col < b.col;
  });
  // Positions where both cells exist were listed twice; the sort has put the pairs side by side,
  // as unique needs, and each is copied once.
  cells.erase(std::unique(cells.begin(), cells.end(),
                          [](const TPosition& a, const TPosition& b) {
                            return a.row == b.row && a.col == b.col;
                          }),
              cells.end());
  for (const TPosition& p : cells)
    CopyCell(from, p.row, p.col, *sheet_, p.row + rowShift, p.col + colShift, flags, keepSource);

  if (flags & cfColumnWidths) {
    for (int col = target.FirstCol; col <= target.LastCol; ++col) {
      const uint16_t width = from.ColumnInfo().Width(col - colShift);
      if (width != sheet_->ColumnInfo().Width(col))
        sheet_->ColumnInfo().GetOrCreate(col).Width = width;
    }
  }
  if (!keepSource) {
    const bool sameSheet = &from == sheet_;
    for (const TPosition& p : ExistingPositions(from.CellHeap(), source.Top(), source.Left(),
                                                source.Bottom(), source.Right()))
      if (!sameSheet || !target.Contains(p.row, p.col)) ClearCell(from, p.row, p.col, flags);
  }
  sheet_->Workbook().AdvanceRecalcStamp();
}

static constexpr int kCutCopyFlags = cfFormats | cfValues | cfColumnWidths | cfComments;

// The roles are swapped: the destination runs the copy and this range is the source, which loses
// its cells.
void TXLSRange::Cut(IXLSRange& destination) {
  destination.CopyFrom(*this, kCutCopyFlags, false);
}
void TXLSRange::Copy(IXLSRange& destination) {
  destination.CopyFrom(*this, kCutCopyFlags, true);
}
void TXLSRange::CutWith(IXLSRange& destination, int flags) {
  destination.CopyFrom(*this, flags, false);
}
void TXLSRange::CopyWith(IXLSRange& destination, int flags) {
  destination.CopyFrom(*this, flags, true);
}

TXLSComment& TXLSRange::Comment() {
  return sheet_->CellHeap().Comment(first_row_, first_col_);
}

void TXLSRange::AddComment(std::u16string_view text) {
  Comment().Text = text;
}

TXLSComment* TXLSRange::ExistingComment() const {
  return sheet_->CellHeap().ExistingComment(first_row_, first_col_);
}

void TXLSRange::ClearComments() {
  TXLSCellHeap& heap = sheet_->CellHeap();
  // Going through existing cells is enough, because Comment creates the cell together with its
  // comment.
  for (const TPosition& p : ExistingPositions(heap, Top(), Left(), Bottom(), Right()))
    heap.ClearComment(p.row, p.col);
}

int TXLSRange::ItemCount() const {
  return view_ == TXLSRangeView::Range || view_ == TXLSRangeView::Rows ? RowCount() : ColCount();
}

bool TXLSRange::Hidden() const {
  if (view_ == TXLSRangeView::Row || view_ == TXLSRangeView::Rows) {
    for (int row = Top(); row <= Bottom(); ++row) {
      const TXLSRowInfo* info = sheet_->RowInfo().Item(row);
      // A row without a record counts as visible, and one visible row settles the answer.
      if (!info || !info->Hidden) return false;
    }
    return true;
  }
  for (int col = Left(); col <= Right(); ++col) {
    const TXLSColumnInfo* info = sheet_->ColumnInfo().Item(col);
    if (!info || !info->Hidden) return false;
  }
  return true;
}

void TXLSRange::SetHidden(bool hidden) {
  // Records are created even when showing rows again, so SetHidden(false) can add records to rows
  // that had none.
  if (view_ == TXLSRangeView::Row || view_ == TXLSRangeView::Rows) {
    for (int row = Top(); row <= Bottom(); ++row)
      sheet_->RowInfo().GetOrCreate(row).Hidden = hidden;
  } else {
    for (int col = Left(); col <= Right(); ++col)
      sheet_->ColumnInfo().GetOrCreate(col).Hidden = hidden;
  }
}

TXLSRef<IXLSRange> TXLSRange::ItemAt(int i) const {
  if (view_ == TXLSRangeView::Range || view_ == TXLSRangeView::Rows) {
    // Counts from first_row_ and is bounded by the sheet, not the range: on a range of three rows
    // from row 0, i = 5 gives row 4.
    const int row = first_row_ + i - 1;
    if (!InSheetRow(row)) return {};
    // The result is a row view, whose own ItemAt goes by columns, so two calls in a row lead from
    // a block to a single cell.
    return Create(*sheet_, row, first_col_, row, last_col_, TXLSRangeView::Row);
  }
  const int col = first_col_ + i - 1;
  if (!InSheetCol(col)) return {};
  return Create(*sheet_, first_row_, col, last_row_, col, TXLSRangeView::Range);
}

}  // namespace tarnwick
