// The tests' one text form of a value, and GoogleTest showing it.
#include "support/value_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::ValueText;

// The prefix keeps kinds apart whose contents look alike: 200 as a Byte prints i:200, while a
// Double prints with n: and a Date with d:.
TEST(ValuePrinterTest, EveryKindHasItsText) {
  struct Case {
    TXLSVariant value;
    const char* text;
  };
  // Doubles need enough digits to tell neighbours apart: 0.1 stays short, but 0.1 + 0.2 takes 17
  // digits. Negative zero keeps its sign. Ansi bytes pass through unconverted.
  const std::vector<Case> cases = {
      {TXLSVariant(), "Empty"},
      {TXLSVariant::Null(), "Null"},
      {TXLSVariant::Double(12.5), "n:12.5"},
      {TXLSVariant::Double(1.0 / 3), "n:0.3333333333333333"},
      {TXLSVariant::Double(0.1), "n:0.1"},
      {TXLSVariant::Double(0.1 + 0.2), "n:0.30000000000000004"},
      {TXLSVariant::Double(-0.0), "n:-0"},
      {TXLSVariant::Double(1e20), "n:1e+20"},
      {TXLSVariant::Date(45366.5), "d:45366.5"},
      {TXLSVariant::Bool(true), "b:TRUE"},
      {TXLSVariant::Bool(false), "b:FALSE"},
      {TXLSVariant::Int(VarType::Integer, -7), "i:-7"},
      {TXLSVariant::Int(VarType::Byte, 200), "i:200"},
      {TXLSVariant::Wide(u"\u00e9t\u00e9 \u65e5"), "s:\u00e9t\u00e9 \u65e5"},
      {TXLSVariant::Ansi("\xe9t\xe9"), "a:\xe9t\xe9"},
      {TXLSVariant::Error(7), "e:7"},
      {TXLSVariant::Array(1, 2), "array"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueText(c.value), c.text);
    // GoogleTest's own printer must give the same text, so a failed comparison shows it.
    EXPECT_EQ(::testing::PrintToString(c.value), c.text);
  }
}

}  // namespace
}  // namespace tarnwick
