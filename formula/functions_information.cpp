// The information functions ISNUMBER, ISTEXT, ISERROR, ISERR, ISNA and N:
// an argument that fails with one of the errors a formula gives as its
// value is that error, not a failure of the call.
#include "formula/calculator.h"
#include "formula/function_ids.h"

namespace tarnwick {

int TXLSCalculator::CallInformation(int sheetIndex, const TTokens& tokens, int index,
                                    TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  if (node.Count != 1) return kCalcWrongValue;
  const int function = node.Function;
  const int code = ArgValue(sheetIndex, tokens, index, 0, value);
  const bool error = IsValueError(code);
  if (code != kCalcOk && !error) return code;
  switch (function) {
    case kIsNumber:
      value = TXLSVariant::Bool(!error && value.IsNumeric());
      return kCalcOk;
    case kIsText:
      value = TXLSVariant::Bool(
          !error && (value.Type() == VarType::AnsiString || value.Type() == VarType::WideString));
      return kCalcOk;
    case kIsError:
      value = TXLSVariant::Bool(error);
      return kCalcOk;
    case kIsErr:
      value = TXLSVariant::Bool(error && code != kCalcNotAvailable);
      return kCalcOk;
    case kIsNa:
      value = TXLSVariant::Bool(code == kCalcNotAvailable);
      return kCalcOk;
    default:  // kN
      if (error) return code;
      if (value.Type() == VarType::Boolean)
        value = TXLSVariant::Double(value.AsBool() ? 1 : 0);
      else if (value.IsNumeric())
        value = TXLSVariant::Double(value.AsDouble());
      else
        value = TXLSVariant::Double(0);
      return kCalcOk;
  }
}

}  // namespace tarnwick
