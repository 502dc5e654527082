// The built-in function ids (BIFF's) that the calculator evaluates or
// treats specially.
#pragma once

#include <cstdint>

#include "formula/function_table.h"

namespace tarnwick {

// Function ids the calculator evaluates or treats specially.
enum TXLSFunctionId : int32_t {
  kCount = 0,
  kIf = 1,
  kSum = kSumFunctionId,
  kAverage = 5,
  kMin = 6,
  kMax = 7,
  kSin = 15,
  kCos = 16,
  kTan = 17,
  kAtan = 18,
  kPiId = 19,
  kSqrt = 20,
  kExp = 21,
  kLn = 22,
  kLog10 = 23,
  kAbs = 24,
  kInt = 25,
  kSign = 26,
  kTrue = 34,
  kFalse = 35,
  kAnd = 36,
  kOr = 37,
  kNot = 38,
  kMod = 39,
  kNow = 74,
  kLower = 112,
  kUpper = 113,
  kIsBlank = 129,
  kToday = 221,
};

}  // namespace tarnwick
