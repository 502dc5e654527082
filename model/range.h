// A rectangle of cells on one sheet: the public way into the cells. Callers
// address cells 1-based and relative to the range; inside, the range holds
// 0-based sheet coordinates and works on the sheet's cell store. A range
// holds no cells, only coordinates, so it sees later changes of the cells it
// covers; it must not outlive its sheet.
//
// One class serves the four views of a range. They differ only in
// ItemCount, Hidden and ItemAt: the range view and the rows view count and
// hand out rows, the row view and the columns view columns. A view is a
// range object of its own with the same bounds.
//
// Ranges are counted and die with their last reference, except a sheet's
// Cells range, which the sheet owns. A range keeps the last one-cell range
// it handed out for the next Item once nobody holds it, so reading cell
// after cell through Item neither goes to the heap nor builds a range each
// time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/variant.h"
#include "base/xls_object.h"
#include "model/cell_heap.h"
#include "model/cell_ref.h"
#include "model/string_table.h"
#include "styles/xf_list.h"

namespace tarnwick {

class IXLSWorksheet;
class TXLSRange;
using IXLSRange = TXLSRange;
using IXLSColsRange = TXLSRange;  // handed out by EntireColumn and Columns
using IXLSRowsRange = TXLSRange;  // handed out by EntireRow and Rows

enum class TXLSRangeView : uint8_t {
  Range,    // ItemCount rows, ItemAt(i) row i as a row view, Hidden of the columns
  Row,      // ItemCount columns, ItemAt(i) column i as a range view, Hidden of the rows
  Columns,  // ItemCount columns, ItemAt(i) column i as a range view, Hidden of the columns
  Rows,     // ItemCount rows, ItemAt(i) row i as a row view, Hidden of the rows
};

// Shift directions of Insert and Delete.
inline constexpr int xlShiftDown = -4121;
inline constexpr int xlShiftToRight = -4161;
inline constexpr int xlShiftUp = -4162;
inline constexpr int xlShiftToLeft = -4159;

class TXLSRange final : public TXLSObject {
 public:
  // From two A1-style references. The second is read only when the first
  // is valid; bounds not set stay 0.
  static TXLSRef<IXLSRange> Create(IXLSWorksheet& sheet, std::string_view firstRef,
                                   std::string_view lastRef);
  // From 0-based coordinates, used as given (callers keep them in the sheet).
  static TXLSRef<IXLSRange> Create(IXLSWorksheet& sheet, int firstRow, int firstCol, int lastRow,
                                   int lastCol, TXLSRangeView view = TXLSRangeView::Range);

  TXLSRangeView View() const { return view_; }
  IXLSWorksheet& Worksheet() const { return *sheet_; }
  int FirstRow() const { return first_row_; }
  int LastRow() const { return last_row_; }
  int FirstCol() const { return first_col_; }
  int LastCol() const { return last_col_; }
  int Row() const { return first_row_ + 1; }
  int Column() const { return first_col_ + 1; }
  // Number of cells, rows and columns.
  int Count() const { return RowCount() * ColCount(); }
  int RowCount() const;
  int ColCount() const;

  // The one-cell range at a 1-based position relative to this range (it may
  // lie outside the range); none outside the sheet. The cell is not created.
  // A new range object unless the one this range handed out last has no
  // holder left, which is then moved to the position and handed out again.
  TXLSRef<IXLSRange> Item(int row, int column) const {
    const auto r = static_cast<unsigned>(first_row_ + row - 1);
    const auto c = static_cast<unsigned>(first_col_ + column - 1);
    // In the sheet when no bit lies above those of MaxRow and MaxCol (all
    // ones): one test for both, negatives included.
    static_assert((MaxRow & (MaxRow + 1)) == 0 && (MaxCol & (MaxCol + 1)) == 0);
    if (((r & ~unsigned{MaxRow}) | (c & ~unsigned{MaxCol})) != 0) return {};
    // Reading cell after cell, each item is let go before the next is asked
    // for: one object serves them all, the same as a new one, while it
    // holds no range of its own.
    TXLSRange* item = last_item_.get();
    if (item && item->HeldOnce() && !item->holds_ranges_) {
      item->first_row_ = static_cast<uint16_t>(r);
      item->last_row_ = static_cast<uint16_t>(r);
      item->first_col_ = static_cast<uint8_t>(c);
      item->last_col_ = static_cast<uint8_t>(c);
      return item;
    }
    return TXLSRef<IXLSRange>(NewItem(r, c));
  }

  // Null for a missing, blank or merged non-master cell and for a failed
  // formula; a double shown with a date format is reported as a date (and,
  // in a workbook using the 1904 date system, moved by 1462 days). A larger
  // range gives a 2-D array with bounds 0..rows-1 and 0..cols-1.
  TXLSVariant Value() const;
  // Stores the value into every cell of the range (created when absent). A
  // 1-D array fills each row by column, a 2-D array by row and column; a
  // dimension of length 1 repeats, cells beyond the array get "#N/D". An
  // array of more dimensions changes nothing. Advances the workbook's
  // RecalcStamp.
  void SetValue(const TXLSVariant& value);
  // As Value, with formula text for formula cells and without the date rule.
  TXLSVariant Formula() const;

  TXLSRef<IXLSRowsRange> EntireRow() const;
  TXLSRef<IXLSColsRange> EntireColumn() const;
  TXLSRef<IXLSRowsRange> Rows() const;
  TXLSRef<IXLSColsRange> Columns() const;
  TXLSRef<IXLSRange> Cells() const;

  // The range of the same size moved by 0-based offsets. Every call returns
  // the same cached object, moved; none (the cache left where it was) when
  // the result would leave the sheet.
  TXLSRef<IXLSRange> Offset(int rows, int columns);
  // Moves this range to a new 0-based top-left cell keeping its size and
  // returns it; none, and no change, when it would leave the sheet.
  TXLSRef<IXLSRange> MoveTo(int row, int column);

  // Width of the first column in characters; set gives every column of the
  // range that width.
  double ColumnWidth() const;
  void SetColumnWidth(double characters);
  // Height of the first row in points; set gives every row that height.
  double RowHeight() const;
  void SetRowHeight(double points);

  // The number format text of the top-left cell's effective XF.
  std::u16string NumberFormat() const;
  // Gives the cells of the range XFs derived with this number format; whole
  // columns or whole rows get it in their column or row records instead of
  // in every cell, and their existing cells get it too.
  void SetNumberFormat(std::u16string_view text);
  // The effective XF of the top-left cell.
  int XF() const;

  // Widens this range until no merged area crosses its edges.
  void ExpandToMerged();
  // Narrows this range until no merged area crosses its edges; unchanged
  // when nothing would remain.
  void ShrinkFromMerged();
  // Merges the widened range into one area, or one area per row when
  // across is set; the master keeps its value, the other values are blanked.
  void Merge(bool across = false);
  // Across when the variant is True or greater than 0.
  void Merge(const TXLSVariant& across);
  void MergeWhole() { Merge(false); }
  // Dissolves every merged area the range touches; blanked values stay
  // blank.
  void UnMerge();
  // Whether the range lies inside the merged area of its top-left cell.
  bool MergeCells() const;
  void SetMergeCells(bool merge);
  // The merged area of the top-left cell, or this range.
  TXLSRef<IXLSRange> MergeArea();

  // Widens the range to the merged areas and makes it the sheet's Selection.
  void Select();

  // Blanks every existing cell.
  void ClearContents();
  // Blanks every existing cell, removes its own format, clears comments.
  void Clear();
  // Inserts cells: existing ones shift down (xlShiftDown) or right
  // (xlShiftToRight); other shifts move right for a range of whole columns
  // and down otherwise. Cells pushed beyond the sheet are lost.
  void Insert(int shift);
  // Deletes the range's cells: the others shift up (xlShiftUp) or left
  // (xlShiftToLeft); other shifts move left for whole columns, up otherwise.
  void Delete(int shift);

  // Copies the source's cells into this range (cell copy flags; flag 4 also
  // copies column widths). Without keepSource the source cells outside this
  // range are cleared afterwards: a move. A copy moves the relative
  // references of formulas with the cells; a move keeps them. The work
  // follows the cells that exist: a position where neither a source nor a
  // destination cell exists keeps the format its column and row give it.
  void CopyFrom(IXLSRange& source, int flags, bool keepSource);
  void Cut(IXLSRange& destination);   // formats, values, widths, comments
  void Copy(IXLSRange& destination);  // the same, keeping the source
  void CutWith(IXLSRange& destination, int flags);
  void CopyWith(IXLSRange& destination, int flags);

  // The comment of the top-left cell, created (with the cell) when absent.
  TXLSComment& Comment();
  void AddComment(std::u16string_view text);
  // The comment of the top-left cell, or nullptr.
  TXLSComment* ExistingComment() const;
  void ClearComments();

  // By view (see TXLSRangeView).
  int ItemCount() const;
  // True when every row or column of the range, by view, is hidden.
  bool Hidden() const;
  void SetHidden(bool hidden);
  // Row or column i (1-based) by view; none when it lies outside the sheet.
  TXLSRef<IXLSRange> ItemAt(int i) const;

 private:
  TXLSRange(IXLSWorksheet& sheet, int firstRow, int firstCol, int lastRow, int lastCol,
            TXLSRangeView view);

  // This range when it already is that view, else a new one with its bounds.
  TXLSRef<IXLSRange> AsView(TXLSRangeView view) const;
  // The bounds, ordered and clipped to the sheet.
  int Top() const;
  int Bottom() const;
  int Left() const;
  int Right() const;
  bool WholeColumns() const;
  bool WholeRows() const;
  // Item's range object when the last one cannot serve, held by
  // last_item_.
  TXLSRange* NewItem(int row, int col) const;
  // Value of one cell, built where the caller wants it. Plain numbers whose
  // XF's date answer is remembered and texts are read here; every other
  // cell goes to NumberValue or OtherValue.
  TXLSVariant CellValue(uint16_t row, uint8_t col) const;
  // How many columns ahead a cell read fetches the text entry of the cell
  // there: far enough for the fetch to arrive before that read, near enough
  // to stay in the column block of the cell read.
  static constexpr int kTextReadAhead = 4;
  // The value of a number cell whose XF may make it a date.
  TXLSVariant NumberValue(const TXLSCellRef& cell) const;
  TXLSVariant AreaValue() const;
  // The value of a cell that is neither a plain number nor a text.
  TXLSVariant OtherValue(const TXLSCellRef& cell) const;
  void StoreValue(const TXLSVariant& value);
  void StoreArray(const TXLSVariantArray& array);
  void ShiftCells(int rowShift, int colShift, bool inserting);

  IXLSWorksheet* sheet_;
  // The sheet's cell store and its workbook's string and XF tables, which
  // a cell read reaches without going through the sheet.
  const TXLSCellHeap* heap_;
  const TXLSStringTable* strings_;
  const TXLSXFList* styles_;
  // The column block of the last cell read, for reading the next one of its
  // row.
  mutable TXLSCellHeap::TReadCursor cursor_;
  uint16_t first_row_;
  uint16_t last_row_;
  uint8_t first_col_;
  uint8_t last_col_;
  TXLSRangeView view_;
  // Set once item_cache_ or last_item_ holds a range (neither is let go
  // before the range dies): Item tests this flag, not both references.
  mutable bool holds_ranges_ = false;
  TXLSRef<IXLSRange> item_cache_;
  // The last range Item handed out, kept for handing out again.
  mutable TXLSRef<IXLSRange> last_item_;
};

}  // namespace tarnwick

#include "model/range_inline.h"
