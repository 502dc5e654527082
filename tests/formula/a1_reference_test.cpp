// A1 references read into positions and written from them.
#include "formula/a1_reference.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

TEST(A1ReferenceTest, ParseAndFormat) {
  struct Case {
    const char* text;
    bool valid;
    int row, col;
  };
  // IV is 9 * 26 + 22 = 256, zero-based column 255 and the last one accepted; IW is one past it,
  // as A65537 is one past the last row. Letters match in either case, but dollar signs and
  // trailing characters are rejected.
  for (const Case& c : std::vector<Case>{{"A1", true, 0, 0},
                                         {"b7", true, 6, 1},
                                         {"IV65536", true, 65535, 255},
                                         {"AA10", true, 9, 26},
                                         {"IW1", false, 0, 0},
                                         {"A65537", false, 0, 0},
                                         {"A0", false, 0, 0},
                                         {"A", false, 0, 0},
                                         {"1A", false, 0, 0},
                                         {"$A$1", false, 0, 0},
                                         {"A1x", false, 0, 0},
                                         {"AB", false, 0, 0},
                                         {"A99999999999", false, 0, 0}}) {
    // No position is negative, so a row still at -7 shows that a failed parse left it alone.
    int row = -7, col = -7;
    EXPECT_EQ(ParseA1Reference(c.text, row, col), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(row, c.row) << c.text;
      EXPECT_EQ(col, c.col) << c.text;
    } else {
      EXPECT_EQ(row, -7) << c.text;
    }
  }
  // Column letters have no zero digit: after Z (25) comes AA (26).
  EXPECT_EQ(A1Reference(0, 0), "A1");
  EXPECT_EQ(A1Reference(9, 25), "Z10");
  EXPECT_EQ(A1Reference(9, 26), "AA10");
  EXPECT_EQ(A1Reference(65535, 255), "IV65536");
}

}  // namespace
}  // namespace tarnwick
