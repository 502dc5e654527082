/*
 * Turns a variant into a prefixed text, so that values of different kinds never compare equal by
 * their digits alone: the number 7 gives "n:7" and an integer 7 gives "i:7". PrintTo hands the
 * same text to GoogleTest.
 */
#include "value_printer.h"

#include <cstdio>
#include <cstdlib>

#include "base/utf8.h"

namespace tarnwick {

namespace test {

namespace {

// The fewest significant digits from 15 on that read back as x.
std::string Number(const std::string& prefix, double x) {
  char text[32];
  // 0.1 stops at 15 digits; 0.1 + 0.2 goes on to 17, as 0.30000000000000004. The stop at 17 also
  // ends the loop for NaN, which never equals itself.
  for (int digits = 15;; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, x);
    if (digits == 17 || std::strtod(text, nullptr) == x) return prefix + text;
  }
}

}  // namespace

std::string ValueText(const TXLSVariant& value) {
  switch (value.Type()) {
    case VarType::Empty:
      return "Empty";
    case VarType::Null:
      return "Null";
    case VarType::Double:
      return Number("n:", value.AsDouble());
    case VarType::Date:
      return Number("d:", value.AsDouble());
    case VarType::Boolean:
      return value.AsBool() ? "b:TRUE" : "b:FALSE";
    case VarType::WideString:
      return "s:" + WideToUtf8(value.AsWide());
    case VarType::AnsiString:
      return "a:" + value.AsAnsi();
    case VarType::Error:
      return "e:" + std::to_string(value.ErrorCode());
    case VarType::Array:
      return "array";
    default:
      // The integer kinds share one prefix, whatever their width.
      if (value.IsIntegerKind()) return "i:" + std::to_string(value.AsInt());
      return "type:" + std::to_string(static_cast<int>(value.Type()));
  }
}

}  // namespace test

void PrintTo(const TXLSVariant& value, std::ostream* out) {
  *out << test::ValueText(value);
}

}  // namespace tarnwick
