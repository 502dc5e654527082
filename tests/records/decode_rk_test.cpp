// RK numbers: integers and doubles, each as it is and divided by 100.
#include "reader/decode_rk.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(DecodeRK, Table) {
  struct Case {
    uint32_t value;
    double expected;
  };
  const Case cases[] = {
      {0x00000002, 0.0},                 // integer 0
      {0x00000192, 100.0},               // integer 100
      {0x00000193, 1.0},                 // integer 100 / 100
      {0xFFFFFFFE, -1.0},                // integer -1
      {0xFFFFFFFF, -0.01},               // integer -1 / 100
      {0x7FFFFFFE, 536870911.0},         // largest integer
      {0x80000002, -536870912.0},        // smallest integer
      {0x00004E23, 50.0},                // integer 5000 / 100
      {0x3FF00000, 1.0},                 // double 1.0
      {0x3FF00001, 0.01},                // double 1.0 / 100
      {0xBFF00000, -1.0},                // double -1.0
      {0xC0590001, -1.0},                // double -100 / 100
      {0x40091EB8, 3.1399993896484375},  // double, low half of pi dropped
      {0x40B38800, 5000.0},              // double 5000
      {0x00000000, 0.0},                 // double 0
      {0x3FF00003, 2681733.12},          // bit 1 wins: integer 0x0FFC0000, then / 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value);
    EXPECT_DOUBLE_EQ(DecodeRK(c.value), c.expected);
  }
}

}  // namespace
}  // namespace tarnwick
