// The keyed list: indexes relative to the base, fixed entries, use counts,
// key changes and compaction.
#include "base/key_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

// Gives -999 for an index without an entry. No count in these tests gets near that, not even the
// negative ones, so comparing two lists through this helper also compares which indexes have
// entries.
int32_t UseCountAt(const TXLSKeyList& list, int32_t index) {
  const TXLSKeyEntry* entry = list.EntryAt(index);
  return entry ? entry->UseCount : -999;
}

TEST(TXLSKeyList, StartsEmptyWithBaseOneAndFiftySlots) {
  TXLSKeyList list;
  EXPECT_EQ(list.BaseIndex(), 1);
  EXPECT_EQ(list.FixedCount(), 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.UsedCount(), 0);
  EXPECT_EQ(list.Capacity(), 50);
  EXPECT_EQ(list.DefaultKey(), u"");
}

// The sum base - 1 is worked out in int, so with base 0 the index below the list is -1 and not
// 65535.
TEST(TXLSKeyList, KeyAtOutsideTheListGivesTheDefaultKey) {
  for (uint16_t base : {0, 1}) {
    SCOPED_TRACE(base);
    TXLSKeyList list;
    list.SetBaseIndex(base);
    list.SetDefaultKey(u"DEF");
    list.PutAt(base, u"first");
    list.PutAt(base + 1, u"second");
    EXPECT_EQ(list.KeyAt(base), u"first");
    EXPECT_EQ(list.KeyAt(base + 1), u"second");
    EXPECT_EQ(list.KeyAt(base - 1), u"DEF");
    EXPECT_EQ(list.KeyAt(base + 2), u"DEF");
    EXPECT_EQ(list.KeyAt(-100000), u"DEF");
    // The key index holds the index as callers pass it, base included: "second" sits at position 1
    // in both runs but maps to 1 with base 0 and to 2 with base 1.
    EXPECT_EQ(list.KeyIndex().GetValue(u"second"), base + 1);
    EXPECT_EQ(list.Count(), 2);
  }
}

TEST(TXLSKeyList, PutAtCountsUsesFromTheFixedCountOn) {
  struct Case {
    uint16_t base;
    int32_t fixed;
    int32_t used_after_four;
  };
  // The fixed count is measured in positions, not indexes. With base 1 and 3 fixed, indexes 1 to 3
  // are fixed and only index 4 is counted. The last case has more fixed positions than the list
  // has entries, so nothing is counted.
  const Case cases[] = {{0, 0, 4}, {1, 0, 4}, {0, 2, 2}, {1, 3, 1}, {0, 16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << c.base << " fixed " << c.fixed);
    TXLSKeyList list;
    list.SetBaseIndex(c.base);
    list.SetFixedCount(c.fixed);
    for (int32_t i = 0; i < 4; ++i) list.PutAt(c.base + i, std::u16string(1, u'a' + i));
    EXPECT_EQ(list.UsedCount(), c.used_after_four);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(UseCountAt(list, c.base + i), i < c.fixed ? 0 : 1) << i;
    }
    // Fixed entries are never counted.
    for (int32_t i = 0; i < 4; ++i) list.AddUse(c.base + i);
    EXPECT_EQ(list.UsedCount(), c.used_after_four);
    // A counted entry has one use from PutAt and one from AddUse. The used count above stays the
    // same because it counts entries in use, not their uses.
    EXPECT_EQ(UseCountAt(list, c.base), c.fixed > 0 ? 0 : 2);
  }
}

TEST(TXLSKeyList, PutAtGrowsOverGapsAndReplaces) {
  TXLSKeyList list;
  list.SetBaseIndex(0);
  list.SetDefaultKey(u"DEF");
  // With base 0 this is position 60, so 61 slots are needed and the capacity goes from 50 to the
  // next multiple of 50.
  list.PutAt(60, u"far");
  EXPECT_EQ(list.Count(), 61);
  EXPECT_EQ(list.Capacity(), 100);
  EXPECT_EQ(list.KeyAt(60), u"far");
  EXPECT_EQ(list.KeyAt(30), u"DEF");  // never stored
  // The skipped positions are real entries with no uses; an index without an entry would give -999
  // here.
  EXPECT_EQ(UseCountAt(list, 30), 0);
  EXPECT_EQ(list.UsedCount(), 1);

  list.PutAt(60, u"near");
  EXPECT_EQ(list.KeyAt(60), u"near");
  EXPECT_EQ(list.Count(), 61);
  // Replacing the key of an entry that already has a use does not add a second one.
  EXPECT_EQ(UseCountAt(list, 60), 1);
  // The earlier key keeps its mapping to the overwritten position.
  EXPECT_EQ(list.KeyIndex().GetValue(u"far"), 60);
  EXPECT_EQ(list.KeyIndex().GetValue(u"near"), 60);

  // An index below the base is dropped whole: the list does not grow and the key is not indexed.
  list.PutAt(-1, u"ignored");
  EXPECT_EQ(list.Count(), 61);
  EXPECT_FALSE(list.KeyIndex().Contains(u"ignored"));
}

TEST(TXLSKeyList, GrowsInStepsOfFifty) {
  TXLSKeyList list;
  for (int32_t i = 1; i <= 50; ++i) list.PutAt(i, u"k" + std::u16string(1, char16_t(i)));
  EXPECT_EQ(list.Capacity(), 50);
  // Index 0 lies below base 1, so there is no old entry to release and the call only appends. The
  // 51st entry is the one that forces the next step of fifty.
  list.ChangeKey(0, u"appended");
  EXPECT_EQ(list.Count(), 51);
  EXPECT_EQ(list.Capacity(), 100);
  // Index 151 is position 150 with base 1, which needs 151 slots and so just misses fitting into
  // 150.
  list.PutAt(151, u"far");
  EXPECT_EQ(list.Capacity(), 200);
}

TEST(TXLSKeyList, ChangeKeyToTheKeyAlreadyHeldKeepsTheIndex) {
  TXLSKeyList list;  // base 1
  list.PutAt(1, u"a");
  list.PutAt(2, u"b");
  EXPECT_EQ(list.ChangeKey(2, u"b"), 2);
  EXPECT_EQ(UseCountAt(list, 2), 1);
  EXPECT_EQ(list.Count(), 2);
}

// The use goes from "b" to the entry that already holds "a", whose index is returned. The entry of
// "b" stays in the list with no uses, so Count keeps its value while UsedCount falls from 2 to 1.
TEST(TXLSKeyList, ChangeKeyToAnExistingKeyMovesTheUse) {
  TXLSKeyList list;
  list.PutAt(1, u"a");
  list.PutAt(2, u"b");
  EXPECT_EQ(list.ChangeKey(2, u"a"), 1);
  EXPECT_EQ(UseCountAt(list, 1), 2);
  EXPECT_EQ(UseCountAt(list, 2), 0);
  EXPECT_EQ(list.UsedCount(), 1);
  EXPECT_EQ(list.Count(), 2);
}

TEST(TXLSKeyList, ChangeKeyToANewKeyAppends) {
  TXLSKeyList list;
  list.PutAt(1, u"a");
  list.PutAt(2, u"b");
  EXPECT_EQ(list.ChangeKey(1, u"c"), 3);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.KeyAt(3), u"c");
  EXPECT_EQ(list.KeyIndex().GetValue(u"c"), 3);
  // The old entry keeps its place and key and loses only its use, so indexes held elsewhere do not
  // shift.
  EXPECT_EQ(UseCountAt(list, 1), 0);
  EXPECT_EQ(UseCountAt(list, 3), 1);
  EXPECT_EQ(list.UsedCount(), 2);  // b and c
}

TEST(TXLSKeyList, ChangeKeyAtTheBaseIndexGoesThroughTheKeyIndex) {
  TXLSKeyList list;  // base 1: the key index holds 1 for "a", which is found
  list.PutAt(1, u"a");
  EXPECT_EQ(list.ChangeKey(1, u"a"), 1);
  EXPECT_EQ(UseCountAt(list, 1), 1);  // released and added again
  EXPECT_EQ(list.Count(), 1);
}

TEST(TXLSKeyList, WithBaseZeroTheKeyOfPositionZeroIsAddedAgain) {
  TXLSKeyList list;
  list.SetBaseIndex(0);
  list.PutAt(0, u"zero");
  list.PutAt(1, u"one");
  // Index 0 is not above the base index and the stored index 0 counts as
  // absent, so "zero" gets a second entry.
  EXPECT_EQ(list.ChangeKey(1, u"zero"), 2);
  EXPECT_EQ(list.KeyAt(2), u"zero");
  EXPECT_EQ(list.KeyIndex().GetValue(u"zero"), 2);
  EXPECT_EQ(UseCountAt(list, 1), 0);
  // From now on the newer entry is found.
  EXPECT_EQ(list.ChangeKey(0, u"zero"), 2);
  // One use came with the append and one moved here from entry 0.
  EXPECT_EQ(UseCountAt(list, 2), 2);
  EXPECT_EQ(list.Count(), 3);
}

TEST(TXLSKeyList, ChangeKeyLeavesFixedEntriesUncounted) {
  TXLSKeyList list;
  list.SetBaseIndex(0);
  list.SetFixedCount(2);
  for (int32_t i = 0; i < 4; ++i) list.PutAt(i, std::u16string(1, u'a' + i));
  EXPECT_EQ(list.ChangeKey(0, u"d"), 3);  // from a fixed entry to a counted one
  EXPECT_EQ(UseCountAt(list, 0), 0);
  EXPECT_EQ(UseCountAt(list, 3), 2);
  // The target is "b" and not "a" on purpose: "a" is stored at index 0, which counts as absent, so
  // changing to it would append a new entry instead of reaching a fixed one.
  EXPECT_EQ(list.ChangeKey(3, u"b"), 1);  // to a fixed entry: nothing added
  EXPECT_EQ(UseCountAt(list, 1), 0);
  EXPECT_EQ(UseCountAt(list, 3), 1);
  EXPECT_EQ(list.UsedCount(), 2);  // c and d
}

TEST(TXLSKeyList, UseCountingIgnoresIndexesOutsideTheCountedRange) {
  TXLSKeyList list;
  list.SetFixedCount(1);  // base 1: index 1 is fixed
  list.PutAt(1, u"fixed");
  list.PutAt(2, u"counted");
  // Indexes -1 and 0 lie below the base, 1 is fixed, and 3 and 1000 lie past the end. Each gets
  // one add and two releases, so a call that wrongly counted would leave a net change instead of
  // cancelling out.
  for (int32_t index : {-1, 0, 1, 3, 1000}) {
    list.AddUse(index);
    list.ReleaseUse(index);
    list.ReleaseUse(index);
  }
  EXPECT_EQ(UseCountAt(list, 1), 0);
  EXPECT_EQ(UseCountAt(list, 2), 1);
  EXPECT_EQ(list.UsedCount(), 1);

  list.ReleaseUse(2);
  EXPECT_EQ(list.UsedCount(), 0);
  list.AddUse(2);
  list.AddUse(2);
  // Only the step from 0 to 1 use raises the used count; the second use of the same entry does
  // not.
  EXPECT_EQ(list.UsedCount(), 1);
  EXPECT_EQ(UseCountAt(list, 2), 2);

  list.MoveUse(0, 2);  // a cell without a format of its own gets one
  EXPECT_EQ(UseCountAt(list, 2), 3);
  // The target is fixed, so only the release at index 2 takes effect.
  list.MoveUse(2, 1);
  EXPECT_EQ(UseCountAt(list, 2), 2);

  list.ResetUsage();
  // The entry is still there with a count of 0, so the reset clears the counts and does not remove
  // entries.
  EXPECT_EQ(UseCountAt(list, 2), 0);
  EXPECT_EQ(list.UsedCount(), 0);
}

// Taking a number of uses at once leaves every count and the used count as
// taking them one by one does, whatever the count was before (below 0
// included), for counted, fixed and outside indexes, with index 0 counted
// or not.
TEST(TXLSKeyList, TakeUsesMatchesTakingUseAfterUse) {
  struct Layout {
    uint16_t base;
    int32_t fixed;
  };
  // Index 0 is outside the list in the first layout, counted in the second and fixed in the third.
  const Layout layouts[] = {{1, 1}, {0, 0}, {0, 2}};
  int cases = 0;
  for (const Layout& layout : layouts)
    for (int32_t index : {-1, 0, 1, 2, 3, 9})
      for (int32_t before : {-2, -1, 0, 1, 3})
        for (int32_t zeroBefore : {-1, 0, 2})
          for (int32_t count : {0, 1, 2, 5}) {
            TXLSKeyList one, many;
            for (TXLSKeyList* list : {&one, &many}) {
              list->SetBaseIndex(layout.base);
              list->SetFixedCount(layout.fixed);
              for (int32_t i = 0; i < 4; ++i)
                list->PutAt(layout.base + i, std::u16string(1, u'a' + i));
              // Bring the entries to their counts before: PutAt gave one use.
              auto setUses = [list](int32_t at, int32_t uses) {
                // Both loops start from the single use given by PutAt: 3 uses take two adds, -2
                // takes three releases, and 1 takes neither. On fixed or outside indexes the calls
                // have no effect.
                for (int32_t i = 1; i < uses; ++i) list->AddUse(at);
                for (int32_t i = uses; i < 1; ++i) list->ReleaseUse(at);
              };
              setUses(index, before);
              // For index 0 the count is already set, and setUses is right only for an entry that
              // still has its one use from PutAt.
              if (index != 0) setUses(0, zeroBefore);
            }
            // With a count of 0 this loop does nothing, so TakeUses must then leave the list
            // unchanged too.
            for (int32_t i = 0; i < count; ++i) one.TakeUse(index);
            many.TakeUses(index, count);
            const std::string what =
                "base " + std::to_string(layout.base) + " fixed " + std::to_string(layout.fixed) +
                " index " + std::to_string(index) + " before " + std::to_string(before) + " zero " +
                std::to_string(zeroBefore) + " count " + std::to_string(count);
            EXPECT_EQ(one.UsedCount(), many.UsedCount()) << what;
            // The range reaches past both ends of the four entries, so a difference at a
            // neighbouring index or in the list's extent shows up as well.
            for (int32_t at = -1; at <= 10; ++at)
              EXPECT_EQ(UseCountAt(one, at), UseCountAt(many, at)) << what << " at " << at;
            ++cases;
          }
  // Makes sure that all 1080 combinations really ran.
  EXPECT_EQ(cases, 3 * 6 * 5 * 3 * 4);
}

// Uses left pending and taken at once leave every count and the used count
// as taking each in turn does, with releases and moves of uses in between
// (counts passing through 0 and below included), for counted, fixed and
// outside indexes, with index 0 counted or not.
TEST(TXLSKeyList, PendingUsesMatchTakingEachInTurn) {
  struct Layout {
    uint16_t base;
    int32_t fixed;
  };
  struct Step {
    enum { kTake, kRelease, kMove } kind;
    int32_t index;
    int32_t other;  // the index a use moves to
  };
  const Layout layouts[] = {{1, 1}, {0, 0}, {0, 2}};
  // In the third sequence, with base 0 and nothing fixed, the releases alone bring index 1 of
  // atOnce from 1 to -1 before the pending uses arrive, while the other list takes its uses in
  // between. Both must still end alike.
  const std::vector<std::vector<Step>> sequences = {
      {{Step::kTake, 1, 0}},
      {{Step::kTake, 2, 0}, {Step::kTake, 2, 0}, {Step::kTake, 3, 0}},
      {{Step::kTake, 1, 0}, {Step::kRelease, 1, 0}, {Step::kRelease, 1, 0}, {Step::kTake, 1, 0}},
      {{Step::kRelease, 2, 0}, {Step::kTake, 2, 0}, {Step::kTake, 2, 0}},
      {{Step::kTake, 0, 0}, {Step::kMove, 0, 3}, {Step::kTake, 9, 0}, {Step::kTake, 3, 0}},
      {{Step::kTake, 3, 0}, {Step::kMove, 3, 1}, {Step::kMove, 1, 2}, {Step::kTake, 1, 0}},
  };
  int cases = 0;
  for (const Layout& layout : layouts)
    for (size_t sequence = 0; sequence < sequences.size(); ++sequence) {
      // The first list gets every step at once. The second gets releases and moves at once, but
      // its takes only at the end through TakeAll.
      TXLSKeyList each, atOnce;
      for (TXLSKeyList* list : {&each, &atOnce}) {
        list->SetBaseIndex(layout.base);
        list->SetFixedCount(layout.fixed);
        for (int32_t i = 0; i < 4; ++i) list->PutAt(layout.base + i, std::u16string(1, u'a' + i));
      }
      TXLSPendingUses pending;
      for (const Step& step : sequences[sequence]) {
        switch (step.kind) {
          case Step::kTake:
            each.TakeUse(step.index);
            // Pending uses are taken by 16-bit index, so a step of kind kTake must not have a
            // negative index: -1 would become 65535.
            pending.Take(static_cast<uint16_t>(step.index));
            break;
          case Step::kRelease:
            each.ReleaseUse(step.index);
            atOnce.ReleaseUse(step.index);
            break;
          case Step::kMove:
            each.MoveUse(step.index, step.other);
            atOnce.MoveUse(step.index, step.other);
            break;
        }
      }
      pending.TakeAll(atOnce);
      const std::string what = "base " + std::to_string(layout.base) + " fixed " +
                               std::to_string(layout.fixed) + " sequence " +
                               std::to_string(sequence);
      EXPECT_EQ(each.UsedCount(), atOnce.UsedCount()) << what;
      for (int32_t at = -1; at <= 10; ++at)
        EXPECT_EQ(UseCountAt(each, at), UseCountAt(atOnce, at)) << what << " at " << at;
      // Nothing stays pending: taking again changes nothing.
      pending.TakeAll(atOnce);
      EXPECT_EQ(each.UsedCount(), atOnce.UsedCount()) << what;
      ++cases;
    }
  EXPECT_EQ(cases, 3 * 6);
}

// The counted range follows every change of the list's extent, base index
// and fixed count; each case is checked against the rule itself.
TEST(TXLSKeyList, CountedRangeFollowsGrowthBaseAndFixedCount) {
  TXLSKeyList list;
  list.SetFixedCount(2);
  list.PutAt(4, u"d");  // positions 0..3, the skipped ones read as the default
  auto counted = [&list](int32_t index) {
    // Subtracting in 64 bits keeps the rule itself free of overflow for any index.
    const int64_t position = int64_t{index} - list.BaseIndex();
    // The test against 0 is needed beside the fixed count: with a fixed count of -3, position -1
    // would otherwise pass as counted.
    return position >= 0 && position >= list.FixedCount() && position < list.Count();
  };
  auto check = [&](const char* stage) {
    // Walks from three indexes below the list to three past its end, so both edges of the counted
    // range are crossed at each stage.
    for (int32_t index = list.BaseIndex() - 3; index <= list.BaseIndex() + list.Count() + 3;
         ++index) {
      const TXLSKeyEntry* entry = list.EntryAt(index);
      const int32_t before = entry ? entry->UseCount : 0;
      const int32_t used = list.UsedCount();
      list.AddUse(index);
      EXPECT_EQ(entry ? entry->UseCount - before : 0, counted(index) ? 1 : 0)
          << stage << " index " << index;
      // Undoing the add restores the counts, so one stage leaves nothing behind for the next.
      list.ReleaseUse(index);
      EXPECT_EQ(entry ? entry->UseCount : 0, before) << stage << " index " << index;
      EXPECT_EQ(list.UsedCount(), used) << stage << " index " << index;
    }
  };
  check("put");
  list.ChangeKey(4, u"e");  // appended at index 5
  EXPECT_EQ(list.Count(), 5);
  check("appended");
  // Of the five positions only the last, index 5, is still counted.
  list.SetFixedCount(4);
  check("fixed 4");
  list.SetFixedCount(-3);
  check("fixed below 0");
  list.SetBaseIndex(0);
  check("base 0");
  // The entries stay where they are and only their indexes move: the five positions now answer to
  // 7 through 11.
  list.SetBaseIndex(7);
  check("base 7");
  list.Clear();
  check("cleared");
  // Index 7 is the base of a list that is now empty, so neither end of the move is counted.
  list.MoveUse(7, 7);
  EXPECT_EQ(list.UsedCount(), 0);
}

TEST(TXLSKeyList, CompactPlacesFixedAndUsedEntriesInPositionOrder) {
  TXLSKeyList list;
  list.SetBaseIndex(0);
  list.SetFixedCount(2);
  for (int32_t i = 0; i < 6; ++i) list.PutAt(i, u"k" + std::u16string(1, u'0' + i));
  list.ReleaseUse(2);
  list.ReleaseUse(4);
  list.AddUse(5);
  // Positions 3 and 5 are in use. The two fixed entries are not part of this number until Compact
  // has run.
  EXPECT_EQ(list.UsedCount(), 2);

  list.Compact();
  std::vector<std::u16string> keys;
  std::vector<int32_t> positions;
  for (const TXLSKeyEntry& entry : list.UsedItems()) {
    keys.push_back(entry.Key);
    positions.push_back(entry.Position);
  }
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"k0", u"k1", u"k3", u"k5"}));
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 1, 3, 5}));
  // Places start at 1, and 0 marks an entry that was left out, so positions 3 and 5 get places 3
  // and 4 once 2 and 4 are skipped. Indexes outside the list give 0 as well.
  const int32_t expected_places[] = {1, 2, 0, 3, 0, 4};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(list.CompactIndex(i), expected_places[i]) << i;
  EXPECT_EQ(list.CompactIndex(-1), 0);
  EXPECT_EQ(list.CompactIndex(6), 0);
  EXPECT_EQ(list.UsedCount(), 4);  // the number placed, fixed entries included
}

TEST(TXLSKeyList, CompactWithBaseOne) {
  TXLSKeyList list;
  for (int32_t i = 1; i <= 3; ++i) list.PutAt(i, std::u16string(1, u'a' + i));
  list.ReleaseUse(1);
  list.Compact();
  ASSERT_EQ(list.UsedItems().size(), 2u);
  EXPECT_EQ(list.CompactIndex(1), 0);
  EXPECT_EQ(list.CompactIndex(2), 1);
  EXPECT_EQ(list.CompactIndex(3), 2);
  // Position is counted from 0 whatever the base is: the first entry placed has index 2 and
  // therefore position 1.
  EXPECT_EQ(list.UsedItems()[0].Position, 1);
}

TEST(TXLSKeyList, ClearKeepsTheSettings) {
  TXLSKeyList list;
  list.SetBaseIndex(0);
  list.SetFixedCount(1);
  list.SetDefaultKey(u"DEF");
  // Seventy entries push the capacity to 100, so the check for 50 below shows that Clear goes back
  // to the starting size.
  for (int32_t i = 0; i < 70; ++i) list.PutAt(i, std::u16string(1, u'a' + i));
  list.Compact();
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 50);
  EXPECT_EQ(list.UsedCount(), 0);
  EXPECT_TRUE(list.UsedItems().empty());
  EXPECT_EQ(list.KeyIndex().Count(), 0u);
  EXPECT_EQ(list.BaseIndex(), 0);
  EXPECT_EQ(list.FixedCount(), 1);
  EXPECT_EQ(list.KeyAt(0), u"DEF");
  // A cleared list can be filled again from its first position without setting it up anew.
  list.PutAt(0, u"again");
  EXPECT_EQ(list.KeyAt(0), u"again");
}

}  // namespace
}  // namespace tarnwick
