// The wide-keyed hash table: hash values, chains, doubling and key order.
#include "base/hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/hash_decimal_key.h"
#include "base/hash_tables.h"

namespace tarnwick {
namespace {

TEST(HashOf, KnownValues) {
  struct Case {
    std::u16string key;
    uint32_t hash;
  };
  const Case cases[] = {
      {u"", 0},
      {u"A", 67},  // 65 + (65 >> 5)
      {u"a", 100},
      {u"AB", 2280},  // 65 * 33 + 66 = 2211, + 69
      {u"SUM", 96183},
      {u"ThisIsAKeyLongEnoughToOverflow", 1475932139},  // wraps modulo 2^32 many times
      {u"\u00e9\u20ac", 16554},                         // code units above 0xFF count whole
  };
  for (const Case& c : cases) {
    EXPECT_EQ(THash::HashOf(c.key), c.hash) << std::string(c.key.begin(), c.key.end());
  }
}

TEST(THash, KeysDifferingInCaseAreDifferent) {
  THashInteger table;
  table.SetValue(u"Sum", 1);
  table.SetValue(u"SUM", 2);
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.GetValue(u"Sum"), 1);
  EXPECT_EQ(table.GetValue(u"SUM"), 2);
  EXPECT_FALSE(table.Contains(u"sum"));
}

TEST(THash, NinthKeyDoublesBeforeItIsStored) {
  THashInteger table;
  EXPECT_EQ(table.BucketCount(), 8u);
  for (char16_t c = u'A'; c < u'A' + 8; ++c) table.SetValue(std::u16string(1, c), c);
  EXPECT_EQ(table.BucketCount(), 8u);
  EXPECT_EQ(table.Count(), 8u);
  // Lookups never grow the table.
  EXPECT_NE(table.Find(u"A"), nullptr);
  EXPECT_EQ(table.BucketCount(), 8u);
  table.SetValue(u"I", 9);
  EXPECT_EQ(table.BucketCount(), 16u);
  EXPECT_EQ(table.Count(), 9u);
}

TEST(THash, DoublingCheckRunsAlsoForAPresentKey) {
  THashInteger table;
  for (char16_t c = u'A'; c < u'A' + 8; ++c) table.SetValue(std::u16string(1, c), c);
  table.SetValue(u"A", 100);  // already present: no new entry, but the table doubles
  EXPECT_EQ(table.Count(), 8u);
  EXPECT_EQ(table.BucketCount(), 16u);
  EXPECT_EQ(table.GetValue(u"A"), 100);
}

// Single-letter keys hash to their code + 2, so the buckets are easy to
// follow: A, I, Q, Y share bucket 3 of 8 (chain Y Q I A, newest first);
// after doubling I and Y (hash & 15 = 11) are pushed one after the other
// at the head of bucket 11, leaving Q A in bucket 3.
TEST(THash, KeysFollowBucketThenChainOrderAfterDoubling) {
  THashInteger table;
  for (const char16_t* key : {u"A", u"I", u"Q", u"Y", u"B", u"C", u"D", u"E"}) {
    table.SetValue(key, 0);
  }
  EXPECT_EQ(table.Keys(), (std::vector<std::string>{"Y", "Q", "I", "A", "B", "C", "D", "E"}));
  table.SetValue(u"F", 0);  // hash 72, bucket 8 of 16
  EXPECT_EQ(table.Keys(), (std::vector<std::string>{"Q", "A", "B", "C", "D", "E", "F", "I", "Y"}));
}

TEST(THash, EveryKeyIsFoundAfterManyDoublings) {
  THashInteger table;
  for (uint32_t i = 0; i < 1000; ++i) {
    table.SetValue(u"K" + std::u16string(TDecimalKey(i).View()), static_cast<int32_t>(i));
  }
  EXPECT_EQ(table.Count(), 1000u);
  EXPECT_EQ(table.BucketCount(), 1024u);
  EXPECT_EQ(table.Keys().size(), 1000u);
  for (uint32_t i = 0; i < 1000; ++i) {
    const std::u16string key = u"K" + std::u16string(TDecimalKey(i).View());
    ASSERT_TRUE(table.Contains(key)) << i;
    EXPECT_EQ(table.GetValue(key), static_cast<int32_t>(i));
  }
  EXPECT_FALSE(table.Contains(u"K1000"));
}

TEST(THash, KeysAreConvertedToHostText) {
  THashBool table;
  table.SetValue(u"\u20ac1", true);  // the euro sign is byte 0x80 in Windows-1252
  table.SetValue(u"\u4e2d", true);   // no byte for it
  std::vector<std::string> keys = table.Keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"?",
                                            "\x80"
                                            "1"}));
}

// A table with an entry class of its own, as the users of the base build
// them: entries are created through CreateEntry, handed back for downcast,
// and destroyed with the table exactly once.
struct TCountedEntry : THashEntry {
  explicit TCountedEntry(int& live) : Live(live) { ++Live; }
  ~TCountedEntry() override { --Live; }
  int& Live;
  int Payload = 0;
};

class TCountedTable : public THash {
 public:
  explicit TCountedTable(int& live) : live_(live) {}
  TCountedEntry& Get(std::u16string_view key) {
    return static_cast<TCountedEntry&>(*FindOrAdd(key));
  }

 protected:
  std::unique_ptr<THashEntry> CreateEntry() const override {
    return std::make_unique<TCountedEntry>(live_);
  }

 private:
  int& live_;
};

TEST(THash, SubclassEntriesAreOwnedByTheTable) {
  int live = 0;
  {
    TCountedTable table(live);
    for (uint32_t i = 0; i < 40; ++i) table.Get(TDecimalKey(i)).Payload = static_cast<int>(i) * 2;
    table.Get(u"7");  // present: nothing created
    EXPECT_EQ(live, 40);
    const THashEntry* found = table.Find(u"21");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Key, u"21");
    EXPECT_EQ(found->Hash, THash::HashOf(u"21"));
    EXPECT_EQ(static_cast<const TCountedEntry*>(found)->Payload, 42);
  }
  EXPECT_EQ(live, 0);
}

TEST(THashTables, AbsentKeysReadAsEmptyValues) {
  THashString strings;
  EXPECT_EQ(strings.GetValue(u"x"), "");
  strings.SetValue(u"x", "one");
  strings.SetValue(u"x", "two");
  EXPECT_EQ(strings.GetValue(u"x"), "two");
  EXPECT_EQ(strings.Count(), 1u);

  THashInteger integers;
  integers.SetValue(u"zero", 0);
  EXPECT_EQ(integers.GetValue(u"zero"), 0);
  EXPECT_EQ(integers.GetValue(u"absent"), 0);
  EXPECT_TRUE(integers.Contains(u"zero"));
  EXPECT_FALSE(integers.Contains(u"absent"));
  integers.SetValue(u"neg", -5);
  EXPECT_EQ(integers.GetValue(u"neg"), -5);

  THashBool flags;
  flags.SetValue(u"off", false);
  EXPECT_TRUE(flags.Contains(u"off"));
  EXPECT_FALSE(flags.Contains(u"on"));
}

TEST(TDecimalKey, DecimalText) {
  struct Case {
    uint32_t n;
    std::u16string_view text;
  };
  const Case cases[] = {
      {0, u"0"}, {7, u"7"}, {10, u"10"}, {65536, u"65536"}, {4294967295u, u"4294967295"}};
  for (const Case& c : cases) EXPECT_EQ(TDecimalKey(c.n).View(), c.text) << c.n;
}

}  // namespace
}  // namespace tarnwick
