// Formula texts repeated down a column, moved or not (formula/
// repeated_formula_texts.h): each cell reads with its own text's formula
// and value, whether its cells share one compiled form or not.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "formula/compiled_formula.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "support/open_bytes.h"
#include "support/zip_writer.h"

namespace tarnwick {
namespace {

// A column of formulas in rows 1 to 3 over A1:B3 (1, 2, 3 and 10, 20, 30),
// with their values and their text forms where these are not "=" and the
// text in capitals.
struct TColumn {
  const char* texts[3];
  double values[3];
  const char* shown[3] = {};
};

constexpr TColumn kColumns[] = {
    {{"A1+B1", "A2+B2", "A3+B3"}, {11, 22, 33}},
    {{"$A$1+A1", "$A$1+A2", "$A$1+A3"}, {2, 3, 4}},
    {{"SUM(A1:B1)", "SUM(A2:B2)", "SUM(A3:B3)"}, {11, 22, 33}},
    {{"A$1*2", "A$2*2", "A$3*2"}, {2, 4, 6}},
    {{"$A1*2", "$A2*2", "$A3*2"}, {2, 4, 6}},
    // The same text in every row: whole columns and rows do not move.
    {{"SUM(A:A)", "SUM(A:A)", "SUM(A:A)"},
     {6, 6, 6},
     {"=SUM(A$1:A$65535)", "=SUM(A$1:A$65535)", "=SUM(A$1:A$65535)"}},
    {{"SUM(A1:A1)+0", "SUM(A1:A2)+0", "SUM(A1:A3)+0"}, {1, 3, 6}},
    {{"A1+1", "A2+2", "A3+3"}, {2, 4, 6}},
    {{"A1+B1", "A1+B2", "A1+B3"}, {11, 21, 31}},
    {{"A1+B1", "A2+B1", "A3+B2"}, {11, 12, 23}},
    {{"LEN(\"A1\")+A1", "LEN(\"A1\")+A2", "LEN(\"A2\")+A3"}, {3, 4, 5}},
    {{"A2-A1", "A3-A2", "A4-A3"}, {1, 1, -3}},
    {{"SUM(A1:B2)", "SUM(A2:B3)", "SUM(A3:B4)"}, {33, 55, 33}},
    {{"S!A1*S!B1", "S!A2*S!B2", "S!A3*S!B3"},
     {10, 40, 90},
     {"='S'!A1*'S'!B1", "='S'!A2*'S'!B2", "='S'!A3*'S'!B3"}},
    {{"MAX(A1,B1)-MIN(A1,B1)", "MAX(A2,B2)-MIN(A2,B2)", "MAX(A3,B3)-MIN(A3,B3)"},
     {9, 18, 27},
     {"=MAX(A1;B1)-MIN(A1;B1)", "=MAX(A2;B2)-MIN(A2;B2)", "=MAX(A3;B3)-MIN(A3;B3)"}},
    {{"(A1+B1)*2%", "(A2+B2)*2%", "(A3+B3)*2%"}, {0.22, 0.44, 0.66}},
    {{"-A1^2", "-A2^2", "-A3^2"}, {1, 4, 9}},
    {{"IF(A1>1,B1,A1)", "IF(A2>1,B2,A2)", "IF(A3>1,B3,A3)"},
     {1, 20, 30},
     {"=IF(A1>1;B1;A1)", "=IF(A2>1;B2;A2)", "=IF(A3>1;B3;A3)"}},
    {{"a1+b1", "A2+b2", "a3+B3"}, {11, 22, 33}},
};

std::string ColumnName(int col) {
  std::string name;
  for (int n = col + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), 'A' + (n - 1) % 26);
  return name;
}

TEST(RepeatedFormulasTest, EveryCellReadsItsOwnText) {
  constexpr int kFirst = 2;  // column C
  std::string rows;
  for (int row = 0; row < 3; ++row) {
    const std::string r = std::to_string(row + 1);
    rows += "<row r='" + r + "'><c r='A" + r + "'><v>" + std::to_string(row + 1) +
            "</v></c><c r='B" + r + "'><v>" + std::to_string(10 * (row + 1)) + "</v></c>";
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      const std::string cell = ColumnName(kFirst + static_cast<int>(i)) + r;
      std::string text = kColumns[i].texts[row];
      std::string escaped;
      for (const char c : text) escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
      rows += "<c r='" + cell + "'><f>" + escaped + "</f><v>0</v></c>";
    }
    rows += "</row>";
  }
  test::XlsxParts parts;
  parts.sheets = {{"S", test::WorksheetXml(rows)}};
  TXLSWorkbook workbook;
  ASSERT_EQ(test::OpenBytes(workbook, test::BuildXlsx(parts), "xlsx"), 1)
      << workbook.ReadReport().StopReason;
  IXLSWorksheet& sheet = *workbook.Worksheets().Item(1);
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    for (int row = 0; row < 3; ++row) {
      const int col = kFirst + static_cast<int>(i);
      std::string expected = std::string("=") + kColumns[i].texts[row];
      for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (kColumns[i].shown[row]) expected = kColumns[i].shown[row];
      const TXLSRef<IXLSRange> item = sheet.Cells()->Item(row + 1, col + 1);
      EXPECT_EQ(item->Formula().AsAnsi(), expected) << ColumnName(col) << row + 1;
      const TXLSVariant value = item->Value();
      ASSERT_EQ(value.Type(), VarType::Double) << expected;
      EXPECT_DOUBLE_EQ(value.AsDouble(), kColumns[i].values[row]) << expected;
    }
  }
}

// The repeats of a text hold the first cell's array, whose nodes stand for
// the text's tree: like the tree, each keeps the result its own `<v>`
// saved (which stands in where the calculator cannot evaluate), and is
// evaluated where it can.
TEST(RepeatedFormulasTest, RepeatsKeepTheirSavedResults) {
  std::string rows;
  for (int row = 1; row <= 3; ++row) {
    const std::string r = std::to_string(row);
    rows += "<row r='" + r + "'><c r='A" + r + "'><v>" + r + "</v></c><c r='B" + r + "'><f>A" + r +
            "*2</f><v>" + r + ".5</v></c></row>";
  }
  test::XlsxParts parts;
  parts.sheets = {{"S", test::WorksheetXml(rows)}};
  TXLSWorkbook workbook;
  ASSERT_EQ(test::OpenBytes(workbook, test::BuildXlsx(parts), "xlsx"), 1)
      << workbook.ReadReport().StopReason;
  IXLSWorksheet& sheet = *workbook.Worksheets().Item(1);
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    const TXLSCompiledFormula* formula = sheet.CellHeap().GetCell(row - 1, 1)->Formula();
    ASSERT_NE(formula->SavedResult(), nullptr);
    EXPECT_DOUBLE_EQ(formula->SavedResult()->AsDouble(), row + 0.5);
    EXPECT_FALSE(formula->AlwaysEvaluated());
    const TXLSVariant value = sheet.Cells()->Item(row, 2)->Value();
    ASSERT_EQ(value.Type(), VarType::Double);
    EXPECT_DOUBLE_EQ(value.AsDouble(), 2 * row);
  }
  const TXLSCompiledFormula* repeat = sheet.CellHeap().GetCell(2, 1)->Formula();
  ASSERT_NE(repeat->TokenArray(), nullptr);
  EXPECT_TRUE(repeat->TokenArray()->OfTree());
}

}  // namespace
}  // namespace tarnwick
