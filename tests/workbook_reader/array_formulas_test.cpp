// Array formulas as LibreOffice and Gnumeric write them to .xls (ARRAY
// records), .xlsx (<f t="array" ref>) and .ods (matrix spans), made by
// tests/fixtures/make_array_formulas.sh: every cell of an array's range is
// a formula cell that shows the array formula as {=...} and reads the
// result the producer saved for it (the calculator evaluates no array
// formula: C1 evaluated as a plain formula would read 360).
#include <gtest/gtest.h>

#include "model/cell_values.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

struct TArrayCell {
  const char* Cell;
  const char* Value;
  const char* Formula;
};

struct TArrayWorkbook {
  const char* File;
  // What G1 and G2 read: LibreOffice's .xls and Gnumeric keep the texts of
  // the IF array as the number 0.
  const char* G1;
  const char* G2;
};

class ArrayFormulas : public testing::TestWithParam<TArrayWorkbook> {};

TEST_P(ArrayFormulas, EveryCellOfTheRangeShowsTheFormulaAndReadsItsSavedResult) {
  const TArrayWorkbook& workbook = GetParam();
  ReadOutcome read = ReadFixture(workbook.File);
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  const char* products = "a:{=A1:A3*B1:B3}";
  const char* doubled = "a:{=A1:B2*2}";
  const char* texts = "a:{=IF(A1:A2>1;\"big\";\"small\")}";
  const std::vector<TArrayCell> cells = {
      {"C1", "n:10", products},   {"C2", "n:40", products},
      {"C3", "n:90", products},   {"D1", "n:140", "a:{=SUM(A1:A3*B1:B3)}"},
      {"E1", "n:2", doubled},     {"F1", "n:20", doubled},
      {"E2", "n:4", doubled},     {"F2", "n:40", doubled},
      {"G1", workbook.G1, texts}, {"G2", workbook.G2, texts},
      {"H1", "n:11", "a:=A1+B1"},
  };
  for (const TArrayCell& expected : cells) {
    SCOPED_TRACE(expected.Cell);
    const int row = expected.Cell[1] - '1';
    const int col = expected.Cell[0] - 'A';
    const TXLSCellRef* cell = sheet.CellHeap().GetCell(row, col);
    ASSERT_TRUE(cell && cell->Kind == ckFormula);
    EXPECT_EQ(ValueText(sheet.Cells()->Item(row + 1, col + 1)->Value()), expected.Value);
    TXLSVariant text;
    ReadCellFormula(*cell, sheet, text);
    EXPECT_EQ(ValueText(text), expected.Formula);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Producers, ArrayFormulas,
    testing::Values(TArrayWorkbook{"lo_array_formulas.xls", "n:0", "n:0"},
                    TArrayWorkbook{"lo_array_formulas.xlsx", "s:small", "s:big"},
                    TArrayWorkbook{"lo_array_formulas.ods", "s:small", "s:big"},
                    TArrayWorkbook{"gnumeric_array_formulas.xls", "n:0", "n:0"},
                    TArrayWorkbook{"gnumeric_array_formulas.xlsx", "n:0", "n:0"},
                    TArrayWorkbook{"gnumeric_array_formulas.ods", "n:0", "n:0"}));

}  // namespace
}  // namespace tarnwick::test
