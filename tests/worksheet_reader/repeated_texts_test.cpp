// Texts that many cells repeat: every LABELSST cell of one shared string
// holds the same entry of the workbook's string table, however the entries
// came and went between them.
#include <gtest/gtest.h>

#include "model/string_table.h"
#include "styles/xf_list.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

TEST(RepeatedTexts, CellsOfOneSharedStringShareOneEntry) {
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8,
      [](BiffBuilder& b) {
        b.Sst({u"alpha", u"beta"});
      },
      [](BiffBuilder& b) {
        for (uint16_t row = 0; row < 50; ++row) {
          b.LabelSst(row, 0, 15, 0).LabelSst(row, 1, 15, 1).LabelSst(row, 2, 15, 0);
        }
      });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  const TXLSStringTable& strings = read.Book().Strings();
  const TXLSCellRef* first = sheet.CellHeap().GetCell(0, 0);
  ASSERT_NE(first, nullptr);
  const auto alpha = static_cast<int32_t>(first->StringIndex);
  EXPECT_EQ(strings.GetString(alpha), u"alpha");
  EXPECT_EQ(strings.RefCount(alpha), 100);
  EXPECT_EQ(strings.RefCount(static_cast<int32_t>(sheet.CellHeap().GetCell(7, 1)->StringIndex)),
            50);
  EXPECT_EQ(strings.TotalReferences(), 150u);
  EXPECT_EQ(strings.UniqueStrings(), 2u);
  EXPECT_EQ(ValueAt(sheet, 50, 3), "s:alpha");
}

// A1's entry is freed when a LABEL overwrites A1, and the next new text
// takes it over; a later cell of the first shared string must still get
// its own text.
TEST(RepeatedTexts, EntryReusedForAnotherTextIsNotTakenForTheOldOne) {
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8, [](BiffBuilder& b) { b.Sst({u"first"}); },
      [](BiffBuilder& b) {
        b.LabelSst(0, 0, 15, 0);      // A1: "first"
        b.Label(0, 0, 15, u"gone");   // A1 again: "first" is released
        b.Label(1, 0, 15, u"other");  // A2: a new text
        b.LabelSst(2, 0, 15, 0);      // A3: "first" again
      });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  EXPECT_EQ(RowValues(sheet, 1, 1, 1), std::vector<std::string>{"s:gone"});
  EXPECT_EQ(ValueAt(sheet, 2, 1), "s:other");
  EXPECT_EQ(ValueAt(sheet, 3, 1), "s:first");
  const TXLSStringTable& strings = read.Book().Strings();
  EXPECT_EQ(strings.UniqueStrings(), 3u);
  EXPECT_EQ(strings.TotalReferences(), 3u);
}

// A cell written twice with one shared string frees its entry on the way
// (its only reference goes first); a merged cell other than the master
// takes nothing. The cells after them still share one live entry.
TEST(RepeatedTexts, ACellRewrittenWithItsOwnTextAndAMergedCellKeepTheCounts) {
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8,
      [](BiffBuilder& b) {
        b.Sst({u"same", u"other"});
      },
      [](BiffBuilder& b) {
        b.MergedCells({{4, 4, 0, 1}});  // A5:B5
        b.LabelSst(0, 0, 15, 0);        // A1: "same", freed by the next record
        b.LabelSst(0, 0, 15, 0);        // A1 again
        b.LabelSst(4, 1, 15, 0);        // B5: takes nothing
        b.LabelSst(1, 0, 15, 1);
        b.LabelSst(2, 0, 15, 0);
        b.LabelSst(3, 0, 15, 0);
      });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  EXPECT_EQ(RowValues(sheet, 1, 1, 1), std::vector<std::string>{"s:same"});
  EXPECT_EQ(ValueAt(sheet, 2, 1), "s:other");
  EXPECT_EQ(ValueAt(sheet, 4, 1), "s:same");
  EXPECT_EQ(ValueAt(sheet, 5, 2), "Null");
  const TXLSStringTable& strings = read.Book().Strings();
  const auto same = static_cast<int32_t>(sheet.CellHeap().GetCell(0, 0)->StringIndex);
  EXPECT_EQ(static_cast<int32_t>(sheet.CellHeap().GetCell(3, 0)->StringIndex), same);
  EXPECT_EQ(strings.RefCount(same), 3);
  EXPECT_EQ(strings.TotalReferences(), 4u);
  EXPECT_EQ(strings.UniqueStrings(), 2u);
}

// Shared strings first used on cells that exist already (a number, a text
// whose only reference goes with it, a blank) read their texts as new cells
// do, and the cells after them share the entries, the freed one renewed.
TEST(RepeatedTexts, FirstUsesOnCellsThatExistTakeTheirTexts) {
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8,
      [](BiffBuilder& b) {
        b.Sst({u"first", u"second", u"third"});
      },
      [](BiffBuilder& b) {
        b.Number(0, 0, 15, 2.5).LabelSst(0, 0, 15, 0);  // A1: a number, then "first"
        b.LabelSst(1, 0, 15, 1).LabelSst(1, 0, 15, 0);  // A2: "second", freed by "first"
        b.Blank(2, 0, 15).LabelSst(2, 0, 15, 2);        // A3: a blank, then "third"
        b.LabelSst(3, 0, 15, 0).LabelSst(4, 0, 15, 1).LabelSst(5, 0, 15, 2);
      });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  const std::vector<std::string> texts = {"s:first", "s:first",  "s:third",
                                          "s:first", "s:second", "s:third"};
  const std::vector<int32_t> counts = {3, 3, 2, 3, 1, 2};
  const TXLSStringTable& strings = read.Book().Strings();
  for (int row = 0; row < 6; ++row) {
    const auto at = static_cast<size_t>(row);
    EXPECT_EQ(ValueAt(sheet, row + 1, 1), texts[at]) << row;
    const auto index = static_cast<int32_t>(sheet.CellHeap().GetCell(row, 0)->StringIndex);
    EXPECT_EQ(strings.RefCount(index), counts[at]) << row;
  }
  EXPECT_EQ(strings.TotalReferences(), 6u);
  EXPECT_EQ(strings.UniqueStrings(), 3u);
}

// Every LABELSST store, the usual one that calls nothing among them, ends as
// the plain store of the same text by LABEL: the same cells with the same
// texts and formats, the same XF uses, string references and entries, cell
// count and bounding box, whatever came before a cell and around it.
TEST(RepeatedTexts, SharedTextStoresMatchPlainTextStores) {
  // text -1: a number, -2: a blank; else the shared string's position.
  struct Cell {
    uint16_t row, col, xf;
    int text;
  };
  struct Case {
    const char* name;
    std::vector<CellArea> merged;
    std::vector<Cell> cells;
  };
  const std::u16string texts[] = {u"alpha", u"beta",
                                  u"a text longer than thirty units, held apart"};
  const std::vector<Case> cases = {
      {"one row, one block", {}, {{0, 0, 15, 0}, {0, 1, 15, 1}, {0, 2, 15, 0}, {0, 3, 16, 2}}},
      {"new blocks and rows",
       {},
       {{0, 20, 15, 0}, {300, 5, 15, 1}, {300, 40, 17, 1}, {9000, 255, 15, 2}}},
      {"after a number",
       {},
       {{1, 0, 15, -1}, {1, 1, 15, 0}, {1, 2, 15, -1}, {1, 2, 16, 0}, {1, 3, 15, 1}}},
      {"after a blank and a text",
       {},
       {{2, 0, 15, -2}, {2, 0, 17, 1}, {2, 1, 15, 1}, {2, 1, 15, 0}}},
      {"merged area",
       {{3, 4, 0, 1}},
       {{3, 2, 15, 0}, {3, 0, 15, 0}, {3, 1, 15, 1}, {4, 0, 15, 1}, {5, 0, 15, 0}}},
      {"formats outside the table", {}, {{0, 0, 4000, 0}, {0, 1, 0, 1}, {0, 2, 4000, 0}}},
  };
  auto read = [&](const Case& c, bool shared) {
    return ReadOneSheet(
        biff::kBiff8,
        [&](BiffBuilder& b) {
          b.Sst({texts[0], texts[1], texts[2]});
        },
        [&](BiffBuilder& b) {
          if (!c.merged.empty()) b.MergedCells(c.merged);
          for (const Cell& cell : c.cells) {
            if (cell.text == -1)
              b.Number(cell.row, cell.col, cell.xf, 2.5);
            else if (cell.text == -2)
              b.Blank(cell.row, cell.col, cell.xf);
            else if (shared)
              b.LabelSst(cell.row, cell.col, cell.xf, static_cast<uint32_t>(cell.text));
            else
              b.Label(cell.row, cell.col, cell.xf, texts[cell.text]);
          }
        });
  };
  for (const Case& c : cases) {
    const ReadOutcome general = read(c, false);
    const ReadOutcome fast = read(c, true);
    ASSERT_EQ(general.result, 1) << c.name;
    ASSERT_EQ(fast.result, 1) << c.name;
    const TXLSCellHeap& left = general.Sheet(1).CellHeap();
    const TXLSCellHeap& right = fast.Sheet(1).CellHeap();
    EXPECT_EQ(left.CellCount(), right.CellCount()) << c.name;
    EXPECT_EQ(left.FirstRow(), right.FirstRow()) << c.name;
    EXPECT_EQ(left.LastRow(), right.LastRow()) << c.name;
    EXPECT_EQ(left.FirstCol(), right.FirstCol()) << c.name;
    EXPECT_EQ(left.LastCol(), right.LastCol()) << c.name;
    for (const Cell& cell : c.cells) {
      const std::string where =
          std::string(c.name) + " at " + std::to_string(cell.row) + "," + std::to_string(cell.col);
      const TXLSCellRef* l = left.GetCell(cell.row, cell.col);
      const TXLSCellRef* r = right.GetCell(cell.row, cell.col);
      ASSERT_TRUE(l && r) << where;
      EXPECT_EQ(l->Kind, r->Kind) << where;
      EXPECT_EQ(l->XF, r->XF) << where;
      EXPECT_EQ(l->Merged, r->Merged) << where;
      EXPECT_EQ(l->MergeMaster, r->MergeMaster) << where;
      if (l->Kind == ckString) {
        EXPECT_EQ(l->StringIndex, r->StringIndex) << where;
      }
      EXPECT_EQ(ValueAt(general.Sheet(1), cell.row + 1, cell.col + 1),
                ValueAt(fast.Sheet(1), cell.row + 1, cell.col + 1))
          << where;
    }
    ExpectSameXFUses(general.Book().Styles(), fast.Book().Styles(), c.name);
    const TXLSStringTable& leftStrings = general.Book().Strings();
    const TXLSStringTable& rightStrings = fast.Book().Strings();
    EXPECT_EQ(leftStrings.TotalReferences(), rightStrings.TotalReferences()) << c.name;
    EXPECT_EQ(leftStrings.UniqueStrings(), rightStrings.UniqueStrings()) << c.name;
    ASSERT_EQ(leftStrings.HighestIndex(), rightStrings.HighestIndex()) << c.name;
    for (int32_t index = 1; index <= leftStrings.HighestIndex(); ++index) {
      EXPECT_EQ(leftStrings.RefCount(index), rightStrings.RefCount(index)) << c.name << index;
      EXPECT_EQ(leftStrings.GetString(index), rightStrings.GetString(index)) << c.name << index;
    }
  }
}

}  // namespace
}  // namespace tarnwick::test
