// What the values of an aggregate's or a logical function's arguments fold
// into, and what a sheet folds the cells of an area into
// (IXLSSheetCells::FoldCells).
#pragma once

#include <cmath>
#include <cstdint>

#include "base/variant.h"
#include "formula/calc_results.h"
#include "formula/function_ids.h"

namespace tarnwick {

// The numeric folds keep their running value as a double and a variant only
// while the value is one that was added as a variant, so numbers read from
// cells fold without building one.
class TXLSCellFold {
 public:
  explicit TXLSCellFold(int32_t function)
      : mode_(function == kAnd || function == kOr ? kLogical
              : function == kCount                ? kCounting
              : function == kAverage              ? kMean
              : function == kMin                  ? kLeast
              : function == kMax                  ? kGreatest
              : function == kProduct              ? kMultiplying
              : function == kCountA               ? kCountingValues
                                                  : kTotal),
        function_(function) {}

  int Add(const TXLSVariant& v) {
    if (Logical()) return AddLogical(v);
    if (mode_ == kCountingValues) {
      if (!v.IsEmpty() && !v.IsNull()) ++count_;
      return kCalcOk;
    }
    if (!v.IsNumeric() || v.Type() == VarType::Date) return kCalcOk;  // plain numbers only
    return AddPlain(v.AsDouble(), &v);
  }

  // Add of a Double variant holding x.
  int AddNumber(double x) {
    if (Logical()) return AddLogical(TXLSVariant::Double(x));
    return AddPlain(x, nullptr);
  }

  // Whether the fold is SUM's, which takes runs of numbers (AddRun).
  bool Totals() const { return mode_ == kTotal; }

  // SUM's fold of a run of numbers added up straight: the run's sum starts
  // at RunStart, and AddRun takes it with the count of numbers added. The
  // result is what adding them one at a time gives: a sum that leaves the
  // finite doubles stays outside them, and -0 (which only a lone first
  // number keeps) can only come from one.
  double RunStart() const { return has_value_ ? number_ : -0.0; }
  int AddRun(double sum, int count) {
    if (count == 0) return kCalcOk;
    if (!has_value_ && count == 1) {
      Keep(sum, nullptr);  // -0 + x is x
      return kCalcOk;
    }
    if (!std::isfinite(sum)) return kCalcArithmeticFault;
    SetNumber(sum + 0.0);  // -0 becomes 0
    return kCalcOk;
  }

  // The value of a numeric fold other than COUNT as CallFold gives it
  // (0 when nothing was folded), when that is a Double holding x.
  bool NumberResult(double& x) const {
    if (mode_ == kCounting || mode_ == kCountingValues || Logical() || kept_is_value_) return false;
    x = has_value_ ? number_ : 0;
    return true;
  }

  // Null while nothing was folded.
  TXLSVariant Value() const {
    if (Logical()) return kept_;
    if (mode_ == kCounting || mode_ == kCountingValues) {
      if (count_ == 0) return TXLSVariant::Null();
      return count_ <= INT32_MAX ? TXLSVariant::Int(VarType::Integer, count_)
                                 : TXLSVariant::Double(static_cast<double>(count_));
    }
    if (!has_value_) return TXLSVariant::Null();
    return kept_is_value_ ? kept_ : TXLSVariant::Double(number_);
  }

 private:
  // What the fold does: SUM (the default), COUNT, COUNTA, AVERAGE, MIN,
  // MAX, PRODUCT, or AND and OR.
  enum TMode {
    kTotal,
    kCounting,
    kCountingValues,
    kMean,
    kLeast,
    kGreatest,
    kMultiplying,
    kLogical
  };

  bool Logical() const { return mode_ == kLogical; }

  // x is the added value as a double; v the variant it came as, or nullptr
  // for a Double.
  int AddPlain(double x, const TXLSVariant* v) {
    switch (mode_) {
      case kTotal: {
        if (!has_value_) {
          Keep(x, v);
          return kCalcOk;
        }
        const double sum = number_ + x;
        if (!std::isfinite(sum)) return kCalcArithmeticFault;
        SetNumber(sum + 0.0);  // -0 becomes 0
        return kCalcOk;
      }
      case kCounting:
      case kCountingValues:
        ++count_;
        return kCalcOk;
      case kMultiplying: {
        if (!has_value_) {
          Keep(x, v);
          return kCalcOk;
        }
        const double product = number_ * x;
        if (!std::isfinite(product)) return kCalcArithmeticFault;
        SetNumber(product + 0.0);
        return kCalcOk;
      }
      case kMean:
        if (count_ == 0) {
          Keep(x, v);
        } else {
          const double n = static_cast<double>(count_);
          const double mean = number_ * n / (n + 1) + x / (n + 1);
          if (!std::isfinite(mean)) return kCalcArithmeticFault;
          SetNumber(mean);
        }
        ++count_;
        return kCalcOk;
      case kLeast:
        if (!has_value_ || number_ > x) Keep(x, v);
        return kCalcOk;
      default:  // kGreatest
        if (!has_value_ || number_ < x) Keep(x, v);
        return kCalcOk;
    }
  }

  // The value becomes the one added.
  void Keep(double x, const TXLSVariant* v) {
    has_value_ = true;
    number_ = x;
    kept_is_value_ = v != nullptr;
    if (v) kept_ = *v;
  }

  void SetNumber(double x) {
    has_value_ = true;
    number_ = x;
    kept_is_value_ = false;
  }

  // Out of line: AND and OR.
  int AddLogical(const TXLSVariant& v);

  TMode mode_;
  int32_t function_;
  // AND and OR: the value (Null while nothing was folded). The numeric
  // folds: the value while kept_is_value_ is set.
  TXLSVariant kept_ = TXLSVariant::Null();
  bool has_value_ = false;      // a numeric fold's value is not Null
  bool kept_is_value_ = false;  // ...and is kept_; else it is Double(number_)
  double number_ = 0;           // a numeric fold's value as a double
  int64_t count_ = 0;
};

}  // namespace tarnwick
