// Fuzz path of the formula grammars of the XML workbook formats: the input
// is formula text as an xlsx <f> element or an ods table:formula attribute
// holds it (UTF-8), compiled with both grammars against a small workbook.
// A text form the compiled formula has must compile through the text
// compiler, when it does, to the same text, and its BIFF5/7 token array,
// when it is written and reads back, must give that text again. The
// formula is evaluated on two sheets, and as a cell of a shared formula
// placed away from its master.
#include <memory>
#include <string>
#include <string_view>

#include "base/blob.h"
#include "formula/calculator.h"
#include "formula/formula_grammars.h"
#include "fuzz/fuzz_inputs.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"

namespace tarnwick::fuzz {

namespace {

// Room for texts just beyond the grammars' bound.
constexpr size_t kMaxText = kMaxFormulaTextBytes + 16;

TXLSRef<TXLSWorkbook> SmallWorkbook() {
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  IXLSWorksheet& first = *book->Worksheets().Add();
  IXLSWorksheet& second = *book->Worksheets().Add();
  IXLSWorksheet& third = *book->Worksheets().Add();
  first.SetName(u"Sheet1");
  second.SetName(u"Sheet2");
  third.SetName(u"My Sheet");
  auto put = [](IXLSWorksheet& sheet, int row, int col, const TXLSVariant& value) {
    sheet.Cells()->Item(row, col)->SetValue(value);
  };
  put(first, 1, 1, TXLSVariant::Double(1));
  put(first, 2, 1, TXLSVariant::Double(2.5));
  put(first, 3, 1, TXLSVariant::Wide(u"'text"));
  put(first, 1, 2, TXLSVariant::Wide(u"=A1+A2"));
  put(second, 1, 1, TXLSVariant::Double(-7));
  put(third, 2, 2, TXLSVariant::Wide(u"=SUM(Sheet1:Sheet2!A1:C5)"));
  return book;
}

void Check(TXLSWorkbook& book, TXLSCompiledFormula& formula) {
  TXLSCalculator& calculator = book.EnsureCalculator();
  const std::string text = calculator.GetFormulaText(formula);
  if (!text.empty()) {
    if (std::unique_ptr<TXLSCompiledFormula> again = calculator.CompileFormula(text.substr(1)))
      FuzzCheck(calculator.GetFormulaText(*again) == text,
                "the text compiler reads a grammar's text form as another formula");
    calculator.SetTokenFormat(kTokensBiff5);
    std::unique_ptr<TXLSBlob> tokens;
    if (calculator.WriteTokens(formula, tokens) == 1) {
      if (std::unique_ptr<TXLSCompiledFormula> back = calculator.CompileRecord(*tokens, 0, 0x500))
        FuzzCheck(calculator.GetFormulaText(*back) == text,
                  "a grammar's token array read back gives another text");
    }
  }
  TXLSVariant value;
  calculator.EvaluateFormula(1, formula, value);
  calculator.EvaluateFormula(3, formula, value);
}

}  // namespace

void RunOoxmlFormulaInput(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxText) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  TXLSRef<TXLSWorkbook> book = SmallWorkbook();
  TXLSCalculator& calculator = book->EnsureCalculator();
  if (std::unique_ptr<TXLSCompiledFormula> formula = CompileOoxmlFormula(calculator, text, 4, 2))
    Check(*book, *formula);
  if (std::unique_ptr<TXLSCompiledFormula> formula =
          CompileOoxmlSharedFormula(calculator, text, 4, 2, 1, 7))
    Check(*book, *formula);
  if (std::unique_ptr<TXLSCompiledFormula> formula = CompileOpenFormula(calculator, text, 4, 2))
    Check(*book, *formula);
}

}  // namespace tarnwick::fuzz
