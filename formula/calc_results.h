// The result codes of evaluation and the types a value is converted to.
#pragma once

namespace tarnwick {

// Result codes of evaluation.
inline constexpr int kCalcOk = 1;
inline constexpr int kCalcDivisionFault = 7;    // division by zero in "/" or MOD
inline constexpr int kCalcArithmeticFault = 8;  // overflow, square root or log of a negative...
inline constexpr int kCalcWrongValue = 15;      // argument count, conversion, SIGN of a date
inline constexpr int kCalcNotAvailable = 42;    // a lookup that finds nothing (#N/A)
inline constexpr int kCalcBadReference = -1;    // outside the sheet or workbook, bad 3-D entry
inline constexpr int kCalcNotEvaluated = -100;  // a function the calculator does not evaluate
inline constexpr int kCalcCircular = -101;      // formula already being evaluated
inline constexpr int kCalcUnknownNode = -102;   // a node kind the evaluator does not know
inline constexpr int kCalcTooDeep = -103;       // evaluation nested beyond its bounds
inline constexpr int kCalcMissingNode = 154;

// Whether code is one of the errors a formula can give as its value
// (#DIV/0!, #NUM!, #VALUE!, #REF!, #N/A) rather than a formula the
// calculator cannot evaluate.
inline bool IsValueError(int code) {
  return code == kCalcDivisionFault || code == kCalcArithmeticFault || code == kCalcWrongValue ||
         code == kCalcBadReference || code == kCalcNotAvailable;
}

// Wanted result types.
inline constexpr int kWantNone = 0;
inline constexpr int kWantText = 1;
inline constexpr int kWantNumber = 2;
inline constexpr int kWantBoolean = 3;

}  // namespace tarnwick
