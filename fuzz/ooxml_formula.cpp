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
#include "fuzz/small_workbook.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"

namespace tarnwick::fuzz {

namespace {

// Room for texts just beyond the grammars' bound.
constexpr size_t kMaxText = kMaxFormulaTextBytes + 16;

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
