// The formulas of the workbooks LibreOffice wrote (tests/fixtures/
// formula_grammar/, made by make_lo_formulas.py): each file's formula texts,
// compiled with its grammar and stored in their cells of a workbook that
// holds the same data, read as the values LibreOffice computed; an error
// LibreOffice computed reads as Null.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "calculator/calculator_test_support.h"
#include "formula/formula_grammars.h"
#include "model/worksheet.h"
#include "support/fixtures.h"

namespace tarnwick {
namespace {

using test::CalcBook;
using test::CellOf;
using test::N;
using test::S;
using test::Show;

struct TLibreOfficeFormula {
  std::string grammar;
  std::string cell;
  std::string text;
  std::string value;
};

std::vector<TLibreOfficeFormula> ReadTable() {
  std::ifstream in(test::FixturePath("formula_grammar/lo_formulas.tsv"));
  std::vector<TLibreOfficeFormula> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() == 4) rows.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return rows;
}

class LibreOfficeFormulas : public ::testing::TestWithParam<const char*> {};

TEST_P(LibreOfficeFormulas, ReadAsLibreOfficeComputedThem) {
  const std::string grammar = GetParam();
  CalcBook book;
  book.Sheet(2).SetName(u"Bob's data");
  book.Set("A1", N(1));
  book.Set("A2", N(2));
  book.Set("A3", N(3));
  book.Set("B1", N(10));
  book.Set("B2", N(20));
  book.Set("B3", S("x"));
  book.Set("C1", N(0.5));
  book.Set("A1", N(100), 2);
  book.Set("A1", N(1000), 3);

  std::vector<TLibreOfficeFormula> formulas;
  for (const TLibreOfficeFormula& formula : ReadTable())
    if (formula.grammar == grammar) formulas.push_back(formula);
  ASSERT_GE(formulas.size(), 20u);
  for (const TLibreOfficeFormula& formula : formulas) {
    SCOPED_TRACE(formula.cell + ": " + formula.text);
    const auto [row, col] = CellOf(formula.cell);
    std::unique_ptr<TXLSCompiledFormula> compiled =
        grammar == "ooxml" ? CompileOoxmlFormula(book.Calc(), formula.text, row, col)
                           : CompileOpenFormula(book.Calc(), formula.text, row, col);
    ASSERT_TRUE(compiled);
    book.Sheet(1).SetCellFormula(row, col, std::move(compiled));
  }
  for (const TLibreOfficeFormula& formula : formulas) {
    SCOPED_TRACE(formula.cell + ": " + formula.text);
    const std::string expected = formula.value.starts_with("e:") ? "Null" : formula.value;
    // Integers (COUNT's) are numbers to LibreOffice.
    std::string shown = Show(book.Get(formula.cell));
    if (shown.starts_with("i:")) shown[0] = 'n';
    EXPECT_EQ(shown, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Grammars, LibreOfficeFormulas, ::testing::Values("ooxml", "of"));

}  // namespace
}  // namespace tarnwick
