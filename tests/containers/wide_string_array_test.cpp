// The sparse wide string array.
#include "base/wide_string_array.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Stores texts at scattered 32-bit positions and reads them back by number, and through the
// decimal text that serves as the key. Positions never set read as empty and do not add to the
// count.
TEST(TWideStringArray, UnsetIndexesReadEmpty) {
  TWideStringArray array;
  EXPECT_EQ(array.GetItem(5), u"");
  array.SetItem(5, u"five");
  EXPECT_EQ(array.GetItem(5), u"five");
  EXPECT_EQ(array.GetItem(4), u"");
  EXPECT_EQ(array.GetItem(6), u"");
  EXPECT_EQ(array.Count(), 1u);
}

TEST(TWideStringArray, KeyIsTheUnsignedDecimalIndex) {
  TWideStringArray array;
  array.SetItem(7, u"seven");
  array.SetItem(0, u"zero");
  // The largest 32-bit index would turn into "-1" if the key were formed from a signed number.
  array.SetItem(4294967295u, u"last");
  EXPECT_TRUE(array.Contains(u"7"));
  EXPECT_TRUE(array.Contains(u"0"));
  EXPECT_TRUE(array.Contains(u"4294967295"));
  EXPECT_EQ(array.GetItem(4294967295u), u"last");
  EXPECT_EQ(array.GetItem(0), u"zero");
}

TEST(TWideStringArray, SettingAgainOverwrites) {
  TWideStringArray array;
  // Each text is as long as its index, so a text read from the wrong position shows by its length.
  for (uint32_t i = 1; i <= 100; ++i) array.SetItem(i, std::u16string(i, u'x'));
  array.SetItem(50, u"fifty");
  EXPECT_EQ(array.Count(), 100u);
  EXPECT_EQ(array.GetItem(50), u"fifty");
  EXPECT_EQ(array.GetItem(99), std::u16string(99, u'x'));
}

}  // namespace
}  // namespace tarnwick
