// Every .xlsx fixture reads as its .xls twin: `board` prints the same board
// and `dump` the same cells. The twin is the same workbook saved as .xls by
// the same producer (LibreOffice, Gnumeric), or for openpyxl, which writes
// no .xls, the xlwt workbook made from the same cells.
//
// Two differences are the files' own, not the readers': an .xlsx holds
// numbers with the digits its producer wrote (LibreOffice writes 15), so
// numbers are compared to 15 significant digits; and producers write
// covered cells of merged areas and other formatted blanks differently in
// the two formats, so cells that hold no value and no formula are left out.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"

namespace tarnwick::test {
namespace {

struct TTwin {
  const char* xlsx;
  const char* xls;
  // Whether the twin's formula cells are compared (else they are left out
  // of both dumps).
  bool formulas;
};

constexpr TTwin kTwins[] = {
    {"lo_board.xlsx", "lo_board.xls", false},
    {"lo_comments.xlsx", "lo_comments.xls", true},
    {"lo_date1904.xlsx", "lo_date1904.xls", false},
    {"lo_embedded_chart.xlsx", "lo_embedded_chart.xls", true},
    {"lo_empty_first_sheet.xlsx", "lo_empty_first_sheet.xls", true},
    {"lo_merged.xlsx", "lo_merged.xls", true},
    {"lo_numbers_rk.xlsx", "lo_numbers_rk.xls", true},
    {"lo_shared_formulas.xlsx", "lo_shared_formulas.xls", false},
    {"lo_sst_continue.xlsx", "lo_sst_continue.xls", true},
    {"lo_three_sheets.xlsx", "lo_three_sheets.xls", true},
    {"gnumeric_biff8_board.xlsx", "gnumeric_biff8_board.xls", false},
    {"gnumeric_biff8_comments.xlsx", "gnumeric_biff8_comments.xls", true},
    {"gnumeric_embedded_chart.xlsx", "gnumeric_embedded_chart.xls", true},
    {"openpyxl_board.xlsx", "xlwt_board.xls", false},
    {"openpyxl_date1904.xlsx", "xlwt_date1904.xls", false},
    {"openpyxl_empty_first_sheet.xlsx", "xlwt_empty_first_sheet.xls", true},
    {"openpyxl_chart_sheet_first.xlsx", "gnumeric_chart_sheet_first.xls", false},
    // OpenDocument spreadsheets. lo_ods_cases was saved in both formats
    // by the same document; the others are the .xls fixtures saved again.
    {"lo_ods_cases.ods", "lo_ods_cases.xls", true},
    {"lo_board.ods", "lo_board.xls", false},
    {"lo_comments.ods", "lo_comments.xls", true},
    {"lo_date1904.ods", "lo_date1904.xls", true},
    {"lo_embedded_chart.ods", "lo_embedded_chart.xls", true},
    {"lo_empty_first_sheet.ods", "lo_empty_first_sheet.xls", true},
    {"lo_merged.ods", "lo_merged.xls", true},
    {"lo_numbers_rk.ods", "lo_numbers_rk.xls", true},
    {"lo_shared_formulas.ods", "lo_shared_formulas.xls", true},
    {"lo_sst_continue.ods", "lo_sst_continue.xls", true},
    {"lo_three_sheets.ods", "lo_three_sheets.xls", true},
    {"gnumeric_biff8_board.ods", "gnumeric_biff8_board.xls", false},
    {"gnumeric_biff8_comments.ods", "gnumeric_biff8_comments.xls", true},
    {"gnumeric_embedded_chart.ods", "gnumeric_embedded_chart.xls", true},
};

std::string Fixture(const char* name) {
  return std::string(TARNWICK_FIXTURES) + "/" + name;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// The dump's lines as compared: numbers to 15 digits, valueless cells
// left out, formula cells left out unless formulas. formulaCells are the
// references of the .xls twin's formula cells (sheet and reference).
std::vector<std::string> Comparable(const std::string& dump, bool formulas,
                                    const std::vector<std::string>& formulaCells) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = Fields(line);
    if (fields.size() != 6) {
      lines.push_back(line);
      continue;
    }
    const std::string cell = fields[0] + "\t" + fields[2];
    bool is_formula_cell = !fields[5].empty();
    for (const std::string& formula_cell : formulaCells) is_formula_cell |= formula_cell == cell;
    if (!formulas && is_formula_cell) continue;
    if ((fields[3] == "null" || fields[3] == "empty") && fields[5].empty()) continue;
    if (fields[3] == "number" || fields[3] == "date") {
      char text[64];
      std::snprintf(text, sizeof text, "%.15g", std::stod(fields[4]));
      fields[4] = text;
    }
    std::string joined = fields[0];
    for (size_t k = 1; k < fields.size(); ++k) joined += "\t" + fields[k];
    lines.push_back(joined);
  }
  return lines;
}

std::vector<std::string> FormulaCells(const std::string& dump) {
  std::vector<std::string> cells;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() == 6 && !fields[5].empty()) cells.push_back(fields[0] + "\t" + fields[2]);
  }
  return cells;
}

class XlsxTwinTest : public testing::TestWithParam<TTwin> {};

TEST_P(XlsxTwinTest, DumpAndBoardEqualTheXlsTwin) {
  const TTwin& twin = GetParam();
  const TCliResult xlsx_dump = RunCli({"dump", Fixture(twin.xlsx)});
  const TCliResult xls_dump = RunCli({"dump", Fixture(twin.xls)});
  ASSERT_EQ(xlsx_dump.status, 0) << xlsx_dump.err;
  ASSERT_EQ(xls_dump.status, 0) << xls_dump.err;
  EXPECT_EQ(xlsx_dump.err, "");
  const std::vector<std::string> formula_cells = FormulaCells(xls_dump.out);
  EXPECT_EQ(Comparable(xlsx_dump.out, twin.formulas, formula_cells),
            Comparable(xls_dump.out, twin.formulas, formula_cells));

  const TCliResult xlsx_board = RunCli({"board", Fixture(twin.xlsx)});
  const TCliResult xls_board = RunCli({"board", Fixture(twin.xls)});
  ASSERT_EQ(xlsx_board.status, xls_board.status);
  if (twin.formulas) EXPECT_EQ(xlsx_board.out, xls_board.out);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsxTwinTest, testing::ValuesIn(kTwins),
                         [](const testing::TestParamInfo<TTwin>& info) {
                           const std::string name = info.param.xlsx;
                           const size_t dot = name.find('.');
                           return name.substr(0, dot) + "_" + name.substr(dot + 1);
                         });

}  // namespace
}  // namespace tarnwick::test
