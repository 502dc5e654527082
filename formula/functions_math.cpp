// The rounding and power functions: INT, ROUND, ROUNDUP, ROUNDDOWN, TRUNC,
// CEILING, FLOOR, CEILING.MATH, FLOOR.MATH, LOG, POWER (EXP and LN are
// CallMath's).
#include <cmath>

#include "formula/calculator.h"
#include "formula/function_ids.h"
#include "formula/number_format.h"

namespace tarnwick {

namespace {

// x rounded to digits decimals toward zero (up: away from zero), after
// taking the scaled value to 15 significant digits as RoundDecimal does.
double RoundToward(double x, int digits, bool away) {
  if (digits > 300 || digits < -300) return x;
  const double scale = std::pow(10, std::abs(digits));
  double y = digits >= 0 ? x * scale : x / scale;
  y = RoundDecimal(y, 15 - static_cast<int>(std::floor(std::log10(std::fabs(y) + 1e-300))) - 1);
  y = away ? (y < 0 ? -std::ceil(-y) : std::ceil(y)) : std::trunc(y);
  return (digits >= 0 ? y / scale : y * scale) + 0.0;
}

// A quotient taken to 15 significant digits, so that 2.5 / 0.1 is 25.
double Quotient(double x, double step) {
  const double q = x / step;
  if (q == 0 || !std::isfinite(q)) return q;
  return RoundDecimal(q, 14 - static_cast<int>(std::floor(std::log10(std::fabs(q)))));
}

int Result(double x, TXLSVariant& value) {
  if (!std::isfinite(x)) return kCalcArithmeticFault;
  value = TXLSVariant::Double(x + 0.0);
  return kCalcOk;
}

}  // namespace

int TXLSCalculator::CallRounding(int sheetIndex, const TTokens& tokens, int index,
                                 TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  const int count = node.Count;
  const int function = node.Function;
  const bool math = function == kCeilingMath || function == kFloorMath;
  const bool optional = function == kTrunc || function == kLog || math;
  if (count < (optional ? 1 : 2) || count > (math ? 3 : 2)) return kCalcWrongValue;
  double x = 0;
  int code = ArgNumber(sheetIndex, tokens, index, 0, x);
  if (code != kCalcOk) return code;
  double y = function == kLog ? 10 : math ? 1 : 0;
  if (count >= 2) {
    code = ArgNumber(sheetIndex, tokens, index, 1, y);
    if (code != kCalcOk) return code;
  }
  double mode = 0;
  if (count == 3) {
    code = ArgNumber(sheetIndex, tokens, index, 2, mode);
    if (code != kCalcOk) return code;
  }
  const int digits = static_cast<int>(std::trunc(std::fmax(-400, std::fmin(400, y))));
  switch (function) {
    case kRound:
      return Result(RoundDecimal(x, digits), value);
    case kRoundUp:
      return Result(RoundToward(x, digits, true), value);
    case kRoundDown:
    case kTrunc:
      return Result(RoundToward(x, digits, false), value);
    case kCeiling:
    case kFloor: {
      if (y == 0) return function == kFloor && x != 0 ? kCalcDivisionFault : Result(0, value);
      if (x > 0 && y < 0) return kCalcArithmeticFault;
      const double q = Quotient(x, y);
      return Result((function == kCeiling ? std::ceil(q) : std::floor(q)) * y, value);
    }
    // The step's sign does not count; a negative number goes toward zero
    // (CEILING.MATH) or away from it (FLOOR.MATH) unless mode is not 0.
    case kCeilingMath:
    case kFloorMath: {
      y = std::fabs(y);
      if (y == 0) return Result(0, value);
      const bool up = (function == kCeilingMath) == (x >= 0 || mode == 0);
      const double q = Quotient(x, y);
      return Result((up ? std::ceil(q) : std::floor(q)) * y, value);
    }
    case kLog:
      if (x <= 0 || y <= 0 || y == 1) return y == 1 ? kCalcDivisionFault : kCalcArithmeticFault;
      return Result(std::log(x) / std::log(y), value);
    default: {  // kPower
      if (x == 0 && y < 0) return kCalcDivisionFault;
      if (x < 0 && y != std::trunc(y)) return kCalcArithmeticFault;
      return Result(std::pow(x, y), value);
    }
  }
}

}  // namespace tarnwick
