// The sheet's cells as the calculator reads them (formula/cell_source.h).
#include <gtest/gtest.h>

#include "formula/function_ids.h"
#include "model_fixture.h"

namespace tarnwick::test {
namespace {

// Row 0 of columns 0..7: a number, a date, a text, a formula, a formatted
// blank, nothing, the master of a merged area and a number the area hides.
void FillRow(OneSheet& s) {
  s.Store(0, 0, TXLSVariant::Double(2.5));
  s.Store(0, 1, TXLSVariant::Date(45000));
  s.Store(0, 2, TXLSVariant::Ansi("text"));
  s.Store(0, 3, TXLSVariant::Ansi("=1+2"));
  s.sheet.SetCellXF(0, 4, s.XFWithFormat(2));
  s.Store(0, 6, TXLSVariant::Double(8));
  s.sheet.GetRange(1, 7, 1, 8)->Merge(false);      // G1:H1, master G1
  s.Heap().GetOrCreateCell(0, 7).Kind = ckNumber;  // a number the merge hides
}

TEST(SheetCellsTest, PlainNumberOfEachKindOfCell) {
  OneSheet s;
  FillRow(s);
  ASSERT_EQ(s.Heap().GetCell(0, 1)->Kind, ckDate);
  ASSERT_EQ(s.Heap().GetCell(0, 3)->Kind, ckFormula);
  ASSERT_TRUE(s.Heap().GetCell(0, 7)->MergedNonMaster());
  ASSERT_EQ(s.Heap().GetCell(0, 7)->Kind, ckNumber);
  const struct {
    int col;
    bool plain;
    double number;
  } cases[] = {
      {0, true, 2.5}, {1, true, 45000}, {2, false, 0}, {3, false, 0},
      {4, true, 0},   {5, true, 0},     {6, true, 8},  {7, true, 0},
  };
  for (const auto& c : cases) {
    const TXLSPlainNumber read = s.sheet.PlainNumber(0, c.col);
    EXPECT_EQ(read.Plain, c.plain) << "column " << c.col;
    if (c.plain) {
      EXPECT_EQ(read.Number, c.number) << "column " << c.col;
    }
  }
}

TEST(SheetCellsTest, PlainRowFoldInOneBlockAndAcrossBlocks) {
  OneSheet s;
  // Columns 13..18 of row 3 hold 1..6: they lie in two column blocks.
  for (int col = 13; col <= 18; ++col) s.Store(3, col, TXLSVariant::Double(col - 12));
  s.Store(5, 2, TXLSVariant::Double(1));
  s.Store(5, 3, TXLSVariant::Ansi("text"));
  const struct {
    TXLSTokenArea area;
    int32_t function;
    bool plain;
    double number;
  } cases[] = {
      {{3, 13, 3, 15}, kSum, true, 6},   // one block
      {{3, 13, 3, 18}, kSum, true, 21},  // two blocks
      {{3, 10, 3, 20}, kSum, true, 21},  // absent cells around
      {{3, 13, 3, 18}, kAverage, true, 3.5}, {{3, 14, 3, 17}, kMax, true, 5},
      {{3, 14, 3, 17}, kMin, true, 2},       {{5, 2, 5, 3}, kSum, false, 0},  // a text
      {{5, 2, 5, 3}, kMax, false, 0},
  };
  for (const auto& c : cases) {
    const TXLSPlainNumber fold = s.sheet.PlainRowFold(c.area, c.function);
    EXPECT_EQ(fold.Plain, c.plain)
        << c.area.FirstCol << ".." << c.area.LastCol << " " << c.function;
    if (c.plain) {
      EXPECT_EQ(fold.Number, c.number) << c.area.FirstCol << ".." << c.area.LastCol;
    }
  }
}

}  // namespace
}  // namespace tarnwick::test
