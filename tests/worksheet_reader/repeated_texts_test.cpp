// Texts that many cells repeat: every LABELSST cell of one shared string
// holds the same entry of the workbook's string table, however the entries
// came and went between them.
#include <gtest/gtest.h>

#include "model/string_table.h"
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
  EXPECT_EQ(ValueAt(sheet, 50, 3), "text:alpha");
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
  EXPECT_EQ(RowValues(sheet, 1, 1, 1), std::vector<std::string>{"text:gone"});
  EXPECT_EQ(ValueAt(sheet, 2, 1), "text:other");
  EXPECT_EQ(ValueAt(sheet, 3, 1), "text:first");
  const TXLSStringTable& strings = read.Book().Strings();
  EXPECT_EQ(strings.UniqueStrings(), 3u);
  EXPECT_EQ(strings.TotalReferences(), 3u);
}

}  // namespace
}  // namespace tarnwick::test
