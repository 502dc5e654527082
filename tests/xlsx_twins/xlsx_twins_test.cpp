// Every .xlsx, .xlsm and .ods fixture reads as its .xls twin (the .xlsm as
// its .xlsx): `board` prints the same board and `dump` the same cells. The
// twin is the same workbook saved as .xls by the same producer
// (LibreOffice, Gnumeric), or for openpyxl, which writes
// no .xls, the xlwt workbook made from the same cells.
//
// Some differences are the files' own, not the readers': an .xlsx holds
// numbers with the digits its producer wrote (LibreOffice writes 15), so
// numbers are compared to 15 significant digits; producers write covered
// cells of merged areas and other formatted blanks differently in the two
// formats, so cells that hold no value and no formula are left out; and
// LibreOffice saves a logical constant as a BOOLERR record in .xls but as
// the formula =TRUE() in .xlsx and .ods, so that cell is left out of its board and
// dump.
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
  // A cell of the first sheet ("L2") whose content the producer writes
  // differently in the two formats, left out of both; nullptr for none.
  const char* differs;
};

constexpr TTwin kTwins[] = {
    {"lo_board.xlsx", "lo_board.xls", "L2"},
    {"lo_cases.xlsx", "lo_cases.xls", nullptr},
    // The macro-enabled package LibreOffice saves from the same .xls reads
    // as its .xlsx.
    {"lo_cases.xlsm", "lo_cases.xlsx", nullptr},
    {"gnumeric_cases.xlsx", "gnumeric_cases.xls", nullptr},
    {"lo_comments.xlsx", "lo_comments.xls", nullptr},
    {"lo_date1904.xlsx", "lo_date1904.xls", nullptr},
    {"lo_embedded_chart.xlsx", "lo_embedded_chart.xls", nullptr},
    {"lo_empty_first_sheet.xlsx", "lo_empty_first_sheet.xls", nullptr},
    {"lo_merged.xlsx", "lo_merged.xls", nullptr},
    {"lo_numbers_rk.xlsx", "lo_numbers_rk.xls", nullptr},
    {"lo_shared_formulas.xlsx", "lo_shared_formulas.xls", nullptr},
    {"lo_sst_continue.xlsx", "lo_sst_continue.xls", nullptr},
    {"lo_three_sheets.xlsx", "lo_three_sheets.xls", nullptr},
    {"gnumeric_biff8_board.xlsx", "gnumeric_biff8_board.xls", nullptr},
    {"gnumeric_biff8_comments.xlsx", "gnumeric_biff8_comments.xls", nullptr},
    {"gnumeric_embedded_chart.xlsx", "gnumeric_embedded_chart.xls", nullptr},
    {"openpyxl_board.xlsx", "xlwt_board.xls", nullptr},
    {"openpyxl_date1904.xlsx", "xlwt_date1904.xls", nullptr},
    {"openpyxl_empty_first_sheet.xlsx", "xlwt_empty_first_sheet.xls", nullptr},
    {"openpyxl_chart_sheet_first.xlsx", "gnumeric_chart_sheet_first.xls", nullptr},
    // OpenDocument spreadsheets. lo_ods_cases was saved in both formats
    // by the same document; the others are the .xls fixtures saved again.
    {"lo_ods_cases.ods", "lo_ods_cases.xls", nullptr},
    {"lo_ods_cases.fods", "lo_ods_cases.xls", nullptr},
    {"lo_board.ods", "lo_board.xls", "L2"},
    {"lo_comments.ods", "lo_comments.xls", nullptr},
    {"lo_date1904.ods", "lo_date1904.xls", nullptr},
    {"lo_embedded_chart.ods", "lo_embedded_chart.xls", nullptr},
    {"lo_empty_first_sheet.ods", "lo_empty_first_sheet.xls", nullptr},
    {"lo_merged.ods", "lo_merged.xls", nullptr},
    {"lo_numbers_rk.ods", "lo_numbers_rk.xls", nullptr},
    {"lo_shared_formulas.ods", "lo_shared_formulas.xls", nullptr},
    {"lo_sst_continue.ods", "lo_sst_continue.xls", nullptr},
    {"lo_three_sheets.ods", "lo_three_sheets.xls", nullptr},
    {"gnumeric_biff8_board.ods", "gnumeric_biff8_board.xls", nullptr},
    {"gnumeric_biff8_comments.ods", "gnumeric_biff8_comments.xls", nullptr},
    {"gnumeric_embedded_chart.ods", "gnumeric_embedded_chart.xls", nullptr},
    {"lo_cases.ods", "lo_cases.xls", nullptr},
    {"gnumeric_cases.ods", "gnumeric_cases.xls", nullptr},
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
// and the differing cell of the first sheet left out.
std::vector<std::string> Comparable(const std::string& dump, const char* differs) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = Fields(line);
    if (fields.size() != 6) {
      lines.push_back(line);
      continue;
    }
    if (differs && fields[0] == "1" && fields[2] == differs) continue;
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

// The board's text without its sheet line (which counts the cells with a
// value and tells a hidden sheet, which only the .xls reader keeps), with
// the slot of the differing cell (row 2 or 3, columns A..P) blanked.
std::string ComparableBoard(std::string board, const char* differs) {
  const size_t sheetLine = board.find("\nSheet \"");
  if (sheetLine != std::string::npos) {
    board.erase(sheetLine + 1, board.find('\n', sheetLine + 1) - sheetLine);
  }
  if (!differs) return board;
  const int col = differs[0] - 'A';
  const int row = differs[1] - '2';
  // Lines: the status, the column labels, then the two rows of 16 fields
  // "|xxxx".
  size_t at = board.find('\n') + 1;
  for (int line = 0; line <= row; ++line) at = board.find('\n', at) + 1;
  board.replace(at + 1 + 5 * static_cast<size_t>(col), 4, "????");
  return board;
}

class XlsxTwinTest : public testing::TestWithParam<TTwin> {};

TEST_P(XlsxTwinTest, DumpAndBoardEqualTheXlsTwin) {
  const TTwin& twin = GetParam();
  const TCliResult xlsx_dump = RunCli({"dump", Fixture(twin.xlsx)});
  const TCliResult xls_dump = RunCli({"dump", Fixture(twin.xls)});
  ASSERT_EQ(xlsx_dump.status, 0) << xlsx_dump.err;
  ASSERT_EQ(xls_dump.status, 0) << xls_dump.err;
  EXPECT_EQ(xlsx_dump.err, "");
  EXPECT_EQ(Comparable(xlsx_dump.out, twin.differs), Comparable(xls_dump.out, twin.differs));

  const TCliResult xlsx_board = RunCli({"board", Fixture(twin.xlsx)});
  const TCliResult xls_board = RunCli({"board", Fixture(twin.xls)});
  ASSERT_EQ(xlsx_board.status, xls_board.status);
  EXPECT_EQ(ComparableBoard(xlsx_board.out, twin.differs),
            ComparableBoard(xls_board.out, twin.differs));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsxTwinTest, testing::ValuesIn(kTwins),
                         [](const testing::TestParamInfo<TTwin>& info) {
                           const std::string name = info.param.xlsx;
                           const size_t dot = name.find('.');
                           return name.substr(0, dot) + "_" + name.substr(dot + 1);
                         });

}  // namespace
}  // namespace tarnwick::test
