// The entry points of the XML workbook formats' formula grammars.
#include "formula/formula_grammars.h"

namespace tarnwick {

std::unique_ptr<TXLSCompiledFormula> CompileOoxmlFormula(TXLSCalculator&, std::string_view, int,
                                                         int) {
  return nullptr;
}

std::unique_ptr<TXLSCompiledFormula> CompileOoxmlSharedFormula(TXLSCalculator&, std::string_view,
                                                               int, int, int, int) {
  return nullptr;
}

std::unique_ptr<TXLSCompiledFormula> CompileOpenFormula(TXLSCalculator&, std::string_view, int,
                                                        int) {
  return nullptr;
}

}  // namespace tarnwick
