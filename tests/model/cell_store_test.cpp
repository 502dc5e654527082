/*
 * Tests how a worksheet stores its cells: creating, finding and visiting them, their formats and
 * use counts, the values they take, bulk stores through the sink, and the release of strings and
 * formulas with their sheet. Many tests run a fast path beside a plainer one and require the same
 * outcome, such as a lookup through a cursor against GetCell, or a sink store against creation
 * followed by SetCellXF. Rows and columns count from 0 in the heap, the sheet's own setters and
 * the fixture, but from 1 in Item and GetRange.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "formula/calculator.h"
#include "model/cell_sink.h"
#include "model/cell_values.h"
#include "model/units.h"
#include "model_fixture.h"

namespace tarnwick {
namespace {

using test::AllocationCount;
using test::FreeCount;
using test::OneSheet;

TEST(CellHeapTest, LookupOfAbsentCellsAllocatesNothing) {
  OneSheet s;
  // With one cell stored, the positions below fall both close to it, one row or one column away,
  // and far from it, so a lookup can fail at different depths of the store.
  s.Store(300, 200, TXLSVariant::Double(1));  // some blocks exist, others not
  const std::size_t before = AllocationCount();
  for (int row : {0, 299, 300, 301, 511, 65535})
    for (int col : {0, 127, 128, 199, 201, 255}) {
      if (row == 300 && col == 200) continue;
      EXPECT_EQ(s.Heap().GetCell(row, col), nullptr) << row << "," << col;
    }
  // Positions off the sheet answer null as absent cells do, so callers need no range check before
  // a lookup.
  EXPECT_EQ(s.Heap().GetCell(-1, 0), nullptr);
  EXPECT_EQ(s.Heap().GetCell(0, 256), nullptr);
  EXPECT_EQ(s.Heap().GetCell(65536, 0), nullptr);
  EXPECT_NE(s.Heap().GetCell(300, 200), nullptr);
  // The text streamed into an expectation is built only when it fails, so the passing checks above
  // add nothing to the count.
  EXPECT_EQ(AllocationCount(), before);
  EXPECT_EQ(s.Heap().CellCount(), 1u);
}

// The blocks the cells take come with a new row block, a new block column,
// a new slab, or none of them: every cell is found where it was made, once.
TEST(CellHeapTest, CellsKeepTheirAddressAsTheStoreGrows) {
  OneSheet s;
  // The reference is held while thousands of cells are added. If the store moved cells as it grew,
  // the checks at the end would read through a dangling reference.
  TXLSCellRef& first = s.Heap().GetOrCreateCell(7, 9);
  // The same position can be listed twice: row 100 gives columns 100, 191 and 100. Both entries
  // must then hold the same address.
  std::vector<std::pair<TXLSCellRef*, std::pair<int, int>>> made;
  for (int row = 0; row < 3000; ++row)
    for (int col : {row % 256, (row * 7 + 3) % 256, 100})
      made.push_back({&s.Heap().GetOrCreateCell(row, col), {row, col}});
  for (const auto& [cell, place] : made) {
    EXPECT_EQ(s.Heap().GetCell(place.first, place.second), cell);
    EXPECT_EQ(cell->Row, place.first);
    EXPECT_EQ(cell->Col, place.second);
  }
  int visited = 0;
  // The visitor returns 1 to go on. As many visits as CellCount means that no cell was lost or
  // reached twice, repeated positions included.
  s.Heap().VisitCells(0, 0, MaxRow, MaxCol, [&visited](TXLSCellRef&) { return ++visited, 1; });
  EXPECT_EQ(static_cast<uint32_t>(visited), s.Heap().CellCount());
  EXPECT_EQ(s.Heap().GetCell(7, 9), &first);
  EXPECT_EQ(first.Row, 7);
  EXPECT_EQ(first.Col, 9);
  // Asking to create a cell that exists must return it and not a second one.
  EXPECT_EQ(&s.Heap().GetOrCreateCell(7, 9), &first);
}

// The box covers the positions where cells were made, and its counts are last minus first plus
// one. Before the first cell both counts are 0.
TEST(CellHeapTest, BoundingBoxGrowsAndNeverShrinks) {
  OneSheet s;
  EXPECT_EQ(s.Heap().RowCount(), 0);
  EXPECT_EQ(s.Heap().ColCount(), 0);
  s.Heap().GetOrCreateCell(5, 3);
  EXPECT_EQ(s.Heap().FirstRow(), 5);
  EXPECT_EQ(s.Heap().LastRow(), 5);
  EXPECT_EQ(s.Heap().RowCount(), 1);
  EXPECT_EQ(s.Heap().FirstCol(), 3);
  EXPECT_EQ(s.Heap().LastCol(), 3);
  EXPECT_EQ(s.Heap().ColCount(), 1);
  // Rows 2 to 5 are now covered, which makes 4 rows although only two of them hold a cell.
  s.Heap().GetOrCreateCell(2, 3);
  EXPECT_EQ(s.Heap().FirstRow(), 2);
  EXPECT_EQ(s.Heap().RowCount(), 4);
  s.Heap().GetOrCreateCell(9, 0);
  // Clearing a cell on the edge of the box does not pull the edge back: row 9 and column 0 stay in
  // it, and columns 0 to 3 still count as 4.
  s.At(9, 0)->ClearContents();
  EXPECT_EQ(s.Heap().LastRow(), 9);
  EXPECT_EQ(s.Heap().FirstCol(), 0);
  EXPECT_EQ(s.Heap().ColCount(), 4);
}

TEST(CellHeapTest, VisitsExistingCellsRowByRowWithinTheRectangle) {
  OneSheet s;
  // The cells are made out of order, so the visit has to derive its order from the positions and
  // not from the order of creation.
  for (auto [row, col] : std::vector<std::pair<int, int>>{{300, 5},
                                                          {2, 200},
                                                          {2, 3},
                                                          {4464, 130},
                                                          {2, 127},
                                                          {2, 128},
                                                          {9, 255},
                                                          {2, 99},
                                                          {2, 201}})
    s.Heap().GetOrCreateCell(row, col);
  std::vector<std::pair<int, int>> seen;
  auto record = [&seen](TXLSCellRef& cell) {
    seen.emplace_back(cell.Row, cell.Col);
    return 1;
  };
  // A rectangle reaching past the sheet on every side is clipped to it, and a visit that runs to
  // its end returns 1.
  EXPECT_EQ(s.Heap().VisitCells(-5, -5, 99999, 999, record), 1);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 3},
                                                    {2, 99},
                                                    {2, 127},
                                                    {2, 128},
                                                    {2, 200},
                                                    {2, 201},
                                                    {9, 255},
                                                    {300, 5},
                                                    {4464, 130}}));
  seen.clear();
  // Columns 99 and 201 of row 2 lie one step outside the rectangle. Rows 9 and 300 are inside its
  // rows, but their cells at columns 255 and 5 are outside its columns.
  EXPECT_EQ(s.Heap().VisitCells(2, 100, 300, 200, record), 1);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 127}, {2, 128}, {2, 200}}));
  int visits = 0;
  // A return value other than 1 stops the visit at once and becomes its result: the second cell
  // returns 7 and no third cell is visited.
  EXPECT_EQ(s.Heap().VisitCells(0, 0, MaxRow, MaxCol,
                                [&visits](TXLSCellRef&) { return ++visits == 2 ? 7 : 1; }),
            7);
  EXPECT_EQ(visits, 2);
}

// The one-row visit must see what VisitCells sees over the same row, for
// column ranges inside, across and outside the row's blocks, rows without
// cells or row blocks, and positions off the sheet; the read-only visits
// see what the visits that allow new cells see, over the row and over the
// rows around it.
TEST(CellHeapTest, RowVisitMatchesTheRectangleVisitOfTheRow) {
  OneSheet s;
  for (auto [row, col] : std::vector<std::pair<int, int>>{
           {2, 0}, {2, 7}, {2, 15}, {2, 16}, {2, 47}, {2, 200}, {2, 255}, {3, 9}, {MaxRow, 255}})
    s.Heap().GetOrCreateCell(row, col);
  using Seen = std::vector<std::pair<int, int>>;
  // Builds a visitor that notes each cell and returns 5 at the stopAt-th one. With stopAt 0 it
  // never stops, because the list already holds one entry when the size is compared.
  auto visitor = [](Seen& seen, int stopAt) {
    return [&seen, stopAt](TXLSCellRef& cell) {
      seen.emplace_back(cell.Row, cell.Col);
      return static_cast<int>(seen.size()) == stopAt ? 5 : 1;
    };
  };
  // Blocks are 16 columns wide, so {7, 16} crosses an edge, {16, 47} fills two blocks exactly and
  // {17, 46} starts and ends inside them. The last three ranges are reversed, past the last column
  // and before the first.
  const std::vector<std::pair<int, int>> columns{
      {0, 255}, {-9, 999}, {0, 0},     {1, 6},     {7, 16}, {15, 15},   {16, 47},
      {17, 46}, {48, 199}, {100, 255}, {255, 255}, {9, 3},  {256, 300}, {-5, -1}};
  // Rows 2, 3 and MaxRow hold cells, rows 0, 4 and 300 hold none, and the first and last entries
  // are off the sheet.
  for (int row : {-1, 0, 2, 3, 4, 300, MaxRow, MaxRow + 1}) {
    for (auto [first, last] : columns) {
      for (int stopAt : {0, 1, 3}) {
        Seen byRow;
        Seen byRectangle;
        // Each call gets a list of its own, so besides the result the cells seen up to the stop,
        // and their order, are compared.
        const int rowResult = s.Heap().VisitRowCells(row, first, last, visitor(byRow, stopAt));
        const int rectangleResult =
            s.Heap().VisitCells(row, first, row, last, visitor(byRectangle, stopAt));
        const std::string what = std::to_string(row) + " " + std::to_string(first) + ".." +
                                 std::to_string(last) + " stop " + std::to_string(stopAt);
        EXPECT_EQ(rowResult, rectangleResult) << what;
        EXPECT_EQ(byRow, byRectangle) << what;
        Seen byRowReadOnly;
        EXPECT_EQ(s.Heap().VisitRowCellsReadOnly(row, first, last, visitor(byRowReadOnly, stopAt)),
                  rowResult)
            << what;
        EXPECT_EQ(byRowReadOnly, byRow) << what;
        Seen around;
        Seen aroundReadOnly;
        // The rectangle spans the rows before and after as well: around row 2 or 3 it crosses from
        // one row with cells into another, and at the edges it is partly off the sheet.
        const int aroundResult =
            s.Heap().VisitCells(row - 1, first, row + 1, last, visitor(around, stopAt));
        EXPECT_EQ(s.Heap().VisitCellsReadOnly(row - 1, first, row + 1, last,
                                              visitor(aroundReadOnly, stopAt)),
                  aroundResult)
            << what;
        EXPECT_EQ(aroundReadOnly, around) << what;
      }
    }
  }
}

// Hopping between rows and blocks in any order while creating must give
// the cells a plain lookup finds.
TEST(CellHeapTest, CreationInAnyOrderMatchesLookup) {
  OneSheet s;
  // Three positions come up twice, (5,3), (5,64) and (6,3), each after work in another block or
  // row, so 23 entries make 20 cells.
  const std::vector<std::pair<int, int>> positions{
      {5, 3},     {5, 4},     {5, 63}, {5, 64},   {5, 3},    {6, 3},      {5, 200},   {5, 5},
      {4, 255},   {65535, 0}, {0, 0},  {255, 64}, {256, 64}, {5, 64},     {6, 2},     {65535, 255},
      {300, 130}, {300, 129}, {6, 3},  {0, 255},  {0, 254},  {1000, 127}, {1000, 128}};
  std::vector<std::pair<int, int>> distinct;
  for (auto [row, col] : positions) {
    TXLSCellRef& cell = s.Heap().GetOrCreateCell(row, col);
    EXPECT_EQ(cell.Row, row);
    EXPECT_EQ(cell.Col, col);
    EXPECT_EQ(s.Heap().GetCell(row, col), &cell) << row << "," << col;
    if (std::find(distinct.begin(), distinct.end(), std::make_pair(row, col)) == distinct.end())
      distinct.emplace_back(row, col);
  }
  EXPECT_EQ(s.Heap().CellCount(), distinct.size());
  // A second round of creation finds every cell and makes none, which the unchanged count after it
  // confirms.
  for (auto [row, col] : distinct)
    EXPECT_EQ(&s.Heap().GetOrCreateCell(row, col), s.Heap().GetCell(row, col));
  EXPECT_EQ(s.Heap().CellCount(), distinct.size());
  // The look ahead gives the cell further along the row only inside the
  // 16-column block of the cell looked up; through a fresh cursor and
  // through one kept from the lookup before, whatever block that was.
  TXLSCellHeap::TReadCursor kept;
  for (auto [row, col] : distinct) {
    // An offset of 15 stays inside the block only from the block's first column, such as column 64
    // or 128.
    for (int ahead : {1, 2, 4, 15}) {
      for (const bool fresh : {true, false}) {
        TXLSCellHeap::TReadCursor newCursor;
        TXLSCellHeap::TReadCursor& cursor = fresh ? newCursor : kept;
        // The pointer starts at a real cell, so a lookup that failed to write null when nothing
        // lies ahead would be noticed. Cell (0,0) exists already, so the call creates nothing.
        const TXLSCellRef* next = &s.Heap().GetOrCreateCell(0, 0);
        EXPECT_EQ(s.Heap().GetCell(static_cast<uint16_t>(row), static_cast<uint8_t>(col), ahead,
                                   next, cursor),
                  s.Heap().GetCell(row, col));
        // From (5,3), one ahead is column 4 of the same block and gives its cell. From (5,63), 63
        // % 16 + 1 = 16 leaves the block, so the answer is null although (5,64) exists.
        const TXLSCellRef* expected =
            col % 16 + ahead < 16 ? s.Heap().GetCell(row, col + ahead) : nullptr;
        EXPECT_EQ(next, expected) << row << "," << col << " ahead " << ahead;
      }
    }
  }

  // Pairs sort by row and then by column, which is the order the visit must follow.
  std::sort(distinct.begin(), distinct.end());
  std::vector<std::pair<int, int>> seen;
  s.Heap().VisitCells(0, 0, MaxRow, MaxCol, [&seen](TXLSCellRef& cell) {
    seen.emplace_back(cell.Row, cell.Col);
    return 1;
  });
  EXPECT_EQ(seen, distinct);
  // Cells in rows 0 and 65535 and in columns 0 and 255 stretch the box over the whole sheet.
  EXPECT_EQ(s.Heap().FirstRow(), 0);
  EXPECT_EQ(s.Heap().RowCount(), 65536);
  EXPECT_EQ(s.Heap().FirstCol(), 0);
  EXPECT_EQ(s.Heap().ColCount(), 256);
}

// A cursor keeps only blocks that exist: a block taken after a lookup
// through it found the position absent is seen by the next lookup, as the
// plain lookup sees it, and a cursor moved to another block gives its cells.
TEST(CellHeapTest, ReadCursorSeesBlocksTakenAfterItsLookup) {
  OneSheet s;
  TXLSCellHeap::TReadCursor cursor;
  const TXLSCellRef* next = nullptr;
  // The steps share one cursor and run in order, so each lookup starts from what the step before
  // left in it.
  struct TStep {
    int row, col;
    bool create;  // the cell is created before the lookup
  };
  // Rows past those the store's table covers among them: a row far down
  // before any cell, and after the table grew for a nearer one.
  const std::vector<TStep> steps = {
      {9000, 3, false}, {7, 3, false}, {7, 3, true},     {7, 5, false},   {7, 5, true},
      {7, 20, true},    {7, 4, false}, {8, 3, false},    {7, 3, false},   {8, 3, true},
      {7, 3, false},    {8, 3, false}, {9000, 3, false}, {9000, 3, true}, {9000, 5, false},
      {70, 3, false},   {70, 3, true}, {65535, 3, false}};
  for (const TStep& step : steps) {
    // Creation goes through the heap and not through the cursor, so the cursor gets no notice of a
    // new block.
    if (step.create) s.Heap().GetOrCreateCell(step.row, step.col);
    EXPECT_EQ(s.Heap().GetCell(static_cast<uint16_t>(step.row), static_cast<uint8_t>(step.col), 2,
                               next, cursor),
              s.Heap().GetCell(step.row, step.col))
        << step.row << "," << step.col;
    // The steps use columns 3, 4, 5 and 20, from which two columns further is still the same
    // block, so the plain lookup is the right answer without the block test.
    EXPECT_EQ(next, s.Heap().GetCell(step.row, step.col + 2)) << step.row << "," << step.col;
  }
  // Through a range, whose reads keep a cursor of their own.
  const TXLSRef<IXLSRange> range = s.At(10, 1);
  // This read finds nothing and may leave its mark in the range's cursor. The same range object
  // must see the value stored next.
  EXPECT_TRUE(range->Value().IsNull());
  s.Store(10, 1, TXLSVariant::Double(4));
  EXPECT_EQ(range->Value(), TXLSVariant::Double(4));
  s.Store(10, 2, TXLSVariant::Wide(u"then"));
  // Item counts from 1 within the range, so (1, 2) is the neighbour at column 2 of the sheet.
  EXPECT_EQ(range->Item(1, 2)->Value(), TXLSVariant::Wide(u"then"));
}

TEST(CellHeapTest, BoundingBoxOfAnAreaAloneAndThenACell) {
  OneSheet s;
  // An area can widen the box without any cell being made: rows 3 to 7 are 5 and columns 4 to 9
  // are 6.
  s.Heap().IncludeInBox(3, 4, 7, 9);
  EXPECT_EQ(s.Heap().FirstRow(), 3);
  EXPECT_EQ(s.Heap().LastRow(), 7);
  EXPECT_EQ(s.Heap().RowCount(), 5);
  EXPECT_EQ(s.Heap().FirstCol(), 4);
  EXPECT_EQ(s.Heap().LastCol(), 9);
  EXPECT_EQ(s.Heap().ColCount(), 6);
  // The cell joins the area's box instead of starting a new one. Rows 3 to 10 and columns 2 to 9
  // both count 8.
  s.Heap().GetOrCreateCell(10, 2);
  EXPECT_EQ(s.Heap().LastRow(), 10);
  EXPECT_EQ(s.Heap().RowCount(), 8);
  EXPECT_EQ(s.Heap().FirstCol(), 2);
  EXPECT_EQ(s.Heap().ColCount(), 8);
}

// A visitor that creates cells: those further on in the rectangle are
// visited, those behind the visit are not.
TEST(CellHeapTest, VisitSeesCellsTheVisitorCreatesFurtherOn) {
  OneSheet s;
  s.Heap().GetOrCreateCell(1, 1);
  s.Heap().GetOrCreateCell(1, 5);
  std::vector<std::pair<int, int>> seen;
  s.Heap().VisitCells(0, 0, 10, 100, [&](TXLSCellRef& cell) {
    seen.emplace_back(cell.Row, cell.Col);
    if (cell.Row == 1 && cell.Col == 1) {
      // From (1,1), the cells at (1,3), (1,70) and (2,0) are still ahead. (1,0) and (0,9) are
      // already passed, and (1,101) and (11,0) lie outside the rectangle.
      for (auto [row, col] : std::vector<std::pair<int, int>>{
               {1, 0}, {1, 3}, {1, 70}, {1, 101}, {0, 9}, {2, 0}, {11, 0}})
        s.Heap().GetOrCreateCell(row, col);
    }
    return 1;
  });
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {1, 5}, {1, 70}, {2, 0}}));
}

TEST(CellHeapTest, NewCellTakesTheColumnFormatBeforeTheRowFormat) {
  OneSheet s;
  // Column 3 has format 20, row 4 has format 30 and row 6 has format 31, so cell (4,3) has both to
  // choose from, (6,2) only a row's and (5,2) neither.
  s.sheet.ColumnInfo().SetColumnInfo(3, 2340, 20, false);
  s.sheet.RowInfo().SetRowInfo(4, 300, false, true, 30, true);
  s.sheet.RowInfo().SetRowInfo(6, 300, false, true, 31, true);
  EXPECT_EQ(s.Heap().GetOrCreateCell(4, 3).XF, 20);
  EXPECT_EQ(s.Heap().GetOrCreateCell(6, 2).XF, 31);
  EXPECT_EQ(s.Heap().GetOrCreateCell(5, 2).XF, 0);
  // The flag starts true so that the next call has to clear it: no cell exists at (8,3), and its
  // format comes from the column.
  bool own = true;
  EXPECT_EQ(s.sheet.GetEffectiveXF(8, 3, own), 20);
  EXPECT_FALSE(own);
  // The cell made above answers with the format it took when created, so it now counts as its own.
  EXPECT_EQ(s.sheet.GetEffectiveXF(4, 3, own), 20);
  EXPECT_TRUE(own);
  // A row record without its own format gives XF 0.
  s.sheet.RowInfo().SetRowInfo(7, 300, false, false, 44, true);
  EXPECT_EQ(s.sheet.RowInfo().RowXF(7), 0u);
}

// The use counts tell how many holders an XF has. Changing a cell's format must take one use from
// the old XF and give one to the new, or the counts drift from the cells.
TEST(CellHeapTest, SetCellXFMovesOneUseBetweenCountedFormats) {
  OneSheet s;
  TXLSXFList& styles = s.book->Styles();
  const int first = s.XFWithFormat(14);
  const int second = s.XFWithFormat(2);
  // The test needs a counted XF, so the index has to lie beyond the fixed ones, such as 15.
  ASSERT_GE(first, 16);
  const int firstUses = styles.EntryAt(first)->UseCount;
  const int secondUses = styles.EntryAt(second)->UseCount;
  s.sheet.SetCellXF(1, 1, first);
  EXPECT_EQ(styles.EntryAt(first)->UseCount, firstUses + 1);
  // The second change brings the first format back to its starting count. Were the old use left in
  // place, it would stay one too high.
  s.sheet.SetCellXF(1, 1, second);
  EXPECT_EQ(styles.EntryAt(first)->UseCount, firstUses);
  EXPECT_EQ(styles.EntryAt(second)->UseCount, secondUses + 1);
  EXPECT_EQ(s.Heap().GetCell(1, 1)->XF, second);
}

// Giving a cell its own XF in one step must leave the cell, the XF table's
// use counts and the effective XF exactly as creating the cell (which
// counts the inherited XF) and then setting its XF do, whatever the
// column's and row's formats, the cell's earlier state, the XF's kind and
// the XF table's counted range.
TEST(CellHeapTest, CellWithItsOwnXFMatchesCreationThenSetCellXF) {
  // The state of the cell before the call under test: not there, created with the format it
  // inherits, or already given an XF of its own.
  enum Before { kAbsent, kCreated, kOwnXF };
  // One combination of circumstances. The XF fields hold a Which value and not an index, because
  // the indexes are known only once a workbook has been built.
  struct Setup {
    bool zeroCounted;  // base index 0 and no fixed range: XF 0 is counted
    int columnXF;      // -1: no column record
    int rowXF;         // -1: no row record
    Before before;
    bool merged;
    bool neighbour;  // a cell of the same column block made first
  };
  // XF stand-ins resolved per workbook: 0, a fixed one, two counted ones,
  // one outside the table and a negative one.
  enum Which { kZero, kFixed, kFirst, kSecond, kOutside, kNegative };
  // A workbook with two added formats. The counted range is changed before the formats are added,
  // so they are placed and counted under the setting being tested.
  struct Book {
    explicit Book(bool zeroCounted) {
      if (zeroCounted) {
        s.book->Styles().SetFixedCount(0);
        s.book->Styles().SetBaseIndex(0);
      }
      first = s.XFWithFormat(14);
      second = s.XFWithFormat(2);
    }
    // Turns a Which value into the index to use in this workbook. The last two, 5000 and -3, name
    // no entry and check that invalid indexes are treated alike on both paths.
    int Resolve(int which) const {
      switch (which) {
        case kZero:
          return 0;
        case kFixed:
          return 15;
        case kFirst:
          return first;
        case kSecond:
          return second;
        case kOutside:
          return 5000;
        default:
          return -3;
      }
    }
    OneSheet s;
    int first = 0, second = 0;
  };
  constexpr int kRow = 300, kCol = 70;
  // Merged areas and the column's and row's formats come before any cell, because a new cell takes
  // its format from them when it is created.
  auto prepare = [&](Book& b, const Setup& setup) {
    // The area runs from row 299 to 301 and from column 70 to 72, so the cell at (300,70) is
    // inside it but is not its top left cell.
    if (setup.merged)
      b.s.Heap().MergedAreas().Add(TXLSMergedArea{kRow - 1, kCol, kRow + 1, kCol + 2});
    if (setup.columnXF >= 0)
      b.s.sheet.ColumnInfo().SetColumnInfo(kCol, 2340, b.Resolve(setup.columnXF), false);
    if (setup.rowXF >= 0)
      b.s.sheet.RowInfo().SetRowInfo(kRow, 300, false, true, b.Resolve(setup.rowXF), true);
    // Column 71 shares the block of columns 64 to 79 with the cell, so the block exists before the
    // cell is made.
    if (setup.neighbour) b.s.Heap().GetOrCreateCell(kRow, kCol + 1);
    if (setup.before == kCreated) b.s.Heap().GetOrCreateCell(kRow, kCol);
    if (setup.before == kOwnXF) b.s.sheet.SetCellXF(kRow, kCol, b.second);
  };
  // Compares the format table, the cell's format and merge state and the box, but not the cell's
  // value. That allows one bare cell to serve as the model for stores of different kinds.
  auto expectSame = [](Book& a, Book& b, const std::string& what) {
    const TXLSXFList& left = a.s.book->Styles();
    const TXLSXFList& right = b.s.book->Styles();
    // A failed ASSERT leaves only this lambda, not the test. It guards the loop below, which takes
    // its bounds from one table and reads both.
    ASSERT_EQ(left.Count(), right.Count()) << what;
    EXPECT_EQ(left.UsedCount(), right.UsedCount()) << what;
    // The range starts before the table and ends beyond it, so both tables must also agree on
    // which indexes have no entry.
    for (int index = -1; index <= left.Count() + 1; ++index) {
      const TXLSKeyEntry* l = left.EntryAt(index);
      const TXLSKeyEntry* r = right.EntryAt(index);
      ASSERT_EQ(l == nullptr, r == nullptr) << what << " entry " << index;
      if (l) {
        EXPECT_EQ(l->UseCount, r->UseCount) << what << " entry " << index;
      }
    }
    const TXLSCellRef* l = a.s.Heap().GetCell(kRow, kCol);
    const TXLSCellRef* r = b.s.Heap().GetCell(kRow, kCol);
    ASSERT_TRUE(l && r) << what;
    EXPECT_EQ(l->XF, r->XF) << what;
    EXPECT_EQ(l->Merged, r->Merged) << what;
    EXPECT_EQ(l->MergeMaster, r->MergeMaster) << what;
    // The effective XF is asked for as well, since it shows whether both sheets regard the format
    // as the cell's own.
    bool ownL = false, ownR = false;
    EXPECT_EQ(a.s.sheet.GetEffectiveXF(kRow, kCol, ownL),
              b.s.sheet.GetEffectiveXF(kRow, kCol, ownR))
        << what;
    EXPECT_EQ(ownL, ownR) << what;
    EXPECT_EQ(a.s.Heap().CellCount(), b.s.Heap().CellCount()) << what;
    EXPECT_EQ(a.s.Heap().FirstCol(), b.s.Heap().FirstCol()) << what;
    EXPECT_EQ(a.s.Heap().LastRow(), b.s.Heap().LastRow()) << what;
  };
  int cases = 0;
  for (bool zeroCounted : {false, true})
    for (int columnXF : {-1, int{kZero}, int{kFixed}, int{kFirst}, int{kOutside}, int{kNegative}})
      for (int rowXF : {-1, int{kZero}, int{kFirst}, int{kSecond}})
        for (Before before : {kAbsent, kCreated, kOwnXF})
          for (bool merged : {false, true})
            for (bool neighbour : {false, true})
              for (int xf : {int{kZero}, int{kFixed}, int{kFirst}, int{kSecond}, int{kOutside},
                             int{kNegative}}) {
                const Setup setup{zeroCounted, columnXF, rowXF, before, merged, neighbour};
                // New workbooks for each combination keep use counts and the box from carrying
                // over into the next.
                Book steps(zeroCounted), once(zeroCounted);
                prepare(steps, setup);
                prepare(once, setup);
                // The long way, taken as the model: creation counts the inherited format and
                // SetCellXF then moves that use to the wanted one.
                TXLSCellRef& cell = steps.s.Heap().GetOrCreateCell(kRow, kCol);
                steps.s.sheet.SetCellXF(cell, steps.Resolve(xf));
                TXLSCellRef& same =
                    once.s.Heap().GetOrCreateCellWithXF(kRow, kCol, once.Resolve(xf));
                // The reference handed back must be the stored cell itself, also when the cell
                // existed before.
                EXPECT_EQ(&same, once.s.Heap().GetCell(kRow, kCol));
                const std::string what =
                    "zero " + std::to_string(zeroCounted) + " column " + std::to_string(columnXF) +
                    " row " + std::to_string(rowXF) + " before " + std::to_string(before) +
                    " merged " + std::to_string(merged) + " neighbour " +
                    std::to_string(neighbour) + " xf " + std::to_string(xf);
                expectSame(steps, once, what);
                // A reader's stores through the sink end the same: the format
                // alone (a null formula), a number, a text, and a formula,
                // which the cell then holds and frees once with its sheet.
                for (int store = 0; store < 4; ++store) {
                  // Each kind of store gets its own workbook, prepared like the other two, since a
                  // second store into the same cell would start from a different state.
                  Book sunk(zeroCounted);
                  prepare(sunk, setup);
                  {
                    // The sink lives in an inner block and is gone before the comparison, so
                    // anything it still settles at its end is included.
                    TXLSCellSink sink(sunk.s.sheet);
                    const int given = sunk.Resolve(xf);
                    if (store == 0) {
                      sink.Formula(kRow, kCol, given, nullptr);
                    } else if (store == 1) {
                      sink.Number(kRow, kCol, given, 2.5);
                    } else if (store == 2) {
                      sink.Text(kRow, kCol, given, u"text");
                    } else {
                      // The formula is compiled by the calculator of the workbook that will hold
                      // it, and the move hands it over to the sink.
                      auto compiled = sunk.s.book->EnsureCalculator().CompileFormula("2*3");
                      ASSERT_TRUE(compiled) << what;
                      sink.Formula(kRow, kCol, given, std::move(compiled));
                    }
                    EXPECT_TRUE(sink.StoredAny()) << what;
                  }
                  expectSame(steps, sunk, what + " sink store " + std::to_string(store));
                  if (store == 3) {
                    // This holds in every combination, so a merged cell that is not the top left
                    // one takes the formula too.
                    EXPECT_NE(sunk.s.Heap().GetCell(kRow, kCol)->Formula(), nullptr) << what;
                  }
                }
                // The cell's next XF moves the use the same way too.
                steps.s.sheet.SetCellXF(kRow, kCol, steps.first);
                // The cell exists on both sides by now, so this covers the change of an existing
                // format, and also the change to the same one when xf was kFirst.
                once.s.Heap().GetOrCreateCellWithXF(kRow, kCol, once.first);
                expectSame(steps, once, what + " then first");
                ++cases;
              }
  // The product of the list lengths, 3456, guards against a loop that silently ran over fewer
  // combinations.
  EXPECT_EQ(cases, 2 * 6 * 4 * 3 * 2 * 2 * 6);
}

// A run of neighbours stored through the sink at once ends as storing them
// one by one does, and as creating them one by one the general way: the
// same cells with the same XFs and uses, the same box and merge flags, the
// same values; with XFs changing cell by cell, in stretches or not at all,
// and with XF 0 counted or not.
TEST(CellSinkTest, RunOfNeighboursMatchesCreationCellByCell) {
  // A first column and a number of cells. With 16-column blocks, {14, 4} covers columns 14 to 17
  // and crosses one edge, while {10, 40} covers 10 to 49 and crosses three, at 16, 32 and 48.
  struct Run {
    int first;
    int count;
  };
  // Runs inside one block, across one and several block edges, up to the
  // last column, and over cells made before.
  const Run runs[] = {{0, 1}, {3, 5}, {14, 4}, {15, 1}, {16, 16}, {10, 40}, {240, 16}, {0, 256}};
  constexpr int kRow = 700;
  // Sets up the row before any store: an optional merged area over columns 17 to 20, a column
  // format at 18 and, if asked for, cells that the runs will meet.
  auto prepare = [](OneSheet& s, bool existing, bool merged, int xf) {
    if (merged) s.Heap().MergedAreas().Add(TXLSMergedArea{kRow, 17, kRow + 1, 20});
    s.sheet.ColumnInfo().SetColumnInfo(18, 2340, xf, false);
    if (existing) {
      // Columns 15 and 16 lie on the two sides of a block edge, 33 is inside a later block and 255
      // is the last column. Only the one at 16 gets a format of its own.
      s.Heap().GetOrCreateCell(kRow, 15);
      s.Heap().GetOrCreateCellWithXF(kRow, 16, xf);
      s.Heap().GetOrCreateCell(kRow, 33);
      s.Heap().GetOrCreateCell(kRow, 255);
    }
  };
  enum Pattern { kEveryCell, kStretches, kOne };
  int cases = 0;
  for (const Run& run : runs)
    for (bool existing : {false, true})
      for (bool merged : {false, true})
        for (bool zeroCounted : {false, true})
          for (Pattern pattern : {kEveryCell, kStretches, kOne}) {
            // The same sheet three times: cells made one at a time the general
            // way, through the sink as a run, and through the sink one by one.
            OneSheet single, atOnce, byOne;
            // The three sheets need the same counted range, and it must be set before the formats
            // are added, as the indexes are compared next.
            if (zeroCounted)
              for (OneSheet* s : {&single, &atOnce, &byOne}) {
                s->book->Styles().SetFixedCount(0);
                s->book->Styles().SetBaseIndex(0);
              }
            const int a = single.XFWithFormat(14), b = single.XFWithFormat(2);
            for (OneSheet* s : {&atOnce, &byOne}) {
              // The stores below use a and b for all three sheets, so the indexes must agree
              // between the workbooks.
              ASSERT_EQ(s->XFWithFormat(14), a);
              ASSERT_EQ(s->XFWithFormat(2), b);
            }
            for (OneSheet* s : {&single, &atOnce, &byOne}) prepare(*s, existing, merged, b);
            // With kEveryCell, cells 0, 1 and 2 get a, b and 0, and then it starts over. With
            // kStretches, cells 0 to 3 get a, 4 to 7 get b, 8 to 11 get 0, and 12 gets a again.
            // With kOne all get a.
            auto xfOf = [&](int i) {
              const int step = pattern == kEveryCell   ? i % 3
                               : pattern == kStretches ? i / 4 % 3
                                                       : 0;
              return step == 0 ? a : step == 1 ? b : 0;
            };
            // Every cell of the run has a different value, so values stored one place off would
            // show.
            auto valueOf = [](int i) { return 0.5 + i; };
            for (int i = 0; i < run.count; ++i)
              SetCellNumber(single.Heap().GetOrCreateCellWithXF(kRow, run.first + i, xfOf(i)),
                            single.sheet, valueOf(i));
            {
              TXLSCellSink sink(atOnce.sheet);
              // The sink takes the formats and values as functions of the place within the run,
              // counted from 0, not of the column.
              sink.Numbers(kRow, run.first, run.count, xfOf, valueOf);
            }
            {
              TXLSCellSink sink(byOne.sheet);
              for (int i = 0; i < run.count; ++i)
                sink.Number(kRow, run.first + i, xfOf(i), valueOf(i));
            }
            const std::string what =
                std::to_string(run.first) + "+" + std::to_string(run.count) + " existing " +
                std::to_string(existing) + " merged " + std::to_string(merged) + " zero " +
                std::to_string(zeroCounted) + " pattern " + std::to_string(pattern);
            // Holds one of the sink's sheets against the sheet filled the general way, over the
            // whole row and not just the run, so cells made outside the run are found as well.
            auto expectAsSingle = [&](OneSheet& other, const std::string& how) {
              for (int col = 0; col <= MaxCol; ++col) {
                const TXLSCellRef* l = single.Heap().GetCell(kRow, col);
                const TXLSCellRef* r = other.Heap().GetCell(kRow, col);
                // A cell must be present in both sheets or in neither. After a match on null there
                // is nothing more to compare.
                ASSERT_EQ(l == nullptr, r == nullptr) << how << " column " << col;
                if (!l) continue;
                EXPECT_EQ(l->XF, r->XF) << how << " column " << col;
                EXPECT_EQ(r->Row, kRow) << how;
                EXPECT_EQ(r->Col, col) << how;
                EXPECT_EQ(l->Merged, r->Merged) << how << " column " << col;
                EXPECT_EQ(l->MergeMaster, r->MergeMaster) << how << " column " << col;
                EXPECT_EQ(l->Kind, r->Kind) << how << " column " << col;
                // The number is read only from cells of that kind. The kinds were compared just
                // before, so a cell that took no number has to be the same on both sides.
                if (l->Kind == ckNumber) {
                  EXPECT_EQ(l->Number, r->Number) << how << " column " << col;
                }
              }
              const TXLSXFList& left = single.book->Styles();
              const TXLSXFList& right = other.book->Styles();
              EXPECT_EQ(left.UsedCount(), right.UsedCount()) << how;
              // A run may count the uses of a format in one go instead of cell by cell, so the
              // totals per entry have to come out equal.
              for (int index = 0; index <= left.Count(); ++index) {
                const TXLSKeyEntry* l = left.EntryAt(index);
                const TXLSKeyEntry* r = right.EntryAt(index);
                ASSERT_EQ(l == nullptr, r == nullptr) << how;
                if (l) {
                  EXPECT_EQ(l->UseCount, r->UseCount) << how << " entry " << index;
                }
              }
              EXPECT_EQ(single.Heap().CellCount(), other.Heap().CellCount()) << how;
              EXPECT_EQ(single.Heap().FirstCol(), other.Heap().FirstCol()) << how;
              EXPECT_EQ(single.Heap().LastCol(), other.Heap().LastCol()) << how;
              EXPECT_EQ(single.Heap().FirstRow(), other.Heap().FirstRow()) << how;
              EXPECT_EQ(single.Heap().LastRow(), other.Heap().LastRow()) << how;
            };
            expectAsSingle(atOnce, what + " run");
            expectAsSingle(byOne, what + " one by one");
            int visited = 0;
            // All cells of this sheet are in one row, so the visit of that row must reach exactly
            // as many as the sheet counts.
            atOnce.Heap().VisitCells(kRow, 0, kRow, MaxCol,
                                     [&](TXLSCellRef&) { return ++visited, 1; });
            EXPECT_EQ(static_cast<uint32_t>(visited), atOnce.Heap().CellCount()) << what;
            ++cases;
          }
  EXPECT_EQ(cases, 8 * 2 * 2 * 2 * 3);
}

// Every kind of store to a position beyond the model is passed over and
// counted, stores nothing, and leaves the positions inside it to the stores
// that follow; a run across the last column stores the cells up to it.
TEST(CellSinkTest, PositionsBeyondTheModelArePassedOverAndCounted) {
  struct Position {
    int row;
    int col;
  };
  // One step beyond each of the four edges, and one position off the sheet in both directions.
  const Position outside[] = {{-1, 0}, {0, -1}, {MaxRow + 1, 0}, {0, MaxCol + 1}, {-5, -5}};
  // The numbers 0 to 4 stand for the five kinds of store, chosen by the conditions below. The last
  // is a run of a single cell.
  for (int store = 0; store < 5; ++store)
    for (const Position& at : outside) {
      const std::string what = "store " + std::to_string(store) + " at " + std::to_string(at.row) +
                               "," + std::to_string(at.col);
      OneSheet s;
      TXLSCellSink sink(s.sheet);
      if (store == 0) sink.Blank(at.row, at.col, 0);
      if (store == 1) sink.Number(at.row, at.col, 0, 1);
      if (store == 2) sink.Text(at.row, at.col, 0, u"x");
      if (store == 3)
        sink.Formula(at.row, at.col, 0, s.book->EnsureCalculator().CompileFormula("1+1"));
      if (store == 4)
        sink.Numbers(
            at.row, at.col, 1, [](int) { return 0; }, [](int) { return 1.0; });
      EXPECT_EQ(sink.PassedOver(), 1u) << what;
      // A store that was passed over must not count as stored, even though the sink was called.
      EXPECT_FALSE(sink.StoredAny()) << what;
      EXPECT_EQ(s.Heap().CellCount(), 0u) << what;
      // The same sink is used on: a bad position leaves no state behind that would keep a good one
      // from being stored.
      sink.Number(3, 4, 0, 2);
      EXPECT_TRUE(sink.StoredAny()) << what;
      EXPECT_EQ(s.Heap().CellCount(), 1u) << what;
    }
  OneSheet s;
  TXLSCellSink sink(s.sheet);
  sink.Numbers(
      9, MaxCol - 5, 10, [](int) { return 0; }, [](int i) { return 1.0 * i; });
  // Ten cells starting at MaxCol - 5 leave room for six, so four are passed over. The cell with i
  // = 5 is the one in the last column.
  EXPECT_EQ(sink.PassedOver(), 4u);
  EXPECT_EQ(s.Heap().CellCount(), 6u);
  ASSERT_NE(s.Heap().GetCell(9, MaxCol), nullptr);
  EXPECT_EQ(s.Heap().GetCell(9, MaxCol)->Number, 5.0);
}

// A value to store, the value the cell held before, and the kind and value it must have
// afterwards. What is read may differ from what was stored, as integers come back as doubles.
struct StoreCase {
  const char* name;
  TXLSVariant before;  // Empty: nothing stored first
  TXLSVariant stored;
  TXLSCellKind kind;
  TXLSVariant read;
};

// Text starting with an equals sign becomes a formula if it compiles and stays text otherwise. One
// leading apostrophe is dropped and keeps the rest as text, so '=A1 is read back as =A1. In the
// cases here a boolean leaves a number as it is but clears a string or a formula, and an error
// leaves a date.
TEST(SetCellValueTest, VariantTypesAndTextRules) {
  const std::vector<StoreCase> cases = {
      {"double", {}, TXLSVariant::Double(2.5), ckNumber, TXLSVariant::Double(2.5)},
      {"small int", {}, TXLSVariant::Int(VarType::SmallInt, -3), ckNumber, TXLSVariant::Double(-3)},
      {"int64",
       {},
       TXLSVariant::Int(VarType::Int64, 1LL << 40),
       ckNumber,
       TXLSVariant::Double(1099511627776.0)},
      {"currency",
       {},
       TXLSVariant::Number(VarType::Currency, 1.25),
       ckNumber,
       TXLSVariant::Double(1.25)},
      {"byte", {}, TXLSVariant::Int(VarType::Byte, 200), ckNumber, TXLSVariant::Double(200)},
      {"date", {}, TXLSVariant::Date(45000.5), ckDate, TXLSVariant::Date(45000.5)},
      {"null", TXLSVariant::Double(1), TXLSVariant::Null(), ckBlank, TXLSVariant::Null()},
      {"empty", TXLSVariant::Wide(u"x"), TXLSVariant(), ckBlank, TXLSVariant::Null()},
      {"text", {}, TXLSVariant::Wide(u"abc"), ckString, TXLSVariant::Wide(u"abc")},
      {"8-bit text", {}, TXLSVariant::Ansi("caf\xe9"), ckString, TXLSVariant::Wide(u"caf\u00e9")},
      {"empty text", {}, TXLSVariant::Wide(u""), ckString, TXLSVariant::Wide(u"")},
      {"formula", {}, TXLSVariant::Wide(u"=1+2"), ckFormula, TXLSVariant::Double(3)},
      {"formula that does not compile",
       {},
       TXLSVariant::Wide(u"=1+(("),
       ckString,
       TXLSVariant::Wide(u"=1+((")},
      {"quoted equals", {}, TXLSVariant::Wide(u"'=A1"), ckString, TXLSVariant::Wide(u"=A1")},
      {"quoted quote", {}, TXLSVariant::Wide(u"''x"), ckString, TXLSVariant::Wide(u"'x")},
      {"lone equals", {}, TXLSVariant::Wide(u"="), ckString, TXLSVariant::Wide(u"=")},
      {"boolean into a string", TXLSVariant::Wide(u"s"), TXLSVariant::Bool(true), ckBlank,
       TXLSVariant::Null()},
      {"boolean into a number", TXLSVariant::Double(4), TXLSVariant::Bool(true), ckNumber,
       TXLSVariant::Double(4)},
      {"boolean into a formula", TXLSVariant::Wide(u"=2"), TXLSVariant::Bool(false), ckBlank,
       TXLSVariant::Null()},
      {"error into a date", TXLSVariant::Date(3), TXLSVariant::Error(7), ckDate,
       TXLSVariant::Date(3)},
      {"number replaces a string", TXLSVariant::Wide(u"s"), TXLSVariant::Double(8), ckNumber,
       TXLSVariant::Double(8)},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    OneSheet s;
    TXLSCellRef& cell = s.Heap().GetOrCreateCell(0, 0);
    // The earlier value goes in through the same function, so the cases with one also test that it
    // is released.
    if (!c.before.IsEmpty()) SetCellValue(cell, s.sheet, c.before);
    SetCellValue(cell, s.sheet, c.stored);
    EXPECT_EQ(cell.Kind, c.kind);
    TXLSVariant read;
    // The result 1 means that the value could be read, also for a blank cell, whose value is null.
    EXPECT_EQ(GetCellValue(cell, s.sheet, read), 1);
    EXPECT_EQ(read, c.read);
    // Nothing but the stored text stays referenced.
    const uint32_t live = c.kind == ckString ? 1u : 0u;
    EXPECT_EQ(s.book->Strings().UniqueStrings(), live);
    EXPECT_EQ(s.book->Strings().TotalReferences(), live);
  }
}

TEST(SetCellValueTest, EqualTextsShareOneStringEntry) {
  OneSheet s;
  // The apostrophe is dropped before the text is looked up, so both cells hold the same text and
  // share an entry.
  s.Store(0, 0, TXLSVariant::Wide(u"'same"));
  s.Store(1, 0, TXLSVariant::Wide(u"same"));
  const TXLSCellRef* a = s.Heap().GetCell(0, 0);
  const TXLSCellRef* b = s.Heap().GetCell(1, 0);
  EXPECT_EQ(a->StringIndex, b->StringIndex);
  EXPECT_EQ(s.book->Strings().RefCount(static_cast<int32_t>(a->StringIndex)), 2);
  s.Store(0, 0, TXLSVariant::Double(1));
  // Replacing one cell's text gives up that cell's reference only, and the other cell keeps the
  // entry alive.
  EXPECT_EQ(s.book->Strings().RefCount(static_cast<int32_t>(b->StringIndex)), 1);
}

TEST(SetCellValueTest, FailedFormulaReadsNullThroughReadCellValue) {
  OneSheet s;
  TXLSCellRef& cell = s.Heap().GetOrCreateCell(0, 0);
  SetCellValue(cell, s.sheet, TXLSVariant::Wide(u"=1/0"));
  ASSERT_EQ(cell.Kind, ckFormula);
  TXLSVariant value;
  // The formula compiles but its evaluation fails, so the call returns a code other than 1 and
  // still sets the value to null.
  EXPECT_EQ(GetCellValue(cell, s.sheet, value), 7);
  EXPECT_TRUE(value.IsNull());
  // The variable gets a number first, so that the null afterwards has to come from ReadCellValue
  // and not from the call before.
  value = TXLSVariant::Double(5);
  ReadCellValue(cell, s.sheet, value);
  EXPECT_TRUE(value.IsNull());
}

TEST(ReadCellFormulaTest, FormulaTextAndOtherKinds) {
  OneSheet s;
  TXLSCellRef& formula = s.Heap().GetOrCreateCell(0, 0);
  SetCellValue(formula, s.sheet, TXLSVariant::Wide(u"=1+2"));
  TXLSVariant value;
  ReadCellFormula(formula, s.sheet, value);
  // The formula's text comes back with its equals sign and as 8-bit text, although it was stored
  // from a wide one.
  EXPECT_EQ(value, TXLSVariant::Ansi("=1+2"));
  TXLSCellRef& number = s.Heap().GetOrCreateCell(0, 1);
  SetCellValue(number, s.sheet, TXLSVariant::Double(4));
  // A cell without a formula gives its plain value, and the text left in the variable by the read
  // before is replaced.
  ReadCellFormula(number, s.sheet, value);
  EXPECT_EQ(value, TXLSVariant::Double(4));
}

TEST(SetCellFormulaTest, ReplacesAStringAndTakesTheFormula) {
  OneSheet s;
  s.Store(2, 2, TXLSVariant::Wide(u"text"));
  auto compiled = s.book->EnsureCalculator().CompileFormula("2*3");
  ASSERT_TRUE(compiled);
  // The sheet takes the compiled formula over. The text the cell held must be released on the way,
  // or the string table would keep a reference without a cell.
  s.sheet.SetCellFormula(2, 2, std::move(compiled));
  EXPECT_EQ(s.book->Strings().TotalReferences(), 0u);
  EXPECT_EQ(s.ValueAt(2, 2), TXLSVariant::Double(6));
}

TEST(MergedCellTest, NonMasterReadsNullWhateverItHeld) {
  OneSheet s;
  s.Store(1, 1, TXLSVariant::Double(1));
  s.Store(1, 2, TXLSVariant::Double(2));
  s.Store(2, 1, TXLSVariant::Wide(u"t"));
  // GetRange counts from 1, so the merged area covers rows and columns 1 to 2 of the heap, with
  // (1,1) as its master.
  s.sheet.GetRange(2, 2, 3, 3)->Merge(false);
  const TXLSCellRef* nonMaster = s.Heap().GetCell(1, 2);
  TXLSVariant value = TXLSVariant::Double(9);
  // The read succeeds and sets null, replacing the 9 the variable held, whatever number the cell
  // had before the merge.
  EXPECT_EQ(GetCellValue(*nonMaster, s.sheet, value), 1);
  EXPECT_TRUE(value.IsNull());
  // Storing into it does nothing; the master keeps its value.
  SetCellValue(*s.Heap().GetCell(1, 2), s.sheet, TXLSVariant::Double(5));
  EXPECT_TRUE(s.ValueAt(1, 2).IsNull());
  EXPECT_EQ(s.ValueAt(1, 1), TXLSVariant::Double(1));
  // The text stored at (2,1) before the merge no longer has a reference, so merging released it.
  EXPECT_EQ(s.book->Strings().TotalReferences(), 0u);
}

TEST(CellHeapTest, DestroyingASheetReleasesOneReferencePerStringCell) {
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  IXLSWorksheet* first = book->Worksheets().Add();
  IXLSWorksheet* second = book->Worksheets().Add();
  for (IXLSWorksheet* sheet : {first, second}) {
    sheet->Cells()->Item(1, 1)->SetValue(TXLSVariant::Wide(u"shared"));
    sheet->Cells()->Item(2, 1)->SetValue(TXLSVariant::Wide(u"shared"));
  }
  first->Cells()->Item(3, 1)->SetValue(TXLSVariant::Wide(u"only here"));
  // Adding the text again is a way to learn its index. It raises the count to 5, and the release
  // after it restores the 4 references of the cells.
  const int32_t shared = book->Strings().AddString(u"shared");
  book->Strings().ReleaseString(shared);
  EXPECT_EQ(book->Strings().RefCount(shared), 4);
  // Delete counts from 1 and removes the first sheet. Its two uses of the shared text go, which
  // leaves 2, and the entry of the text used only there disappears.
  book->Worksheets().Delete(1);
  EXPECT_EQ(book->Strings().RefCount(shared), 2);
  EXPECT_EQ(book->Strings().UniqueStrings(), 1u);
  EXPECT_EQ(book->Strings().TotalReferences(), 2u);
}

// Every formula is freed once, whichever way its cell got it and whatever
// the cell held after: by a sheet deleted on its own (which looks at every
// cell for strings) and by a workbook closing (which looks only at cells
// given formulas by the sheet). A formula left behind or freed twice shows
// under the sanitizers.
TEST(CellHeapTest, DestroyingASheetFreesEveryFormulaOnce) {
  // One store in a row: a compiled formula given through the sheet, or a value stored through a
  // range. The value is ignored for a formula.
  struct Step {
    int col;
    bool formula;  // SetCellFormula; else the value
    TXLSVariant value;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"given by the sheet", {{0, true, {}}}},
      {"then a number", {{0, true, {}}, {0, false, TXLSVariant::Double(1)}}},
      {"then a text and again",
       {{0, true, {}}, {0, false, TXLSVariant::Wide(u"t")}, {0, true, {}}}},
      {"given twice", {{0, true, {}}, {0, true, {}}}},
      {"stored as a text", {{0, false, TXLSVariant::Wide(u"=1+2")}}},
      {"stored as a text beside one given",
       {{0, true, {}}, {1, false, TXLSVariant::Wide(u"=4")}, {2, false, TXLSVariant::Wide(u"s")}}},
  };
  for (const Case& c : cases) {
    for (const bool deleteSheet : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (deleteSheet ? ", sheet deleted" : ", book closed"));
      TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
      IXLSWorksheet* sheet = book->Worksheets().Add();
      // A second sheet remains in the workbook when the first is deleted.
      book->Worksheets().Add();
      // The steps are repeated in 15 rows, 0 to 560, so the formulas are spread over several
      // blocks.
      for (int row = 0; row < 600; row += 40) {
        for (const Step& step : c.steps) {
          if (step.formula) {
            // Each store needs a formula of its own, because the sheet takes it over and frees it.
            auto compiled = book->EnsureCalculator().CompileFormula("2*3");
            ASSERT_TRUE(compiled);
            sheet->SetCellFormula(row, step.col, std::move(compiled));
          } else {
            // Item counts from 1 while SetCellFormula counts from 0, hence the additions that make
            // both reach the same cell.
            sheet->Cells()->Item(row + 1, step.col + 1)->SetValue(step.value);
          }
        }
      }
      if (deleteSheet) {
        // In the other round nothing is deleted here, and the formulas go when the workbook
        // reference leaves its scope.
        book->Worksheets().Delete(1);
        EXPECT_EQ(book->Strings().TotalReferences(), 0u);
      }
    }
  }
}

// A workbook closing frees the formulas of the cells marked in each block,
// block after block, fetching blocks further on ahead; a sheet deleted on
// its own looks at every cell. Over stores of one block to many slabs,
// with blocks without marks between and marked cells that took a value
// later, the marked walk (the sheet told that its strings go with the
// table) gives back exactly the heap blocks the full walk gives back, and
// the full walk leaves the string counts of the sheet that stays.
TEST(CellHeapTest, FreeingMarkedFormulasMatchesTheWalkOfEveryCell) {
  // A pattern of formula cells: every rowStep-th row below rows, at each of the columns. With 2000
  // rows and a step of 7 that is 286 rows of 3 formulas.
  struct Case {
    const char* name;
    int rows;
    int rowStep;
    std::vector<int> cols;
    bool valuesOver;  // every third row's first formula cell then takes a number
  };
  const std::vector<Case> cases = {
      {"one block", 1, 1, {3}, false},
      {"fewer blocks than are fetched ahead", 40, 1, {0, 15}, false},
      {"several slabs, every block", 64 * 3 + 10, 1, {14, 15}, false},
      {"many slabs, blocks far apart", 2000, 7, {0, 17, 255}, false},
      {"marks that took values", 300, 1, {1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 0 holds the count of the full walk and index 1 that of the marked walk, as the flag
    // itself serves as the index.
    std::size_t freed[2] = {0, 0};
    for (const bool marked : {false, true}) {
      TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
      IXLSWorksheet* sheet = book->Worksheets().Add();
      IXLSWorksheet* kept = book->Worksheets().Add();
      // One reference to the shared text belongs to the sheet that stays, and it must survive
      // either walk.
      kept->Cells()->Item(1, 1)->SetValue(TXLSVariant::Wide(u"shared"));
      int texts = 0;
      for (int row = 0; row < c.rows; row += c.rowStep) {
        for (const int col : c.cols) {
          auto compiled = book->EnsureCalculator().CompileFormula("2*3");
          ASSERT_TRUE(compiled);
          sheet->SetCellFormula(row, col, std::move(compiled));
        }
        // The number replaces a formula set just before, so the cell stays marked without holding
        // a formula. The marked walk must not free anything for it.
        if (c.valuesOver && row % 3 == 0)
          sheet->Cells()->Item(row + 1, c.cols[0] + 1)->SetValue(TXLSVariant::Double(row));
        // Column 101 is 100 in the heap and no case puts formulas there, so each row adds exactly
        // one reference to the shared text.
        sheet->Cells()->Item(row + 1, 101)->SetValue(TXLSVariant::Wide(u"shared"));
        ++texts;
      }
      const int32_t shared = book->Strings().AddString(u"shared");
      book->Strings().ReleaseString(shared);
      ASSERT_EQ(book->Strings().RefCount(shared), texts + 1);
      // After this call the sheet no longer gives its strings back one by one, which is right only
      // when the string table goes as well. Here the table stays, which makes the difference
      // visible.
      if (marked) sheet->CellHeap().GoesWithStringTable();
      // The count is taken right before the deletion and read right after it, so the blocks freed
      // while filling the sheets are left out.
      const std::size_t before = FreeCount();
      book->Worksheets().Delete(1);
      freed[marked] = FreeCount() - before;
      // The marked walk leaves all references in place, texts + 1, while the full walk releases
      // one for each row and leaves the one of the other sheet.
      EXPECT_EQ(book->Strings().RefCount(shared), marked ? texts + 1 : 1);
      EXPECT_EQ(kept->Cells()->Item(1, 1)->Value(), TXLSVariant::Wide(u"shared"));
    }
    EXPECT_EQ(freed[0], freed[1]);
  }
}

TEST(CommentTest, CommentsBelongToCells) {
  OneSheet s;
  // Asking for a comment that is not there must not create the cell, which the lookup after it
  // checks.
  EXPECT_EQ(s.At(3, 3)->ExistingComment(), nullptr);
  EXPECT_EQ(s.Heap().GetCell(3, 3), nullptr);
  s.At(3, 3)->AddComment(u"note");
  ASSERT_NE(s.At(3, 3)->ExistingComment(), nullptr);
  EXPECT_EQ(s.At(3, 3)->ExistingComment()->Text, u"note");
  // A comment needs a cell to belong to, so adding one creates the cell, whose value stays null.
  EXPECT_NE(s.Heap().GetCell(3, 3), nullptr);
  EXPECT_TRUE(s.ValueAt(3, 3).IsNull());
  s.sheet.GetRange(1, 1, 10, 10)->ClearComments();
  EXPECT_EQ(s.At(3, 3)->ExistingComment(), nullptr);
  // Unlike ExistingComment, which gives null, Comment always has an object to return here, with an
  // empty text.
  EXPECT_EQ(s.At(4, 4)->Comment().Text, u"");
}

TEST(UnitsTest, ConversionsRoundHalvesToEven) {
  struct WidthCase {
    int units;
    double characters;
  };
  // From one character on, the width is (units - 182) / 256, rounded to two decimals. For 470 that
  // is 1.125, which goes to the even 1.12, and for 534 it is 1.375, which goes to 1.38.
  for (const WidthCase& c : std::vector<WidthCase>{
           {2340, 8.43}, {0, 0}, {437, 0.95}, {438, 1}, {822, 2.5}, {470, 1.12}, {534, 1.38}})
    EXPECT_DOUBLE_EQ(WidthUnitsToCharacters(c.units), c.characters) << c.units;
  struct CharCase {
    double characters;
    uint16_t units;
  };
  // From one character on, the units are 256 for each character plus 182: 10 characters give 2560
  // + 182 = 2742.
  for (const CharCase& c : std::vector<CharCase>{{8.43, 2340},
                                                 {0, 0},
                                                 {0.5, 230},  // 128 x 1.8 = 230.4
                                                 {1, 438},
                                                 {10, 2742}})
    EXPECT_EQ(CharactersToWidthUnits(c.characters), c.units) << c.characters;
  // 0.5 / 256 characters is half a unit: the even neighbour of 0.5 is 0 and
  // of 2.5 (w = 1: 1 + 2.5 / 256) is 2.
  EXPECT_EQ(CharactersToWidthUnits(1 + 2.5 / 256), 256 + 182 + 2);
  // Here the half lies between 3 and 4 and goes up to the even 4, so the two checks together rule
  // out plain rounding down.
  EXPECT_EQ(CharactersToWidthUnits(1 + 3.5 / 256), 256 + 182 + 4);
  struct HeightCase {
    int twips;
    double points;
  };
  // Heights come out in quarters of a point, 5 twips each: 12 twips are 2.4 quarters and give 0.5,
  // while 13 are 2.6 and give 0.75.
  for (const HeightCase& c :
       std::vector<HeightCase>{{255, 12.75}, {300, 15}, {0, 0}, {12, 0.5}, {13, 0.75}, {17, 0.75}})
    EXPECT_DOUBLE_EQ(TwipsToPoints(c.twips), c.points) << c.twips;
  // A point is 20 twips, and heights are rounded to quarter points on the way in too, so every
  // result is a multiple of 5.
  EXPECT_EQ(PointsToTwips(12.75), 255);
  EXPECT_EQ(PointsToTwips(15), 300);
  EXPECT_EQ(PointsToTwips(12.8), 255);  // 3.2 quarters round to 3
  EXPECT_EQ(PointsToTwips(0.375), 10);  // 1.5 quarters round to 2
  EXPECT_EQ(PointsToTwips(0.125), 0);   // 0.5 quarters round to 0
}

TEST(RowColumnInfoTest, RecordsAndDefaults) {
  OneSheet s;
  TXLSColumnInfoList& cols = s.sheet.ColumnInfo();
  EXPECT_EQ(cols.Default().Width, 2340);
  EXPECT_EQ(cols.ColumnXF(4), 0u);
  // Columns 256 and -1 are off the sheet. They are ignored without an error and leave no record.
  cols.SetColumnInfo(256, 100, 17, true);
  cols.SetColumnInfo(-1, 100, 17, true);
  EXPECT_EQ(cols.Count(), 0);
  // The records are set in descending order, and the first and last column still come out as 4 and
  // 9.
  cols.SetColumnInfo(9, 1000, 17, true);
  cols.SetColumnInfo(4, 1200, 18, false);
  EXPECT_EQ(cols.Count(), 2);
  EXPECT_EQ(cols.FirstCol(), 4);
  EXPECT_EQ(cols.LastCol(), 9);
  EXPECT_EQ(cols.ColumnXF(9), 17u);
  EXPECT_TRUE(cols.Item(9)->Hidden);
  cols.SetDefaultWidth(10);
  // The new default of 10 characters is 2742 units. Column 5 has no record and follows it, while
  // column 4 keeps the 1200 set for it.
  EXPECT_EQ(cols.Default().Width, 2742);
  EXPECT_EQ(cols.Width(5), 2742);
  EXPECT_EQ(cols.Width(4), 1200);

  TXLSRowInfoList& rows = s.sheet.RowInfo();
  EXPECT_EQ(rows.Default().Height, 255);
  EXPECT_TRUE(rows.Default().CustomHeight);
  rows.SetRowInfo(65536, 1, false, false, 0, false);
  EXPECT_EQ(rows.Count(), 0);
  // The arguments after row and height are hidden, has its own format, the XF and custom height,
  // as the checks below show.
  rows.SetRowInfo(700, 400, true, true, 22, false);
  ASSERT_NE(rows.Item(700), nullptr);
  EXPECT_EQ(rows.Item(700)->Height, 400);
  EXPECT_FALSE(rows.Item(700)->CustomHeight);
  EXPECT_TRUE(rows.Item(700)->Hidden);
  EXPECT_EQ(rows.RowXF(700), 22u);
  // The neighbours of a set row have no record, and asking for them does not create one.
  EXPECT_EQ(rows.Item(699), nullptr);
  EXPECT_EQ(rows.Item(701), nullptr);
  EXPECT_EQ(rows.RowXF(701), 0u);
  EXPECT_EQ(rows.Count(), 1);
  TXLSRowInfo& created = rows.GetOrCreate(701);
  EXPECT_EQ(&created, rows.Item(701));
  // A record made on demand starts with XF 15 but without a format of its own, so the index alone
  // does not mean that the row is formatted.
  EXPECT_EQ(created.XF, 15u);
  EXPECT_FALSE(created.HasFormat);
  EXPECT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows.LastRow(), 701);
  // A second request returns the same record, and the count stays at 2.
  EXPECT_EQ(&rows.GetOrCreate(701), &created);
  EXPECT_EQ(rows.Count(), 2);
  // Setting a default height also makes the default row visible again, so the flag is set first to
  // show the change.
  rows.Default().Hidden = true;
  rows.SetDefaultHeight(15);
  EXPECT_EQ(rows.Default().Height, 300);
  EXPECT_FALSE(rows.Default().Hidden);
  // A record made now starts from the new default, 15 points or 300 twips, and not from the 255 in
  // force before.
  EXPECT_EQ(rows.GetOrCreate(5).Height, 300);
}

}  // namespace
}  // namespace tarnwick
