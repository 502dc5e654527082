// A1 references: letters of either case, optional "$", and what is refused.
#include "xlsx/cell_reference.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The grid's columns and rows count from 0 here: "zz100" is row 99 and column 26 * 26 + 26 - 1 =
// 701.
TEST(CellReferenceTest, ReadsColumnAndRowOrRefuses) {
  struct Case {
    const char* text;
    bool read;
    int64_t row;
    int64_t col;
  };
  // The refused characters "@", "[", "`", "{", "/" and ":" are the ASCII neighbours of the letter
  // and digit ranges, so an off-by-one range check shows. A row number too long for the integer
  // still reads, held at kFarAway - 1.
  const Case cases[] = {
      {"A1", true, 0, 0},
      {"a1", true, 0, 0},
      {"Z9", true, 8, 25},
      {"AA10", true, 9, 26},
      {"zz100", true, 99, 701},
      {"$B$2", true, 1, 1},
      {"XFD1048576", true, 1048575, 16383},
      {"A0", false, 0, 0},
      {"1", false, 0, 0},
      {"A", false, 0, 0},
      {"", false, 0, 0},
      {"@1", false, 0, 0},
      {"[1", false, 0, 0},
      {"`1", false, 0, 0},
      {"{1", false, 0, 0},
      {"A1 ", false, 0, 0},
      {"A1:B2", false, 0, 0},
      {"A99999999999999999999", true, kFarAway - 1, 0},
      {"A/1", false, 0, 0},
      {"A:1", false, 0, 0},
      {"\xc3\x81"
       "1",
       false, 0, 0},
  };
  for (const Case& c : cases) {
    TCellPosition position;
    EXPECT_EQ(ParseCellReference(c.text, position), c.read) << c.text;
    // A refused text leaves nothing to compare, so its zeros in the table are only fillers.
    if (!c.read) continue;
    EXPECT_EQ(position.Row, c.row) << c.text;
    EXPECT_EQ(position.Col, c.col) << c.text;
  }
}

}  // namespace
}  // namespace tarnwick
