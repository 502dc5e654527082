// Every formula cell of every fixture workbook has its formula text: the
// token arrays, OOXML and OpenFormula texts the producers wrote all read
// into trees that print.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/cell_values.h"
#include "model/range.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

TEST(FormulaTexts, EveryFormulaCellOfTheFixturesHasItsText) {
  std::vector<std::string> names;
  const std::filesystem::path folder = FixturePath("");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".xls" || extension == ".xlsx" || extension == ".ods")
      names.push_back(entry.path().lexically_relative(folder).string());
  }
  ASSERT_GT(names.size(), 50u);
  int formulas = 0;
  for (const std::string& name : names) {
    ReadOutcome read = ReadFixture(name);
    for (int position = 1; position <= read.Count(); ++position) {
      IXLSWorksheet& sheet = read.Sheet(position);
      sheet.CellHeap().VisitCells(0, 0, MaxRow, MaxCol, [&](TXLSCellRef& cell) {
        if (cell.Kind != ckFormula || cell.MergedNonMaster()) return 1;
        ++formulas;
        TXLSVariant text;
        ReadCellFormula(cell, sheet, text);
        EXPECT_EQ(text.Type(), VarType::AnsiString)
            << name << " sheet " << position << " row " << cell.Row + 1 << " col " << cell.Col + 1;
        return 1;
      });
    }
  }
  EXPECT_GT(formulas, 500);
}

}  // namespace
}  // namespace tarnwick::test
