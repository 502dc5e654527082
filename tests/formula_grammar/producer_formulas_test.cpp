// The formulas of the workbooks LibreOffice and Gnumeric wrote
// (tests/fixtures/formula_grammar/, made by make_formulas.py): each file's
// formula texts, compiled with its grammar and stored in their cells of a
// workbook that holds the same data, read as the values the producer
// computed. An error the producer computed reads as Null, and so does the
// stand-in Gnumeric writes for a formula it could not parse (a call of its
// own ERROR function).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/host_conversions.h"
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
using test::ValueText;

struct TProducerFormula {
  std::string grammar;
  std::string cell;
  std::string text;
  std::string value;
};

std::vector<TProducerFormula> ReadTable(const std::string& name) {
  std::ifstream in(test::FixturePath("formula_grammar/" + name));
  std::vector<TProducerFormula> rows;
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

struct TProducerFile {
  const char* table;
  const char* grammar;
};

bool IsGnumericStandIn(const std::string& text) {
  return UpperAscii(text).find("GNUMERIC.ERROR(") != std::string::npos;
}

class ProducerFormulas : public ::testing::TestWithParam<TProducerFile> {};

TEST_P(ProducerFormulas, ReadAsTheProducerComputedThem) {
  const std::string grammar = GetParam().grammar;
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

  std::vector<TProducerFormula> formulas;
  for (const TProducerFormula& formula : ReadTable(GetParam().table))
    if (formula.grammar == grammar) formulas.push_back(formula);
  ASSERT_GE(formulas.size(), 20u);
  for (const TProducerFormula& formula : formulas) {
    SCOPED_TRACE(formula.cell + ": " + formula.text);
    const auto [row, col] = CellOf(formula.cell);
    std::unique_ptr<TXLSCompiledFormula> compiled =
        grammar == "ooxml" ? CompileOoxmlFormula(book.Calc(), formula.text, row, col)
                           : CompileOpenFormula(book.Calc(), formula.text, row, col);
    ASSERT_TRUE(compiled);
    book.Sheet(1).SetCellFormula(row, col, std::move(compiled));
  }
  for (const TProducerFormula& formula : formulas) {
    SCOPED_TRACE(formula.cell + ": " + formula.text);
    const std::string expected =
        formula.value.starts_with("e:") || IsGnumericStandIn(formula.text) ? "Null" : formula.value;
    // Integers (COUNT's) are numbers to LibreOffice, and 8-bit text is text.
    std::string shown = ValueText(book.Get(formula.cell));
    if (shown.starts_with("i:")) shown[0] = 'n';
    if (shown.starts_with("a:")) shown[0] = 's';
    EXPECT_EQ(shown, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ProducerFormulas,
                         ::testing::Values(TProducerFile{"lo_formulas.tsv", "ooxml"},
                                           TProducerFile{"lo_formulas.tsv", "of"},
                                           TProducerFile{"gnumeric_formulas.tsv", "ooxml"},
                                           TProducerFile{"gnumeric_formulas.tsv", "of"}),
                         [](const auto& info) {
                           std::string name = info.param.table;
                           return name.substr(0, name.find('_')) + "_" + info.param.grammar;
                         });

}  // namespace
}  // namespace tarnwick
