// The function boards LibreOffice and Gnumeric saved with their computed
// results (tests/fixtures/make_function_boards.py): every formula cell reads
// the result the producer saved (numbers within 1e-9 relative, errors as
// Null), evaluated by the calculator where it evaluates the function and
// the saved result standing in where it does not (MEDIAN, STDEV), and each
// has its formula text. Where a producer's own result differs from what the
// spreadsheet programs agree on, the cell is listed with the value it reads.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "model/cell_values.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

struct TSaved {
  std::string Cell;
  std::string Kind;
  std::string Value;
  std::string Formula;
};

std::vector<TSaved> ReadResults(const std::string& name) {
  std::ifstream in(FixturePath(name));
  std::vector<TSaved> results;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TSaved saved;
    std::getline(fields, saved.Cell, '\t');
    std::getline(fields, saved.Kind, '\t');
    std::getline(fields, saved.Value, '\t');
    std::getline(fields, saved.Formula);
    results.push_back(saved);
  }
  return results;
}

// Whether the value read matches the one saved.
bool Matches(const TXLSVariant& value, const std::string& kind, const std::string& saved) {
  if (kind == "number") {
    if (!value.IsNumeric()) return false;
    const double expected = std::stod(saved);
    return std::fabs(value.AsDouble() - expected) <= 1e-9 * std::fmax(1.0, std::fabs(expected));
  }
  const std::string shown = ValueText(value);
  if (kind == "text") return shown == "s:" + saved || shown == "a:" + saved;
  if (kind == "bool") return shown == (saved == "1" ? "b:TRUE" : "b:FALSE");
  return value.IsNull();  // an error, or no result
}

struct TFunctionBoard {
  const char* file;
  const char* results;
  // Cells whose saved result is the producer's own, with what reads there.
  std::vector<std::pair<std::string, std::string>> differing;
};

class FunctionBoard : public testing::TestWithParam<TFunctionBoard> {};

TEST_P(FunctionBoard, EveryFormulaReadsTheResultTheProducerSaved) {
  const TFunctionBoard& board = GetParam();
  ReadOutcome read = ReadFixture(board.file);
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  const std::vector<TSaved> results = ReadResults(board.results);
  ASSERT_GT(results.size(), 90u);
  int checked = 0;
  for (const TSaved& saved : results) {
    SCOPED_TRACE(saved.Cell + " " + saved.Formula);
    const int row = std::stoi(saved.Cell.substr(1));
    const TXLSVariant value = sheet.Cells()->Item(row, 1)->Value();
    const TXLSCellRef* cell = sheet.CellHeap().GetCell(row - 1, 0);
    ASSERT_TRUE(cell && cell->Kind == ckFormula);
    TXLSVariant text;
    ReadCellFormula(*cell, sheet, text);
    EXPECT_EQ(ValueText(text).substr(0, 3), "a:=");
    bool differs = false;
    for (const auto& [where, reads] : board.differing) {
      if (where != saved.Cell) continue;
      differs = true;
      EXPECT_EQ(ValueText(value), reads);
    }
    if (differs) continue;
    EXPECT_TRUE(Matches(value, saved.Kind, saved.Value))
        << ValueText(value) << " read, " << saved.Kind << " " << saved.Value << " saved";
    ++checked;
  }
  EXPECT_EQ(checked + static_cast<int>(board.differing.size()), static_cast<int>(results.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Producers, FunctionBoard,
    testing::Values(
        // LibreOffice's 1900 system counts the days before 1900-03-01 one
        // higher (1900-01-01 is 2), having no 29 February 1900; the cell
        // reads the 1 the other programs give (in the date format
        // LibreOffice gave it). LibreOffice writes CEILING and FLOOR as
        // calls of CEILING.MATH and FLOOR.MATH through a name, which read
        // and evaluate as those (for a negative number and step rounding
        // the other way than CEILING and FLOOR: -2.5 to -2 and -3).
        TFunctionBoard{"lo_functions.xls", "lo_functions.results", {{"A76", "d:1"}}},
        TFunctionBoard{"gnumeric_functions.xls", "gnumeric_functions.results", {}}));

}  // namespace
}  // namespace tarnwick::test
