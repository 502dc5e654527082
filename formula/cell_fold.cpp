// The logical folds.
#include "formula/cell_fold.h"

#include "formula/calculator.h"

namespace tarnwick {

int TXLSCellFold::AddLogical(const TXLSVariant& v) {
  if (v.IsEmpty() || v.IsNull()) return kCalcOk;
  // Convert changes its argument in place, so it gets a copy; a failure returns before kept_
  // changes.
  TXLSVariant b = v;
  const int code = TXLSCalculator::Convert(b, kWantBoolean);
  if (code != kCalcOk) return code;
  // Null until the first value, which is stored unchanged; true then false leaves false for kAnd,
  // true otherwise.
  if (kept_.Type() != VarType::Boolean) {
    kept_ = b;
  } else if (function_ == kAnd) {
    kept_ = TXLSVariant::Bool(kept_.AsBool() && b.AsBool());
  } else {
    kept_ = TXLSVariant::Bool(kept_.AsBool() || b.AsBool());
  }
  return kCalcOk;
}

}  // namespace tarnwick
