// Cell values to board text, kind by kind.
#include "app/cell_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/host_conversions.h"

namespace tarnwick {
namespace {

// Converts one value of each listed kind with CellValueToText and compares the result, byte for
// byte, with the text expected under the default host settings.
TEST(CellTextTest, EachKindOfValue) {
  // The settings are shared state that shapes numbers and dates: with a decimal comma, 12.5 would
  // not read "12.5".
  SetHostSettings(DefaultHostSettings());
  struct Case {
    const char* what;
    TXLSVariant value;
    // nullopt means no text at all and differs from "": an empty value gives "", while null, error
    // and array values give nullopt.
    std::optional<std::string> text;
  };
  // A date's fraction is its time of day: 45366 shows the date alone, 45366.5 adds noon.
  const Case cases[] = {
      {"null", TXLSVariant::Null(), std::nullopt},
      {"empty", TXLSVariant(), ""},
      {"wide text", TXLSVariant::Wide(u"Hello"), "Hello"},
      {"wide text outside the code page", TXLSVariant::Wide(u"\u00e9\u4e2d"), "\xe9?"},
      {"8-bit text kept as it is", TXLSVariant::Ansi("\x03\xff"), "\x03\xff"},
      {"double", TXLSVariant::Double(12.5), "12.5"},
      {"small double", TXLSVariant::Double(0.00001), "1E-5"},
      {"date", TXLSVariant::Date(45366), "3/15/2024"},
      {"date and time", TXLSVariant::Date(45366.5), "3/15/2024 12:00:00 PM"},
      {"true", TXLSVariant::Bool(true), "True"},
      {"false", TXLSVariant::Bool(false), "False"},
      {"integer", TXLSVariant::Int(VarType::Integer, -42), "-42"},
      {"byte", TXLSVariant::Int(VarType::Byte, 255), "255"},
      {"64-bit integer", TXLSVariant::Int(VarType::Int64, 1234567890123), "1234567890123"},
      {"error", TXLSVariant::Error(7), std::nullopt},
      {"array", TXLSVariant::Array(1, 2), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CellValueToText(c.value), c.text);
  }
}

}  // namespace
}  // namespace tarnwick
