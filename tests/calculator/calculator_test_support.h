// A workbook of a few sheets to evaluate formulas in, with cells set by
// A1-style name through the range interface.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/host_conversions.h"
#include "base/variant.h"
#include "formula/calculator.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "support/value_printer.h"

namespace tarnwick::test {

// "A1" -> row 0, column 0; only what the tests use (one or two letters).
inline std::pair<int, int> CellOf(const std::string& name) {
  size_t i = 0;
  int col = 0;
  while (i < name.size() && name[i] >= 'A' && name[i] <= 'Z')
    col = col * 26 + (name[i++] - 'A' + 1);
  return {std::stoi(name.substr(i)) - 1, col - 1};
}

inline TXLSVariant N(double x) {
  return TXLSVariant::Double(x);
}
inline TXLSVariant S(const std::string& text) {
  return TXLSVariant::Wide(AnsiToWide(text));
}

class CalcBook {
 public:
  explicit CalcBook(int sheets = 3) : book_(new TXLSWorkbook()) {
    for (int i = 0; i < sheets; ++i) book_->Worksheets().Add();
  }

  TXLSWorkbook& Book() { return *book_; }
  IXLSWorksheet& Sheet(int position = 1) { return *book_->Worksheets().Item(position); }
  TXLSCalculator& Calc() { return book_->EnsureCalculator(); }

  // Stores through the range interface (formula text starts with "=").
  void Set(const std::string& cell, const TXLSVariant& value, int sheet = 1) {
    const auto [row, col] = CellOf(cell);
    Sheet(sheet).Cells()->Item(row + 1, col + 1)->SetValue(value);
  }
  TXLSVariant Get(const std::string& cell, int sheet = 1) {
    const auto [row, col] = CellOf(cell);
    return Sheet(sheet).Cells()->Item(row + 1, col + 1)->Value();
  }

  // Compiles text and evaluates it on a sheet; code gets the result code.
  TXLSVariant Eval(const std::string& text, int& code, int sheet = 1) {
    auto formula = Calc().CompileFormula(text);
    EXPECT_TRUE(formula) << text;
    if (!formula) {
      code = 0;
      return TXLSVariant::Null();
    }
    TXLSVariant value;
    code = Calc().EvaluateFormula(sheet, *formula, value);
    return value;
  }

 private:
  TXLSRef<TXLSWorkbook> book_;
};

struct Cell {
  const char* name;
  TXLSVariant value;
};

struct Case {
  std::vector<Cell> cells;
  const char* formula;
  const char* expected;  // as ValueText gives it
  int code;
};

// Each case in a fresh workbook, evaluated on Sheet1 through the calculator
// and read back as a formula cell through the range interface.
inline void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    CalcBook book;
    for (const Cell& cell : c.cells) book.Set(cell.name, cell.value);
    int code = 0;
    const TXLSVariant value = book.Eval(c.formula, code);
    EXPECT_EQ(code, c.code) << c.formula;
    EXPECT_EQ(ValueText(value), c.expected) << c.formula;
    book.Set("Z99", S(std::string("=") + c.formula));
    EXPECT_EQ(ValueText(book.Get("Z99")), c.code == kCalcOk ? c.expected : "Null") << c.formula;
  }
}

}  // namespace tarnwick::test
