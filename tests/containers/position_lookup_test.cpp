// Arrays by position (the reader's string arrays, record groups) find their
// entries without hashing; what they report must be what the hash table
// holds, however the positions were stored.
#include <gtest/gtest.h>

#include <string>

#include "base/hash_decimal_key.h"
#include "base/wide_string_array.h"

namespace tarnwick {
namespace {

TEST(PositionLookup, NearAndFarPositionsReadBackAndShareTheTable) {
  TWideStringArray strings;
  const uint32_t positions[] = {1, 2, 3, 70, 1000, 0xFFFFFFFF, 200, 4};
  for (uint32_t position : positions)
    strings.SetItem(position, u"t" + std::u16string(TDecimalKey(position).View()));
  EXPECT_EQ(strings.Count(), 8u);
  for (uint32_t position : positions) {
    EXPECT_EQ(strings.GetItem(position), u"t" + std::u16string(TDecimalKey(position).View()));
    EXPECT_TRUE(strings.Contains(TDecimalKey(position)));
  }
  for (uint32_t absent : {0u, 5u, 69u, 71u, 999u, 0xFFFFFFFEu}) {
    EXPECT_EQ(strings.GetItem(absent), u"") << absent;
  }
  strings.SetItem(2, u"again");
  EXPECT_EQ(strings.GetItem(2), u"again");
  EXPECT_EQ(strings.Count(), 8u);
}

TEST(PositionLookup, EntryAddedThroughTheTableIsFoundByPosition) {
  TWideStringArray strings;
  strings.SetItem(1, u"one");
  auto* entry = static_cast<THashWideStringEntry*>(strings.FindOrAdd(u"2"));
  entry->Value = u"two";
  EXPECT_EQ(strings.GetItem(2), u"two");
  strings.SetItem(2, u"deux");
  EXPECT_EQ(strings.GetItem(2), u"deux");
  EXPECT_EQ(strings.Count(), 2u);
  EXPECT_EQ(strings.GetItem(3), u"");
}

}  // namespace
}  // namespace tarnwick
