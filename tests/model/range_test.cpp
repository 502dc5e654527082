/*
 * Exercises sheet ranges end to end: building them, stepping to single cells, reading and storing
 * values, and merging, formatting, copying and shifting whole blocks. Tests build a fresh
 * OneSheet, act through a range and then look at the cell heap, the string table's reference
 * counts or the column and row records to see what was left behind. Two numberings meet
 * throughout: GetRange, Item, ItemAt, Row and Column count from 1, while FirstRow, LastCol,
 * MoveTo, Store, ValueAt and GetCell count from 0. Range objects are counted references that can
 * be handed out again, so how long a test holds one is often part of what it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "formula/calculator.h"
#include "formula/compiled_formula.h"
#include "model/cell_values.h"
#include "model_fixture.h"
#include "styles/date_format.h"

namespace tarnwick {
namespace {

using test::OneSheet;

// The two texts become zero-based bounds, and lower case is accepted: B2 and d5 give rows 1 to 4
// and columns 1 to 3, so 4 * 3 = 12 cells. Row and Column report the same corner counted from 1.
TEST(RangeTest, CreateFromReferences) {
  OneSheet s;
  TXLSRef<IXLSRange> r = TXLSRange::Create(s.sheet, "B2", "d5");
  EXPECT_EQ(r->FirstRow(), 1);
  EXPECT_EQ(r->FirstCol(), 1);
  EXPECT_EQ(r->LastRow(), 4);
  EXPECT_EQ(r->LastCol(), 3);
  EXPECT_EQ(r->Count(), 12);
  EXPECT_EQ(r->Row(), 2);
  EXPECT_EQ(r->Column(), 2);
  TXLSRef<IXLSRange> bad = TXLSRange::Create(s.sheet, "$B$2", "D5");  // nothing is set
  EXPECT_EQ(bad->FirstRow(), 0);
  EXPECT_EQ(bad->LastRow(), 0);
  EXPECT_EQ(bad->LastCol(), 0);
  // Each corner is taken on its own. C3 sets the first corner, while ZZ lies past the last column,
  // so the last row keeps its initial 0 and ends up above the first row.
  TXLSRef<IXLSRange> half = TXLSRange::Create(s.sheet, "C3", "ZZ9");  // only the first
  EXPECT_EQ(half->FirstRow(), 2);
  EXPECT_EQ(half->LastRow(), 0);
  // Corners given bottom right first still count as 3 * 3 cells, so Count must not depend on their
  // order.
  TXLSRef<IXLSRange> reversed = TXLSRange::Create(s.sheet, "C3", "A1");
  EXPECT_EQ(reversed->Count(), 9);
}

// Positions count from 1, so the sheet's last cell is 65536, 256 and comes back as 65535, 255. One
// step beyond any edge gives an empty reference and not a clamped cell, so callers have to test
// the result.
TEST(RangeTest, ItemBounds) {
  OneSheet s;
  TXLSRef<IXLSRange> cells = s.sheet.Cells();
  struct Case {
    int row, col;
    bool exists;
    int sheetRow, sheetCol;
  };
  for (const Case& c : std::vector<Case>{{1, 1, true, 0, 0},
                                         {65536, 256, true, 65535, 255},
                                         {0, 1, false, 0, 0},
                                         {1, 0, false, 0, 0},
                                         {65537, 1, false, 0, 0},
                                         {1, 257, false, 0, 0},
                                         {-5, -5, false, 0, 0}}) {
    TXLSRef<IXLSRange> item = cells->Item(c.row, c.col);
    ASSERT_EQ(static_cast<bool>(item), c.exists) << c.row << "," << c.col;
    if (!item) continue;
    EXPECT_EQ(item->FirstRow(), c.sheetRow);
    EXPECT_EQ(item->LastRow(), c.sheetRow);
    EXPECT_EQ(item->FirstCol(), c.sheetCol);
    EXPECT_EQ(item->LastCol(), c.sheetCol);
    EXPECT_TRUE(item->Counted());
  }
  EXPECT_EQ(s.Heap().CellCount(), 0u);  // no cell created
  // Both temporaries live until the end of the full expression, so the first still has a holder
  // when the second is made and the two must be different objects.
  EXPECT_NE(cells->Item(1, 1).get(), cells->Item(1, 1).get());
}

// Range objects are reused once their last holder lets go. The reused one has to come back with a
// fresh view and fresh bounds, here after its former use had widened it to a merged area.
TEST(RangeTest, AnItemLetGoIsHandedOutAgainAsNew) {
  OneSheet s;
  TXLSRef<IXLSRange> cells = s.sheet.Cells();
  s.sheet.GetRange(5, 5, 6, 6)->Merge(false);  // E5:F6
  s.Store(1, 2, TXLSVariant::Wide(u"c2"));
  // A plain pointer, so it does not count as a holder. After the inner block it serves only for
  // comparing addresses.
  IXLSRange* first = nullptr;
  {
    TXLSRef<IXLSRange> item = cells->Item(5, 5);
    first = item.get();
    // E5 grows to E5:F6, so bounds that were not reset on reuse would show up as a Count of 4 in
    // the next item.
    item->ExpandToMerged();  // now the whole area
    EXPECT_EQ(item->Count(), 4);
  }
  TXLSRef<IXLSRange> again = cells->Item(2, 3);
  ASSERT_EQ(again.get(), first);  // the object that has no holder left serves again
  EXPECT_EQ(again->View(), TXLSRangeView::Range);
  EXPECT_EQ(again->FirstRow(), 1);
  EXPECT_EQ(again->LastRow(), 1);
  EXPECT_EQ(again->FirstCol(), 2);
  EXPECT_EQ(again->LastCol(), 2);
  EXPECT_EQ(again->Value(), TXLSVariant::Wide(u"c2"));
  // An item still held is never handed out again.
  TXLSRef<IXLSRange> other = cells->Item(9, 9);
  EXPECT_NE(other.get(), again.get());
  EXPECT_EQ(again->FirstRow(), 1);
  EXPECT_EQ(other->FirstRow(), 8);
  // Both are let go here so that the next part starts with no single-cell item held except the
  // ones it makes itself.
  again.reset();
  other.reset();

  // An item that made ranges of its own: the next item's are its own too.
  TXLSRef<IXLSRange> offset;
  {
    TXLSRef<IXLSRange> item = cells->Item(5, 5);
    item->ExpandToMerged();
    // Ten rows and columns on from E5:F6 is O15:P16, so the first row is 4 + 10 = 14 and the count
    // stays 4. The outer reference keeps this range alive after the item is gone.
    offset = item->Offset(10, 10);  // the item's cached offset range, still held
    EXPECT_TRUE(item->Item(2, 2));
  }
  TXLSRef<IXLSRange> next = cells->Item(2, 3);
  EXPECT_EQ(next->Count(), 1);
  EXPECT_EQ(next->FirstRow(), 1);
  EXPECT_EQ(next->FirstCol(), 2);
  TXLSRef<IXLSRange> below = next->Offset(1, 0);
  // If the new item had taken over the old cached offset range, this call would have moved the
  // range that the test still holds. The two checks on offset below show that it stayed put.
  EXPECT_NE(below.get(), offset.get());
  EXPECT_EQ(below->Count(), 1);
  EXPECT_EQ(below->FirstRow(), 2);
  EXPECT_EQ(offset->FirstRow(), 14);
  EXPECT_EQ(offset->Count(), 4);
}

// Position 1, 1 is the range's own top left cell, so a position is added to the first row and
// column less one. From B2, position 2, 3 gives row 1 + 2 - 1 = 2 and column 1 + 3 - 1 = 3, which
// is D3. Only the sheet's edges limit it, not the range's.
TEST(RangeTest, ItemIsRelativeToTheRange) {
  OneSheet s;
  TXLSRef<IXLSRange> b2 = s.sheet.GetRange(2, 2, 4, 4);
  TXLSRef<IXLSRange> d3 = b2->Item(2, 3);
  EXPECT_EQ(d3->FirstRow(), 2);
  EXPECT_EQ(d3->FirstCol(), 3);
  TXLSRef<IXLSRange> below = s.sheet.GetRange(1, 1, 1, 3)->Item(3, 1);  // outside the range
  EXPECT_EQ(below->FirstRow(), 2);
  // Zero steps back one row and column, from B2 to A1. One further, at -1, would be row -1 and
  // gives no range.
  EXPECT_EQ(b2->Item(0, 0)->FirstRow(), 0);
  EXPECT_FALSE(b2->Item(-1, 1));
}

TEST(RangeTest, ItemOutsideTheSheetIsNone) {
  OneSheet s;
  const TXLSRef<IXLSRange> ranges[] = {s.sheet.Cells(), s.sheet.GetRange(2, 3, 4, 4),
                                       s.sheet.GetRange(65536, 256, 65536, 256)};
  // Many of these pass the edge by an amount that would look valid if cut to 16 or 8 bits: 65537
  // would turn into 1, and 257 likewise. Others sit exactly on an edge for one of the three
  // ranges. From the last cell, for example, 0, 0 is still inside at 65534, 254, but -65535, 1
  // gives row -1.
  const std::pair<int, int> positions[] = {
      {1, 1},       {0, 1},      {1, 0},    {65536, 256}, {65537, 256}, {65536, 257},
      {65537, 257}, {-65535, 1}, {1, -255}, {-1, -1},     {70000, 300}, {1, 65536},
      {131072, 1},  {2, 512},    {0, 0},    {-65536, 1},  {1, -256},    {65535, 255}};
  for (const TXLSRef<IXLSRange>& range : ranges) {
    for (auto [row, col] : positions) {
      const int r = range->FirstRow() + row - 1;
      const int c = range->FirstCol() + col - 1;
      // The expected answer is worked out in plain int, where none of these sums can overflow, and
      // then compared with Item for each pairing of range and position.
      const bool inside = r >= 0 && r <= MaxRow && c >= 0 && c <= MaxCol;
      const TXLSRef<IXLSRange> item = range->Item(row, col);
      ASSERT_EQ(static_cast<bool>(item), inside) << range->FirstRow() << " " << row << "," << col;
      if (!item) continue;
      EXPECT_EQ(item->FirstRow(), r);
      EXPECT_EQ(item->LastRow(), r);
      EXPECT_EQ(item->FirstCol(), c);
      EXPECT_EQ(item->LastCol(), c);
    }
  }
}

TEST(RangeTest, ItemWithRangesOfItsOwnIsNotHandedOutAgain) {
  // What the item did before it was let go, and whether the next item is
  // the same object.
  struct TCase {
    bool offset;
    bool item;
  };
  for (const TCase c :
       {TCase{false, false}, TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
    OneSheet s;
    TXLSRef<IXLSRange> cells = s.sheet.Cells();
    // Declared outside the inner block so that an offset range outlives the item that made it.
    TXLSRef<IXLSRange> kept;
    TXLSRange* first;
    {
      TXLSRef<IXLSRange> item = cells->Item(3, 3);
      first = item.get();
      if (c.offset) kept = item->Offset(1, 1);
      if (c.item) {
        // The inner item is dropped at once, yet having made one is enough to keep the outer item
        // from being reused.
        EXPECT_TRUE(item->Item(2, 2));
      }
    }
    const TXLSRef<IXLSRange> next = cells->Item(5, 6);
    // Reuse is expected only in the first of the four cases, where the item made neither kind of
    // range. In each case the new item must still describe F5 alone.
    EXPECT_EQ(next.get() == first, !c.offset && !c.item) << c.offset << c.item;
    EXPECT_EQ(next->Count(), 1);
    EXPECT_EQ(next->FirstRow(), 4);
    EXPECT_EQ(next->FirstCol(), 5);
  }
}

// Coordinates are first limited to the sheet and then put in order: 70000 becomes 65536 and -4
// becomes 1, so the result is the whole sheet whichever corner came first. Item differs here, as
// it refuses what lies outside.
TEST(RangeTest, GetRangeClampsAndOrders) {
  OneSheet s;
  TXLSRef<IXLSRange> r = s.sheet.GetRange(70000, 300, -4, 0);
  EXPECT_EQ(r->FirstRow(), 0);
  EXPECT_EQ(r->LastRow(), 65535);
  EXPECT_EQ(r->FirstCol(), 0);
  EXPECT_EQ(r->LastCol(), 255);
}

// Row 2 is filled before row 1 on purpose, as the comment below explains: it leaves room that the
// later stores in row 1 can draw on.
TEST(RangeTest, StoringThroughItemAllocatesOnlyForNewBlocks) {
  OneSheet s;
  TXLSRef<IXLSRange> cells = s.sheet.Cells();
  for (int col = 1; col <= 100; ++col) cells->Item(2, col)->SetValue(TXLSVariant::Double(col));
  for (int col = 1; col <= 16; ++col) cells->Item(1, col)->SetValue(TXLSVariant::Double(col));
  // Row 1 now has its first block; the slab it came from has room, and
  // row 2 took the block columns of the rest.
  const std::size_t before = test::AllocationCount();
  // These 84 stores also make 84 calls of Item. Each temporary range is let go at the end of its
  // statement, so the next pass can use the same object and the count stays still.
  for (int col = 17; col <= 100; ++col) cells->Item(1, col)->SetValue(TXLSVariant::Double(col));
  EXPECT_EQ(test::AllocationCount(), before);
  EXPECT_EQ(s.ValueAt(0, 99), TXLSVariant::Double(100));
}

// A read does not tell an absent cell from a blank one: both give Null. Null and the empty variant
// are distinct, though, and a cell given the empty variant reads back as Null.
TEST(RangeValueTest, NullForAbsentAndBlankCells) {
  OneSheet s;
  EXPECT_TRUE(s.ValueAt(4, 4).IsNull());
  s.sheet.SetCellXF(5, 5, s.XFWithFormat(2));
  s.Store(5, 5, TXLSVariant::Null());
  EXPECT_NE(s.Heap().GetCell(5, 5), nullptr);
  EXPECT_TRUE(s.ValueAt(5, 5).IsNull());
  EXPECT_FALSE(s.ValueAt(5, 5).IsEmpty());
  s.Store(6, 6, TXLSVariant());
  EXPECT_TRUE(s.ValueAt(6, 6).IsNull());
  // A formula whose result is an error also reads as Null.
  s.Store(7, 7, TXLSVariant::Wide(u"=1/0"));
  EXPECT_TRUE(s.ValueAt(7, 7).IsNull());
  s.Store(8, 8, TXLSVariant::Wide(u""));
  EXPECT_EQ(s.ValueAt(8, 8), TXLSVariant::Wide(u""));
}

// Whether a number reads as a date is decided at the moment of reading, from the format in force
// for the cell, and not when the number is stored. The same 45000 therefore changes type as the
// format is switched.
TEST(RangeValueTest, DateRuleFollowsTheEffectiveFormat) {
  OneSheet s;
  const int date = s.XFWithFormat(14);
  const int plain = s.XFWithFormat(2);
  s.Store(0, 0, TXLSVariant::Double(45000));
  s.sheet.SetCellXF(0, 0, date);
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Date(45000));
  s.sheet.SetCellXF(0, 0, plain);
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Double(45000));
  // A cell without its own format: the column's decides.
  s.sheet.ColumnInfo().SetColumnInfo(2, 2340, date, false);
  // Zero means no format of its own. Clearing it after the cell is made matters because a new cell
  // can take over the column's format, and the later change to the column record would then not
  // reach it.
  s.sheet.CellHeap().GetOrCreateCell(3, 2).XF = 0;
  s.Store(3, 2, TXLSVariant::Double(2));
  EXPECT_EQ(s.ValueAt(3, 2), TXLSVariant::Date(2));
  s.sheet.ColumnInfo().SetColumnInfo(2, 2340, plain, false);
  EXPECT_EQ(s.ValueAt(3, 2), TXLSVariant::Double(2));
  // A formula's number result in a date cell is a date; text stays text.
  s.Store(1, 0, TXLSVariant::Wide(u"=40000+1"));
  // The rule applies to the result and not to the formula text: 40000 + 1 is a number, so the read
  // gives the date 40001.
  s.sheet.SetCellXF(1, 0, date);
  EXPECT_EQ(s.ValueAt(1, 0), TXLSVariant::Date(40001));
  s.Store(2, 0, TXLSVariant::Wide(u"x"));
  s.sheet.SetCellXF(2, 0, date);
  EXPECT_EQ(s.ValueAt(2, 0), TXLSVariant::Wide(u"x"));
  // The formula getter has no date rule.
  EXPECT_EQ(s.At(0, 0)->Formula(), TXLSVariant::Double(45000));
  // A change of the format after a read, when the answer is remembered: the
  // next read follows it.
  s.sheet.SetCellXF(0, 0, date);
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Date(45000));
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Date(45000));
  // The cell keeps the same XF and only the format text behind it changes. A date answer
  // remembered for that XF has to be dropped at this point, or the next read would still give a
  // date.
  s.book->Styles().NumFormats().PutAt(14, u"0.0");
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Double(45000));
}

// Switching the date system leaves the stored numbers alone and adds 1462 while reading, only
// where a plain number is reported as a date. So 100 reads as 1562 in the date cell and stays 100
// in the unformatted one.
TEST(RangeValueTest, Date1904ShiftsOnlyNumbersReportedAsDates) {
  OneSheet s;
  const int date = s.XFWithFormat(14);
  s.Store(0, 0, TXLSVariant::Double(100));
  s.sheet.SetCellXF(0, 0, date);
  s.Store(0, 1, TXLSVariant::Double(100));
  s.Store(0, 2, TXLSVariant::Date(100));
  // The formula works on the stored 100 and not on the shifted 1562: 100 + 1 = 101, and the read
  // then adds 1462 to give 1563. Shifting the operand as well would count the offset twice.
  s.Store(0, 3, TXLSVariant::Wide(u"=A1+1"));
  s.sheet.SetCellXF(0, 3, date);
  s.book->SetDate1904(true);
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Date(1562));
  EXPECT_EQ(s.ValueAt(0, 1), TXLSVariant::Double(100));
  EXPECT_EQ(s.ValueAt(0, 2), TXLSVariant::Date(100));  // stored as a date already
  EXPECT_EQ(s.ValueAt(0, 3), TXLSVariant::Date(1563));
  EXPECT_EQ(s.At(0, 0)->Formula(), TXLSVariant::Double(100));
  // Switching back restores 100, which shows that the shift was never written to the cell.
  s.book->SetDate1904(false);
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Date(100));
}

// Numbers and texts are read straight from the cell, formulas evaluated
// straight into the value; every kind, format place, merge state and date
// system must give what the general cell read with the date rule gives, and
// the calculator's read what the general one does.
TEST(RangeValueTest, DirectReadsAgreeWithTheGeneralRead) {
  const std::u16string longText(40, u'w');
  const std::vector<TXLSVariant> contents = {
      TXLSVariant::Double(2.5),      TXLSVariant::Double(-45000),    TXLSVariant::Date(3),
      TXLSVariant::Wide(u"short"),   TXLSVariant::Wide(longText),    TXLSVariant::Wide(u""),
      TXLSVariant::Null(),           TXLSVariant::Wide(u"=40000+1"), TXLSVariant::Wide(u"=1/0"),
      TXLSVariant::Wide(u"=\"t\"&1")};
  // Where the number format that decides the date rule comes from: nowhere, the cell itself with a
  // date or a plain format, the column or the row.
  enum Place { kNone, kOwnDate, kOwnPlain, kColumnDate, kRowDate };
  // The two merge flags as they can stand on a cell: neither set, both set for the master, or
  // Merged alone for a covered cell.
  enum Merge { kNotMerged, kMaster, kCovered };
  // Each date system gets its own workbook, and in it 10 contents, 5 format places and 3 merge
  // states make 150 cells.
  for (const bool date1904 : {false, true}) {
    OneSheet s;
    const int date = s.XFWithFormat(14);
    const int plain = s.XFWithFormat(2);
    s.book->SetDate1904(date1904);
    // Column 1 is kept for the column case. All others use column 0, so this format cannot leak
    // into them.
    s.sheet.ColumnInfo().SetColumnInfo(1, 2340, date, false);
    int row = 0;
    for (const TXLSVariant& content : contents) {
      for (const Place place : {kNone, kOwnDate, kOwnPlain, kColumnDate, kRowDate}) {
        for (const Merge merge : {kNotMerged, kMaster, kCovered}) {
          const int col = place == kColumnDate ? 1 : 0;
          if (place == kRowDate) s.sheet.RowInfo().SetRowInfo(row, 255, false, true, date, false);
          s.Store(row, col, content);
          // The result is used without a null check because a store creates the cell record even
          // when the content is Null.
          TXLSCellRef& cell = *s.Heap().GetCell(row, col);
          if (place == kOwnDate) s.sheet.SetCellXF(cell, date);
          if (place == kOwnPlain) s.sheet.SetCellXF(cell, plain);
          if (place == kColumnDate || place == kRowDate) cell.XF = 0;  // no format of its own
          // The flags are set by hand and after the store, since storing into a covered cell does
          // nothing and the content would be lost. No area is entered in the heap's merged list.
          cell.Merged = merge != kNotMerged;
          cell.MergeMaster = merge == kMaster;

          TXLSVariant expected = ReadCellValue(cell, s.sheet);
          const int xf = s.sheet.GetEffectiveXF(row, col);
          // The date rule spelled out as the yardstick: only a plain number is turned, so texts,
          // Null and values that are dates already pass unchanged. With the 1904 system -45000 in
          // a date cell becomes -45000 + 1462 = -43538.
          if (expected.Type() == VarType::Double &&
              IsDateFormatText(s.book->Styles().GetNumFormatText(xf)))
            expected = TXLSVariant::Date(expected.AsDouble() + (date1904 ? 1462 : 0));
          EXPECT_EQ(s.ValueAt(row, col), expected)
              << "row " << row << " place " << place << " merge " << merge << " 1904 " << date1904;
          // Again, with the date answer of the XF remembered now.
          EXPECT_EQ(s.ValueAt(row, col), expected)
              << "row " << row << " place " << place << " merge " << merge << " 1904 " << date1904;
          // The calculator's read, over a value of another kind.
          TXLSVariant read = TXLSVariant::Wide(u"before");
          // The value is compared only when the call returns 1. For other results the test makes
          // no claim about what the variable holds.
          if (GetCellValue(cell, s.sheet, read) == 1) {
            EXPECT_EQ(read, ReadCellValue(cell, s.sheet)) << "row " << row;
          }
          // A new row for each combination keeps the row formats and merge flags set for one cell
          // away from the next.
          ++row;
        }
      }
    }
  }
}

// A range of several cells gives an array with its own size and with bounds from 0, wherever the
// range lies. In B2:D3 the cell B2 is element 0, 0 and D3 is element 1, 2. Cells without a record
// become Null elements, so the array has no gaps.
TEST(RangeValueTest, LargerRangeGivesAZeroBasedArray) {
  OneSheet s;
  s.Store(1, 1, TXLSVariant::Double(1));
  s.Store(2, 3, TXLSVariant::Wide(u"x"));
  TXLSVariant value = s.sheet.GetRange(2, 2, 3, 4)->Value();
  ASSERT_EQ(value.Type(), VarType::Array);
  const TXLSVariantArray& a = value.AsArray();
  EXPECT_EQ(a.rows, 2);
  EXPECT_EQ(a.cols, 3);
  EXPECT_EQ(a.rowLow, 0);
  EXPECT_EQ(a.colLow, 0);
  EXPECT_EQ(a.At(0, 0), TXLSVariant::Double(1));
  EXPECT_EQ(a.At(1, 2), TXLSVariant::Wide(u"x"));
  EXPECT_TRUE(a.At(0, 1).IsNull());
  EXPECT_TRUE(a.At(1, 0).IsNull());
}

// How an array is spread over a range depends on its shape. A single row or column repeats along
// the other direction, while positions past the end of a longer side are filled with a marker
// text.
TEST(RangeValueTest, StoringArraysFillsWithNotAvailable) {
  OneSheet s;
  // Two elements numbered from 5. They are taken by position and not by number, so 5 goes to the
  // first column and 6 to the second.
  TXLSVariant list = TXLSVariant::List(2, 5);
  list.AsArray().At(0, 5) = TXLSVariant::Double(1);
  list.AsArray().At(0, 6) = TXLSVariant::Double(2);
  s.sheet.GetRange(1, 1, 2, 3)->SetValue(list);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(s.ValueAt(row, 0), TXLSVariant::Double(1));
    EXPECT_EQ(s.ValueAt(row, 1), TXLSVariant::Double(2));
    EXPECT_EQ(s.ValueAt(row, 2), TXLSVariant::Wide(u"#N/D"));
  }
  // Two rows and two columns, numbered from 1. Neither side has length one, so nothing repeats,
  // and the third row and column of the 3 by 3 target get the marker.
  TXLSVariant grid = TXLSVariant::Array(2, 2, 1, 1);
  grid.AsArray().At(1, 1) = TXLSVariant::Double(11);
  grid.AsArray().At(1, 2) = TXLSVariant::Double(12);
  grid.AsArray().At(2, 1) = TXLSVariant::Double(21);
  grid.AsArray().At(2, 2) = TXLSVariant::Double(22);
  s.sheet.GetRange(5, 1, 7, 3)->SetValue(grid);
  const std::vector<std::vector<TXLSVariant>> expected = {
      {TXLSVariant::Double(11), TXLSVariant::Double(12), TXLSVariant::Wide(u"#N/D")},
      {TXLSVariant::Double(21), TXLSVariant::Double(22), TXLSVariant::Wide(u"#N/D")},
      {TXLSVariant::Wide(u"#N/D"), TXLSVariant::Wide(u"#N/D"), TXLSVariant::Wide(u"#N/D")}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(s.ValueAt(4 + i, j), expected[i][j]) << i << "," << j;
  // A column of one repeats across, a single element everywhere.
  TXLSVariant column = TXLSVariant::Array(2, 1);
  column.AsArray().At(1, 1) = TXLSVariant::Double(7);
  column.AsArray().At(2, 1) = TXLSVariant::Double(8);
  s.sheet.GetRange(10, 1, 11, 2)->SetValue(column);
  EXPECT_EQ(s.ValueAt(9, 1), TXLSVariant::Double(7));
  EXPECT_EQ(s.ValueAt(10, 1), TXLSVariant::Double(8));
  TXLSVariant one = TXLSVariant::List(1);
  one.AsArray().At(0, 0) = TXLSVariant::Wide(u"all");
  s.sheet.GetRange(13, 1, 14, 2)->SetValue(one);
  EXPECT_EQ(s.ValueAt(13, 1), TXLSVariant::Wide(u"all"));
  // More than two dimensions: nothing, and no new stamp.
  TXLSVariant cube = TXLSVariant::Array(1, 1);
  // The count of dimensions is overwritten by hand, which leaves an array that claims three
  // dimensions but holds a single element.
  cube.AsArray().dims = 3;
  const uint32_t stamp = s.book->RecalcStamp();
  s.sheet.GetRange(20, 1, 20, 1)->SetValue(cube);
  // The refused store must not leave an empty cell record behind either.
  EXPECT_EQ(s.Heap().GetCell(19, 0), nullptr);
  EXPECT_EQ(s.book->RecalcStamp(), stamp);
}

// Merging keeps only the top left value and really discards the others. Unmerging therefore brings
// back cells that can be stored into again, but not what they held.
TEST(RangeMergeTest, MergeAndUnMerge) {
  OneSheet s;
  s.Store(1, 1, TXLSVariant::Double(1));   // B2
  s.Store(1, 2, TXLSVariant::Double(2));   // C2
  s.Store(2, 1, TXLSVariant::Double(3));   // B3
  s.Store(2, 2, TXLSVariant::Wide(u"t"));  // C3
  TXLSRef<IXLSRange> area = TXLSRange::Create(s.sheet, "B2", "C3");
  area->Merge(false);
  EXPECT_EQ(s.ValueAt(1, 1), TXLSVariant::Double(1));
  EXPECT_TRUE(s.ValueAt(1, 2).IsNull());
  EXPECT_TRUE(s.ValueAt(2, 1).IsNull());
  EXPECT_TRUE(s.ValueAt(2, 2).IsNull());
  // The text in C3 was the only one, so losing it has to give its reference back to the string
  // table.
  EXPECT_EQ(s.book->Strings().TotalReferences(), 0u);
  EXPECT_TRUE(s.At(2, 2)->MergeCells());
  EXPECT_TRUE(area->MergeCells());
  TXLSRef<IXLSRange> merged = s.At(2, 2)->MergeArea();
  EXPECT_EQ(merged->FirstRow(), 1);
  EXPECT_EQ(merged->LastCol(), 2);
  EXPECT_FALSE(s.At(3, 3)->MergeCells());
  // Storing into a covered cell does nothing.
  s.Store(2, 2, TXLSVariant::Double(9));
  EXPECT_TRUE(s.ValueAt(2, 2).IsNull());
  // Any cell of the area will do: called on the covered C3, this dissolves the whole of B2:C3.
  s.At(2, 2)->UnMerge();
  EXPECT_FALSE(area->MergeCells());
  EXPECT_EQ(s.ValueAt(1, 1), TXLSVariant::Double(1));
  EXPECT_TRUE(s.ValueAt(1, 2).IsNull());
  EXPECT_TRUE(s.ValueAt(2, 2).IsNull());
  s.Store(2, 2, TXLSVariant::Double(9));
  EXPECT_EQ(s.ValueAt(2, 2), TXLSVariant::Double(9));
}

TEST(RangeMergeTest, MergeWidensOverCrossingAreas) {
  OneSheet s;
  s.sheet.GetRange(2, 2, 3, 3)->Merge(false);           // B2:C3
  TXLSRef<IXLSRange> r = s.sheet.GetRange(3, 3, 4, 4);  // C3:D4 crosses it
  // C3:D4 shares C3 with the merged B2:C3, so it grows to the smallest block holding both, B2:D4.
  // The merged area itself is not changed.
  r->ExpandToMerged();
  EXPECT_EQ(r->FirstRow(), 1);
  EXPECT_EQ(r->FirstCol(), 1);
  EXPECT_EQ(r->LastRow(), 3);
  EXPECT_EQ(r->LastCol(), 3);
  TXLSRef<IXLSRange> shrink = s.sheet.GetRange(3, 2, 6, 6);  // B3:F6 cuts through B2:C3
  // The opposite way out of a crossing: row 3, which cuts through the merged area, is given up,
  // and the range starts at row 4, zero-based 3.
  shrink->ShrinkFromMerged();
  EXPECT_EQ(shrink->FirstRow(), 3);
  EXPECT_EQ(shrink->LastRow(), 5);
  TXLSRef<IXLSRange> inside = s.sheet.GetRange(3, 3, 3, 3);
  inside->ShrinkFromMerged();  // nothing would remain: unchanged
  EXPECT_EQ(inside->FirstRow(), 2);
  s.Store(4, 4, TXLSVariant::Double(5));       // E5
  // Merge widens first, as ExpandToMerged does, and then replaces the area it swallowed. One area
  // must remain in the list, not two that overlap. E5 now counts as covered and loses its 5.
  s.sheet.GetRange(3, 3, 5, 5)->Merge(false);  // C3:E5 widens to B2:E5
  EXPECT_TRUE(s.sheet.GetRange(2, 2, 5, 5)->MergeCells());
  EXPECT_TRUE(s.ValueAt(4, 4).IsNull());
  EXPECT_EQ(s.Heap().MergedAreas().Count(), 1);
}

// With a true argument each row is merged by itself, so the first cell of every row keeps its
// value: both A1 and A2 survive here, and only B2 is cleared.
TEST(RangeMergeTest, MergeAcrossMakesOneAreaPerRow) {
  OneSheet s;
  s.Store(0, 0, TXLSVariant::Double(1));
  s.Store(1, 0, TXLSVariant::Double(2));
  s.Store(1, 1, TXLSVariant::Double(3));
  s.sheet.GetRange(1, 1, 2, 3)->Merge(TXLSVariant::Bool(true));
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Double(1));
  EXPECT_EQ(s.ValueAt(1, 0), TXLSVariant::Double(2));
  EXPECT_TRUE(s.ValueAt(1, 1).IsNull());
  EXPECT_EQ(s.Heap().MergedAreas().Count(), 2);
  // An integer 0 counts as false, so these two rows become one area and the count goes from 2 to
  // 3. Read as true it would have gone to 4.
  s.sheet.GetRange(5, 1, 6, 3)->Merge(TXLSVariant::Int(VarType::Integer, 0));
  EXPECT_EQ(s.Heap().MergedAreas().Count(), 3);
}

// The area spans 65536 * 256 positions, yet merging must not create records for them. It visits
// the two cells that exist, and the far one loses its value but keeps its record.
TEST(RangeMergeTest, WholeSheetMergeCostsOnlyTheExistingCells) {
  OneSheet s;
  s.Store(0, 0, TXLSVariant::Double(1));
  s.Store(60000, 200, TXLSVariant::Double(2));
  s.sheet.Cells()->Merge(false);
  EXPECT_EQ(s.Heap().CellCount(), 2u);
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Double(1));
  EXPECT_TRUE(s.ValueAt(60000, 200).IsNull());
  // This cell has no record, so the answer has to come from the list of merged areas and not from
  // a flag on a cell.
  EXPECT_TRUE(s.At(30000, 100)->MergeCells());
  // The used range covers the area, as though its cells existed.
  TXLSRef<IXLSRange> used = s.sheet.UsedRange();
  EXPECT_EQ(used->LastRow(), MaxRow);
  EXPECT_EQ(used->LastCol(), MaxCol);
  // A cell created later inside the area is covered too.
  s.Store(100, 100, TXLSVariant::Double(3));
  EXPECT_TRUE(s.ValueAt(100, 100).IsNull());
  // Unmerging must also free the cell touched while the area stood, or the second store would be
  // ignored like the first.
  s.sheet.Cells()->UnMerge();
  s.Store(100, 100, TXLSVariant::Double(3));
  EXPECT_EQ(s.ValueAt(100, 100), TXLSVariant::Double(3));
}

// A range keeps one offset object and moves it on every call. After the second call the first
// reference shows the new place as well: rows 1 to 2 moved by 5 are 6 to 7. Code that needs two
// offsets at once cannot hold on to both results.
TEST(RangeTest, OffsetReturnsOneMovingObject) {
  OneSheet s;
  TXLSRef<IXLSRange> r = s.sheet.GetRange(2, 2, 3, 4);
  TXLSRef<IXLSRange> a = r->Offset(1, 1);
  TXLSRef<IXLSRange> b = r->Offset(5, 0);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->FirstRow(), 6);
  EXPECT_EQ(a->LastRow(), 7);
  EXPECT_EQ(a->FirstCol(), 1);
  EXPECT_EQ(a->LastCol(), 3);
  EXPECT_EQ(r->FirstRow(), 1);  // the range itself stays
}

// The block is the last two rows and columns of the sheet. A move that would push any part of it
// over an edge gives an empty reference and is not cut short.
TEST(RangeTest, ItemAtOffsetAndMoveToRefuseToLeaveTheSheet) {
  OneSheet s;
  TXLSRef<IXLSRange> r = s.sheet.GetRange(65535, 255, 65536, 256);
  EXPECT_FALSE(r->Offset(1, 0));
  EXPECT_FALSE(r->Offset(0, 1));
  EXPECT_FALSE(r->Offset(-65535, 0));
  TXLSRef<IXLSRange> back = r->Offset(-65534, -254);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->FirstRow(), 0);
  // The target is zero-based and names the top left cell, so the size counts too: starting at row
  // 65535 a block of two rows would need row 65536, and starting at column 255 it would need
  // column 256.
  EXPECT_FALSE(r->MoveTo(65535, 0));
  EXPECT_FALSE(r->MoveTo(-1, 0));
  EXPECT_FALSE(r->MoveTo(0, 255));
  // The refused moves must leave the range where it was. An accepted one changes the range itself
  // and returns that same object.
  EXPECT_EQ(r->FirstRow(), 65534);
  EXPECT_EQ(r->MoveTo(3, 4).get(), r.get());
  EXPECT_EQ(r->LastRow(), 4);
  EXPECT_EQ(r->LastCol(), 5);
  TXLSRef<IXLSRange> edge = s.sheet.GetRange(65536, 256, 65536, 256);
  EXPECT_FALSE(edge->ItemAt(2));
  // ItemAt counts from 1 and may step out of the range, so 0 is the row just before the first. For
  // the range at A1 below, the same step leaves the sheet and gives nothing.
  EXPECT_FALSE(edge->ItemAt(0)->Counted() == false);  // row 65534 is fine
  EXPECT_FALSE(edge->Columns()->ItemAt(2));
  EXPECT_FALSE(s.sheet.GetRange(1, 1, 1, 1)->ItemAt(0));
}

// The view decides what is counted and handed out: rows for a plain range, columns for a columns
// view, and single cells for a single row. The same block can therefore report 3 or 5 items.
TEST(RangeTest, ViewsCountAndHandOutRowsOrColumns) {
  OneSheet s;
  TXLSRef<IXLSRange> r = s.sheet.GetRange(2, 3, 4, 7);  // 3 rows, 5 columns
  EXPECT_EQ(r->ItemCount(), 3);
  EXPECT_EQ(r->Rows()->ItemCount(), 3);
  EXPECT_EQ(r->Columns()->ItemCount(), 5);
  EXPECT_EQ(r->Cells().get(), r.get());
  TXLSRef<IXLSRange> row = r->ItemAt(2);
  EXPECT_EQ(row->View(), TXLSRangeView::Row);
  EXPECT_EQ(row->FirstRow(), 2);
  EXPECT_EQ(row->LastRow(), 2);
  EXPECT_EQ(row->FirstCol(), 2);
  EXPECT_EQ(row->LastCol(), 6);
  EXPECT_EQ(row->ItemCount(), 5);
  // A row hands out its cells from left to right, so the fifth one lies in column 2 + 5 - 1 = 6.
  TXLSRef<IXLSRange> cell = row->ItemAt(5);
  EXPECT_EQ(cell->View(), TXLSRangeView::Range);
  EXPECT_EQ(cell->FirstCol(), 6);
  TXLSRef<IXLSRange> column = r->Columns()->ItemAt(1);
  EXPECT_EQ(column->FirstRow(), 1);
  EXPECT_EQ(column->LastRow(), 3);
  EXPECT_EQ(column->FirstCol(), 2);
  TXLSRef<IXLSRange> entireRow = r->EntireRow();
  EXPECT_EQ(entireRow->View(), TXLSRangeView::Rows);
  EXPECT_EQ(entireRow->FirstCol(), 0);
  EXPECT_EQ(entireRow->LastCol(), 255);
  TXLSRef<IXLSRange> entireColumn = r->EntireColumn();
  EXPECT_EQ(entireColumn->View(), TXLSRangeView::Columns);
  EXPECT_EQ(entireColumn->LastRow(), 65535);
  // Hidden: of the columns for the range view, of the rows for the rows view.
  r->Columns()->SetHidden(true);
  EXPECT_TRUE(r->Hidden());
  EXPECT_FALSE(r->Rows()->Hidden());
  EXPECT_TRUE(s.sheet.ColumnInfo().Item(6)->Hidden);
  r->Rows()->SetHidden(true);
  EXPECT_TRUE(row->Hidden());
}

// An empty sheet still gives a used range of one cell, A1, so callers never get an empty reference
// here. Otherwise it is the smallest box around the existing records, and a cell stored with Null
// counts as one.
TEST(RangeTest, UsedRangeAndSelect) {
  OneSheet s;
  TXLSRef<IXLSRange> empty = s.sheet.UsedRange();
  EXPECT_EQ(empty->Count(), 1);
  EXPECT_EQ(empty->FirstRow(), 0);
  s.Store(4, 30, TXLSVariant::Double(1));
  s.Store(9, 2, TXLSVariant::Null());
  TXLSRef<IXLSRange> used = s.sheet.UsedRange();
  EXPECT_EQ(used->FirstRow(), 4);
  EXPECT_EQ(used->FirstCol(), 2);
  EXPECT_EQ(used->LastRow(), 9);
  EXPECT_EQ(used->LastCol(), 30);
  s.sheet.GetRange(2, 2, 3, 3)->Merge(false);
  TXLSRef<IXLSRange> pick = s.sheet.GetRange(3, 3, 3, 3);
  // Selecting C3 widens the range it is called on to the merged B2:C3. The sheet's selection then
  // has the same bounds but is a separate object, so moving one does not move the other.
  pick->Select();
  EXPECT_EQ(pick->FirstRow(), 1);  // widened
  TXLSRef<IXLSRange> selection = s.sheet.Selection();
  EXPECT_NE(selection.get(), pick.get());
  EXPECT_EQ(selection->FirstRow(), 1);
  EXPECT_EQ(selection->LastCol(), 2);
}

// Widths and heights are kept in the column and row records and not in cells. The width record
// holds an integer in another unit, so 10 is stored as 2742 and has to convert back to exactly 10
// when read.
TEST(RangeTest, ColumnWidthAndRowHeight) {
  OneSheet s;
  TXLSRef<IXLSRange> r = s.sheet.GetRange(2, 2, 3, 3);
  EXPECT_DOUBLE_EQ(r->ColumnWidth(), 8.43);
  EXPECT_DOUBLE_EQ(r->RowHeight(), 12.75);
  r->SetColumnWidth(10);
  r->SetRowHeight(15);
  EXPECT_DOUBLE_EQ(r->ColumnWidth(), 10);
  EXPECT_EQ(s.sheet.ColumnInfo().Item(2)->Width, 2742);
  EXPECT_DOUBLE_EQ(r->RowHeight(), 15);
  // Setting a height must also mark the row as having one of its own.
  EXPECT_TRUE(s.sheet.RowInfo().Item(2)->CustomHeight);
}

// The format set through a range takes part in the date rule at once: the stored 40000 reads as a
// date after a date format is given, with no new store.
TEST(RangeTest, NumberFormatGetAndSet) {
  OneSheet s;
  EXPECT_EQ(s.At(0, 0)->NumberFormat(), u"General");
  s.Store(0, 0, TXLSVariant::Double(40000));
  s.At(0, 0)->SetNumberFormat(u"M/D/YY");
  EXPECT_EQ(s.At(0, 0)->NumberFormat(), u"M/D/YY");
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Date(40000));
  s.sheet.GetRange(3, 1, 4, 2)->SetNumberFormat(u"0.00");
  EXPECT_EQ(s.At(3, 1)->NumberFormat(), u"0.00");
  EXPECT_EQ(s.At(2, 0)->NumberFormat(), u"0.00");
  // Whole columns go into the column records; cells made later inherit them.
  s.Store(500, 5, TXLSVariant::Double(2));
  s.sheet.Cells()->Item(1, 6)->EntireColumn()->SetNumberFormat(u"D-MMM");
  // The six are A1, the four cells of A3:B4 that received a format and F501. Formatting the whole
  // column adds no records for its empty rows.
  EXPECT_EQ(s.Heap().CellCount(), 6u);
  EXPECT_EQ(s.At(500, 5)->NumberFormat(), u"D-MMM");
  // No cell exists in this row yet, so the answer comes from the column record.
  EXPECT_EQ(s.At(9000, 5)->NumberFormat(), u"D-MMM");
  s.Store(9000, 5, TXLSVariant::Double(3));
  EXPECT_EQ(s.ValueAt(9000, 5), TXLSVariant::Date(3));
  EXPECT_EQ(s.At(9000, 5)->XF(), s.sheet.GetEffectiveXF(9000, 5));
}

// ClearContents removes the value and the text's reference but leaves the format and the comment.
// Clear takes those as well. Neither removes the cell record, so a pointer to a cell does not
// become null through clearing.
TEST(RangeTest, ClearContentsAndClear) {
  OneSheet s;
  const int plain = s.XFWithFormat(2);
  s.Store(0, 0, TXLSVariant::Wide(u"x"));
  s.sheet.SetCellXF(0, 0, plain);
  s.At(0, 0)->AddComment(u"c");
  s.Store(0, 1, TXLSVariant::Double(2));
  s.sheet.GetRange(1, 1, 1, 2)->ClearContents();
  EXPECT_TRUE(s.ValueAt(0, 0).IsNull());
  EXPECT_EQ(s.Heap().GetCell(0, 0)->XF, plain);
  EXPECT_NE(s.At(0, 0)->ExistingComment(), nullptr);
  EXPECT_EQ(s.book->Strings().TotalReferences(), 0u);
  s.sheet.GetRange(1, 1, 1, 2)->Clear();
  EXPECT_EQ(s.Heap().GetCell(0, 0)->XF, 0);
  EXPECT_EQ(s.At(0, 0)->ExistingComment(), nullptr);
  EXPECT_NE(s.Heap().GetCell(0, 0), nullptr);  // the record stays
}

// A formula shares its cell's storage with the number and the text: every
// way of giving a formula cell something else frees the formula (the leak
// check sees any that is not) and leaves exactly the new value.
TEST(RangeTest, FormulaCellTakesEveryOtherValue) {
  // One way to overwrite the formula. The lambdas capture nothing, which is what lets them be kept
  // as plain function pointers.
  struct TCase {
    const char* what;
    void (*give)(OneSheet&);
    TXLSVariant expected;
  };
  const TCase cases[] = {
      {"number", [](OneSheet& s) { s.Store(0, 0, TXLSVariant::Double(7)); },
       TXLSVariant::Double(7)},
      {"text", [](OneSheet& s) { s.Store(0, 0, TXLSVariant::Wide(u"x")); },
       TXLSVariant::Wide(u"x")},
      {"another formula", [](OneSheet& s) { s.Store(0, 0, TXLSVariant::Wide(u"=2*4")); },
       TXLSVariant::Double(8)},
      {"nothing", [](OneSheet& s) { s.Store(0, 0, TXLSVariant::Null()); }, TXLSVariant::Null()},
      {"direct number",
       [](OneSheet& s) { SetCellNumber(s.Heap().GetOrCreateCell(0, 0), s.sheet, 3); },
       TXLSVariant::Double(3)},
      {"formula of a reader",
       [](OneSheet& s) {
         // The formula text is compiled without a leading equals sign and set on the cell
         // directly, bypassing the range's value setter.
         s.sheet.SetCellFormula(s.Heap().GetOrCreateCell(0, 0),
                                s.book->EnsureCalculator().CompileFormula("5-1"));
       },
       TXLSVariant::Double(4)},
      {"copied number",
       [](OneSheet& s) {
         s.Store(0, 2, TXLSVariant::Double(9));
         s.sheet.GetRange(1, 3, 1, 3)->Copy(*s.sheet.GetRange(1, 1, 1, 1));
       },
       TXLSVariant::Double(9)},
      {"copied formula",
       [](OneSheet& s) {
         s.Store(0, 2, TXLSVariant::Wide(u"=6/2"));
         s.sheet.GetRange(1, 3, 1, 3)->Copy(*s.sheet.GetRange(1, 1, 1, 1));
       },
       TXLSVariant::Double(3)},
      {"copied blank",
       [](OneSheet& s) {
         // This creates a record that holds nothing. Copying it must still overwrite the target,
         // not skip it as if there were nothing to copy.
         s.Heap().GetOrCreateCell(0, 2);
         s.sheet.GetRange(1, 3, 1, 3)->Copy(*s.sheet.GetRange(1, 1, 1, 1));
       },
       TXLSVariant::Null()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    OneSheet s;
    s.Store(0, 0, TXLSVariant::Wide(u"=1+2"));
    // Reading first makes the old formula deliver its result before it is replaced, so the change
    // is tried on a cell that has already been calculated.
    ASSERT_EQ(s.ValueAt(0, 0), TXLSVariant::Double(3));
    c.give(s);
    EXPECT_EQ(s.ValueAt(0, 0), c.expected);
    const TXLSCellRef* cell = s.Heap().GetCell(0, 0);
    ASSERT_NE(cell, nullptr);
    // Kind and formula pointer must agree in both directions. As the storage is shared, a wrong
    // kind would make a number or a text index be read as a formula.
    EXPECT_EQ(cell->Formula() != nullptr, cell->Kind == ckFormula);
  }
}

// Copying and moving treat references differently. A copied formula is adjusted to its new place,
// while a moved one keeps pointing at the cells it used before.
TEST(RangeTest, CopyShiftsFormulasAndCutMovesCells) {
  OneSheet s;
  s.Store(0, 0, TXLSVariant::Double(2));        // A1
  s.Store(1, 0, TXLSVariant::Double(5));        // A2
  s.Store(0, 1, TXLSVariant::Wide(u"=A1*10"));  // B1
  s.Store(1, 1, TXLSVariant::Wide(u"text"));    // B2
  s.At(1, 1)->AddComment(u"note");
  // The single target cell stands for the top left corner, so the two source rows land in D1 and
  // D2. The formula moves two columns right, and so does its reference, from A1 to C1.
  s.sheet.GetRange(1, 2, 2, 2)->Copy(*s.sheet.GetRange(1, 4, 1, 4));  // B1:B2 to D1
  EXPECT_EQ(s.ValueAt(0, 3), TXLSVariant::Double(0));                 // =C1*10, C1 empty
  EXPECT_EQ(s.ValueAt(1, 3), TXLSVariant::Wide(u"text"));
  EXPECT_EQ(s.At(1, 3)->ExistingComment()->Text, u"note");
  EXPECT_EQ(s.ValueAt(0, 1), TXLSVariant::Double(20));
  const TXLSCellRef* text = s.Heap().GetCell(1, 1);
  // The copied text is not a second entry in the string table: B2 and D2 share one, and its count
  // is 2.
  EXPECT_EQ(s.book->Strings().RefCount(static_cast<int32_t>(text->StringIndex)), 2);
  // A move keeps the references and clears the source.
  s.sheet.GetRange(1, 2, 2, 2)->Cut(*s.sheet.GetRange(5, 2, 5, 2));  // B1:B2 to B5
  EXPECT_EQ(s.ValueAt(4, 1), TXLSVariant::Double(20));
  EXPECT_EQ(s.ValueAt(5, 1), TXLSVariant::Wide(u"text"));
  EXPECT_TRUE(s.ValueAt(0, 1).IsNull());
  EXPECT_TRUE(s.ValueAt(1, 1).IsNull());
  EXPECT_EQ(s.At(1, 1)->ExistingComment(), nullptr);
  EXPECT_EQ(s.book->Strings().TotalReferences(), 2u);
  // An overlapping move one row down.
  s.sheet.GetRange(5, 2, 6, 2)->Cut(*s.sheet.GetRange(6, 2, 6, 2));
  EXPECT_TRUE(s.ValueAt(4, 1).IsNull());
  EXPECT_EQ(s.ValueAt(5, 1), TXLSVariant::Double(20));
  EXPECT_EQ(s.ValueAt(6, 1), TXLSVariant::Wide(u"text"));
  EXPECT_EQ(s.book->Strings().TotalReferences(), 2u);
}

// Each workbook has its own string table, so a copied index would point at the wrong text: both
// tables have their first entry in use, one for moved and the other for other. The text has to be
// added to the target's table. The overwritten cell gives up its reference, which leaves one for
// each text.
TEST(RangeTest, CopyBetweenWorkbooksCarriesTheText) {
  OneSheet a;
  OneSheet b;
  a.Store(0, 0, TXLSVariant::Wide(u"moved"));
  b.Store(3, 3, TXLSVariant::Wide(u"other"));
  b.Store(0, 0, TXLSVariant::Wide(u"other"));
  a.sheet.GetRange(1, 1, 1, 1)->Copy(*b.sheet.GetRange(1, 1, 1, 1));
  EXPECT_EQ(b.ValueAt(0, 0), TXLSVariant::Wide(u"moved"));
  EXPECT_EQ(b.ValueAt(3, 3), TXLSVariant::Wide(u"other"));
  EXPECT_EQ(b.book->Strings().TotalReferences(), 2u);
}

// The only formula of the destination sheet is a copy: the sheet still
// frees it when it goes (the leak check of the sanitizer build sees it).
TEST(RangeTest, FormulaCopiedIntoAnotherWorkbookGoesWithItsSheet) {
  OneSheet a;
  a.Store(0, 0, TXLSVariant::Double(2));
  a.Store(0, 1, TXLSVariant::Wide(u"=A1*10"));
  OneSheet b;
  b.Store(0, 0, TXLSVariant::Double(3));
  // Source and target are both B1, so the reference stays A1 but now means the other workbook's
  // sheet: 3 * 10 = 30.
  a.sheet.GetRange(1, 2, 1, 2)->Copy(*b.sheet.GetRange(1, 2, 1, 2));
  EXPECT_EQ(b.ValueAt(0, 1), TXLSVariant::Double(30));
  b.book->Close();
  // Closing the target must leave the source formula usable, so the copy cannot have shared the
  // original.
  EXPECT_EQ(a.ValueAt(0, 1), TXLSVariant::Double(20));
}

// Cells beside or below the block move by its size, and formulas follow the cells they refer to.
// Deleting the same block afterwards undoes the shift.
TEST(RangeTest, InsertAndDeleteShiftExistingCells) {
  OneSheet s;
  s.Store(0, 0, TXLSVariant::Double(1));               // A1
  s.Store(2, 0, TXLSVariant::Double(3));               // A3
  s.Store(2, 1, TXLSVariant::Wide(u"=A3+1"));          // B3
  s.Store(65535, 0, TXLSVariant::Wide(u"falls off"));  // A65536
  // A3 and B3 go down two rows to A5 and B5. The text in the sheet's last row has nowhere to go
  // and is dropped, and its reference must be released, which the total of 0 checks.
  s.sheet.GetRange(2, 1, 3, 2)->Insert(xlShiftDown);   // A2:B3, two rows down
  EXPECT_EQ(s.ValueAt(0, 0), TXLSVariant::Double(1));
  EXPECT_TRUE(s.ValueAt(2, 0).IsNull());
  EXPECT_EQ(s.ValueAt(4, 0), TXLSVariant::Double(3));
  EXPECT_EQ(s.ValueAt(4, 1), TXLSVariant::Double(4));  // =A5+1 now
  EXPECT_EQ(s.book->Strings().TotalReferences(), 0u);
  s.sheet.GetRange(2, 1, 3, 2)->Delete(xlShiftUp);
  EXPECT_EQ(s.ValueAt(2, 0), TXLSVariant::Double(3));
  EXPECT_EQ(s.ValueAt(2, 1), TXLSVariant::Double(4));
  EXPECT_TRUE(s.ValueAt(4, 0).IsNull());
  s.Store(0, 3, TXLSVariant::Double(9));                 // D1
  s.sheet.GetRange(1, 2, 1, 2)->Insert(xlShiftToRight);  // B1, one column right
  EXPECT_EQ(s.ValueAt(0, 4), TXLSVariant::Double(9));
  EXPECT_TRUE(s.ValueAt(0, 3).IsNull());
  // Removing two cells brings E1 back two columns to C1, from zero-based column 4 to 2.
  s.sheet.GetRange(1, 1, 1, 2)->Delete(xlShiftToLeft);  // A1:B1
  EXPECT_EQ(s.ValueAt(0, 2), TXLSVariant::Double(9));
  EXPECT_TRUE(s.ValueAt(0, 0).IsNull());
}

// With 0 as direction the shape decides: a block of whole columns shifts to the right on insert
// and to the left on delete. Merged areas have to move together with the cells.
TEST(RangeTest, InsertOverWholeColumnsMovesMergedAreasAndCostsTheCells) {
  OneSheet s;
  s.Store(10, 2, TXLSVariant::Double(5));       // C11
  s.sheet.GetRange(1, 3, 2, 4)->Merge(false);   // C1:D2
  s.sheet.GetRange(1, 1, 65536, 2)->Insert(0);  // whole columns A:B: shift right
  EXPECT_EQ(s.ValueAt(10, 4), TXLSVariant::Double(5));
  EXPECT_TRUE(s.sheet.GetRange(1, 5, 2, 6)->MergeCells());
  EXPECT_FALSE(s.At(0, 2)->MergeCells());
  // The inserted block covers 131072 positions, but only existing cells may be moved and no
  // records made for the rest. That leaves C11's value and at most a few records for the merged
  // area.
  EXPECT_LE(s.Heap().CellCount(), 6u);
  s.sheet.GetRange(1, 1, 65536, 2)->Delete(0);
  EXPECT_EQ(s.ValueAt(10, 2), TXLSVariant::Double(5));
  EXPECT_TRUE(s.sheet.GetRange(1, 3, 2, 4)->MergeCells());
}

}  // namespace
}  // namespace tarnwick
