// The named-object list and the unique-text list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/obj_list.h"
#include "base/string_list.h"

namespace tarnwick {
namespace {

// Exercises a list that owns named entries and a list that keeps unique texts by position. Each
// traced entry raises a counter in the test when built and lowers it when destroyed, so a test can
// see when the object list lets go of an entry. The counter is held by reference and must outlive
// the list, which is why it is declared first. The text list tests look at returned indexes, gaps
// and capacity.
struct TTracedEntry : TXLSObjEntry {
  TTracedEntry(std::u16string name, int value, int& live)
      : TXLSObjEntry(std::move(name)), Value(value), Live(live) {
    ++Live;
  }
  ~TTracedEntry() override { --Live; }
  int Value;
  int& Live;
};

// The cast holds only because these tests add nothing but TTracedEntry. A null entry reads as -1,
// a value no test stores.
int ValueAt(const TXLSObjList& list, int32_t index) {
  const TXLSObjEntry* entry = list.Item(index);
  return entry ? static_cast<const TTracedEntry*>(entry)->Value : -1;
}

TEST(TXLSObjList, AddAppendsAndReturnsTheExternalIndex) {
  // With base 0 the two entries sit at 0 and 1, with base 1 at 1 and 2. The reads at base - 1 and
  // base + 2 thus cover both edges, including the negative index -1.
  for (uint16_t base : {0, 1}) {
    SCOPED_TRACE(base);
    int live = 0;
    TXLSObjList list;
    list.SetBaseIndex(base);
    EXPECT_EQ(list.Add(std::make_unique<TTracedEntry>(u"Normal", 10, live)), base);
    EXPECT_EQ(list.Add(std::make_unique<TTracedEntry>(u"Comma", 11, live)), base + 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(ValueAt(list, base), 10);
    EXPECT_EQ(ValueAt(list, base + 1), 11);
    EXPECT_EQ(list.Item(base - 1), nullptr);
    EXPECT_EQ(list.Item(base + 2), nullptr);
    EXPECT_EQ(list.Item(base)->Name, u"Normal");
  }
}

TEST(TXLSObjList, AddOfAPresentNameReplacesInPlace) {
  int live = 0;
  {
    TXLSObjList list;
    list.Add(std::make_unique<TTracedEntry>(u"A", 1, live));
    list.Add(std::make_unique<TTracedEntry>(u"B", 2, live));
    // No base index is set here, so numbering starts at 1 and the replaced "A" keeps index 1.
    EXPECT_EQ(list.Add(std::make_unique<TTracedEntry>(u"A", 3, live)), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(ValueAt(list, 1), 3);
    EXPECT_EQ(live, 2);  // the replaced entry is gone
    EXPECT_EQ(list.Add(std::make_unique<TTracedEntry>(u"a", 4, live)), 3);  // case counts
  }
  EXPECT_EQ(live, 0);
}

TEST(TXLSObjList, ClearAndGrowth) {
  int live = 0;
  TXLSObjList list;
  EXPECT_EQ(list.Capacity(), 50);
  // The names end in the characters from '0' (48) to 'b' (98), all different, so no Add replaces
  // an entry. The 51st entry is the first that 50 places cannot hold.
  for (int i = 0; i < 51; ++i) {
    list.Add(std::make_unique<TTracedEntry>(u"n" + std::u16string(1, char16_t(u'0' + i)), i, live));
  }
  EXPECT_EQ(list.Capacity(), 100);
  EXPECT_EQ(ValueAt(list, 51), 50);
  list.Clear();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 50);
  EXPECT_EQ(list.Item(1), nullptr);
  // "n5" was the sixth entry before Clear. A leftover name would make this Add a replacement
  // instead of a first entry at 1.
  EXPECT_EQ(list.Add(std::make_unique<TTracedEntry>(u"n5", 5, live)), 1);  // the name index is new
}

TEST(TXLSStringList, AddKeepsTextsUnique) {
  TXLSStringList list;
  EXPECT_EQ(list.Add(u"General"), 0);
  EXPECT_EQ(list.Add(u"0.00"), 1);
  EXPECT_EQ(list.Add(u"General"), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(1), u"0.00");
  EXPECT_EQ(list.Item(2), u"");
  EXPECT_EQ(list.Item(-1), u"");
  EXPECT_TRUE(list.Contains(u"0.00"));
  EXPECT_FALSE(list.Contains(u"general"));
  EXPECT_EQ(list.IndexOf(u"0.00"), 1);
  // An absent text gives 0, the same answer as the text stored first, so only Contains tells the
  // two apart.
  EXPECT_EQ(list.IndexOf(u"absent"), 0);
}

TEST(TXLSStringList, PutAtTakesEitherArgumentOrder) {
  TXLSStringList list;
  list.PutAt(3, u"three");
  list.PutAt(u"five", 5);
  // The count is the highest stored position plus one, 5 + 1, so the unset positions count too.
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Item(3), u"three");
  EXPECT_EQ(list.Item(5), u"five");
  EXPECT_EQ(list.Item(4), u"");
  EXPECT_EQ(list.IndexOf(u"five"), 5);
  EXPECT_FALSE(list.Contains(u""));  // the gaps are not indexed
  list.PutAt(1, u"three");           // a later store takes the mapping over
  EXPECT_EQ(list.IndexOf(u"three"), 1);
  EXPECT_EQ(list.Item(3), u"three");
  list.PutAt(-1, u"ignored");
  list.PutAt(u"ignored", -2);
  EXPECT_FALSE(list.Contains(u"ignored"));
  EXPECT_EQ(list.Count(), 6);
}

TEST(TXLSStringList, CapacityFollowsCountByFifty) {
  TXLSStringList list;
  EXPECT_EQ(list.Capacity(), 50);
  // Lengths 1 to 49 make every text different. The step up comes when the count reaches 50, not
  // when it passes it, and 200 texts likewise give 250.
  for (int i = 0; i < 49; ++i) list.Add(std::u16string(i + 1, u'x'));
  EXPECT_EQ(list.Capacity(), 50);
  list.Add(u"fiftieth");
  EXPECT_EQ(list.Capacity(), 100);
  list.PutAt(199, u"far");
  EXPECT_EQ(list.Count(), 200);
  EXPECT_EQ(list.Capacity(), 250);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 50);
  EXPECT_FALSE(list.Contains(u"far"));
}

// Users override Item and Add; the list's own operations stay in force.
class TPrefixedList : public TXLSStringList {
 public:
  std::u16string Item(int32_t index) const override { return u"#" + TXLSStringList::Item(index); }
};

TEST(TXLSStringList, ItemIsVirtual) {
  TPrefixedList list;
  list.Add(u"a");
  // The call goes through a base reference, so the prefix appears only if Item is dispatched
  // virtually.
  const TXLSStringList& base = list;
  EXPECT_EQ(base.Item(0), u"#a");
}

}  // namespace
}  // namespace tarnwick
