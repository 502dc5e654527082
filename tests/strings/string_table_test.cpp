// The pooled string table: shared entries and their counts, the reuse of
// released indexes, the edges of the index range, save numbering, and a long
// random sequence checked against a plain model of the same rules.
#include "model/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

std::u16string TextOf(uint32_t n) {
  std::u16string text = u"s";
  for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
  return text;
}

TEST(TXLSStringTable, SameTextSharesOneEntry) {
  TXLSStringTable table;
  const int32_t a = table.AddString(u"text");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(table.AddString(u"text"), a);
  EXPECT_EQ(table.RefCount(a), 2);
  EXPECT_EQ(table.TotalReferences(), 2u);
  EXPECT_EQ(table.UniqueStrings(), 1u);
  // Case matters.
  const int32_t upper = table.AddString(u"TEXT");
  EXPECT_NE(upper, a);
  EXPECT_EQ(table.GetString(upper), u"TEXT");
  EXPECT_EQ(table.UniqueStrings(), 2u);
}

TEST(TXLSStringTable, FreedIndexBelowTheHighestIsReused) {
  TXLSStringTable table;
  const int32_t a = table.AddString(u"a");
  const int32_t b = table.AddString(u"b");
  table.AddString(u"a");
  table.ReleaseString(a);
  EXPECT_EQ(table.GetString(a), u"a");  // one reference left
  table.ReleaseString(a);
  EXPECT_EQ(table.GetString(a), u"");
  EXPECT_EQ(table.RefCount(a), 0);
  EXPECT_EQ(table.HighestIndex(), b);
  EXPECT_EQ(table.UniqueStrings(), 1u);
  EXPECT_EQ(table.TotalReferences(), 1u);

  // Releasing a free entry changes nothing.
  table.ReleaseString(a);
  EXPECT_EQ(table.TotalReferences(), 1u);

  EXPECT_EQ(table.AddString(u"c"), a);
  EXPECT_EQ(table.GetString(a), u"c");
  // The text index forgot "a": adding it again makes a new entry.
  EXPECT_EQ(table.AddString(u"a"), 3);
}

TEST(TXLSStringTable, HighestIndexFallsByOneAndFreeIndexesStack) {
  TXLSStringTable table;
  for (const char16_t* t : {u"1", u"2", u"3", u"4", u"5"}) table.AddString(t);
  table.ReleaseString(2);
  table.ReleaseString(4);
  table.ReleaseString(5);  // the highest: falls to 4, which stays stacked
  EXPECT_EQ(table.HighestIndex(), 4);
  EXPECT_EQ(table.AddString(u"x"), 4);  // last released first
  EXPECT_EQ(table.AddString(u"y"), 2);
  EXPECT_EQ(table.AddString(u"z"), 5);  // stack empty: the highest grows
  EXPECT_EQ(table.UniqueStrings(), 5u);
}

TEST(TXLSStringTable, IndexesOutsideTheTable) {
  TXLSStringTable table;
  EXPECT_EQ(table.GetString(0), u"");
  EXPECT_EQ(table.GetString(1), u"");
  table.AddString(u"only");
  for (int32_t index : {0, -1, 2, 100, 1000000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(table.GetString(index), u"");
    EXPECT_EQ(table.GetSaveIndex(index), -1);
    EXPECT_EQ(table.RefCount(index), 0);
    table.ReleaseString(index);
  }
  EXPECT_EQ(table.TotalReferences(), 1u);
  EXPECT_EQ(table.GetString(1), u"only");
}

TEST(TXLSStringTable, EmptyTextIsAnEntryLikeAnyOther) {
  TXLSStringTable table;
  const int32_t e = table.AddString(u"");
  EXPECT_EQ(e, 1);
  EXPECT_EQ(table.AddString(u""), e);
  EXPECT_EQ(table.RefCount(e), 2);
}

// Short texts are held in the entry, long ones beside it: texts of every
// length around the change, each taking over an entry another length left,
// read back whole and are found again by text.
TEST(TXLSStringTable, TextsOfEveryLengthReadBackWhole) {
  auto textOf = [](size_t length, char16_t first) {
    std::u16string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(first + i % 26);
    return text;
  };
  const std::vector<size_t> lengths = {0, 1, 7, 8, 29, 30, 31, 32, 64, 1000};
  TXLSStringTable table;
  for (size_t round = 0; round < lengths.size(); ++round) {
    std::vector<int32_t> indexes;
    for (size_t k = 0; k < lengths.size(); ++k) {
      const size_t length = lengths[(k + round) % lengths.size()];
      indexes.push_back(table.AddString(textOf(length, static_cast<char16_t>(u'a' + round))));
    }
    for (size_t k = 0; k < lengths.size(); ++k) {
      const std::u16string text =
          textOf(lengths[(k + round) % lengths.size()], static_cast<char16_t>(u'a' + round));
      ASSERT_EQ(table.GetString(indexes[k]), text) << round << " " << k;
      ASSERT_EQ(table.AddStringAt(indexes[k], text), indexes[k]) << round << " " << k;
    }
    // Everything let go: the next round takes the freed entries with other lengths.
    for (int32_t index : indexes) {
      table.ReleaseString(index);
      table.ReleaseString(index);
      EXPECT_EQ(table.GetString(index), u"");
    }
  }
  EXPECT_EQ(table.UniqueStrings(), 0u);
}

// Every entry notes whether its text holds a surrogate unit (D800..DFFF),
// paired or not, held in the entry or beside it; an entry freed and taken
// by a text of the other kind tells the new text's answer.
TEST(TXLSStringTable, EntriesTellWhetherTheirTextsHoldSurrogates) {
  struct TCase {
    std::u16string text;
    bool inBMP;
  };
  const std::vector<TCase> cases = {
      {u"", true},
      {u"plain", true},
      {u"\u00E9t\u00E9 \u4E2D\uD7FF\uE000\uFFFF", true},
      {u"\xD83D\xDE00", false},  // a pair
      {u"a\xD800", false},       // a lone high surrogate, last
      {u"\xDFFF"
       u"a",
       false},  // a lone low surrogate, first
      {std::u16string(30, u'x'), true},
      {std::u16string(31, u'x'), true},
      {std::u16string(29, u'x') + u"\xDC00", false},
      {std::u16string(40, u'x') + u"\xDBFF", false},
  };
  TXLSStringTable table;
  for (const TCase& c : cases) {
    const int32_t index = table.AddString(c.text);
    EXPECT_EQ(table.EntryOf(index).InBMP(), c.inBMP) << table.GetString(index).size();
    table.ReleaseString(index);
  }
  // The freed entry is taken again, in turn by each text.
  const int32_t first = table.AddString(cases[3].text);
  EXPECT_FALSE(table.EntryOf(first).InBMP());
  table.ReleaseString(first);
  EXPECT_EQ(table.AddString(cases[1].text), first);
  EXPECT_TRUE(table.EntryOf(first).InBMP());
  // Outside the table: the empty entry.
  EXPECT_TRUE(table.EntryOf(99).InBMP());
  // Texts of every length up to 40 units, blocks of eight and the rest
  // after them, with one unit at each place: a surrogate at either end of
  // the range or one of its neighbours, answered as a test of one unit at a
  // time answers.
  int holding = 0;
  for (size_t length = 1; length <= 40; ++length)
    for (size_t at = 0; at < length; ++at)
      for (char16_t unit : {u'\xD7FF', u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF', u'\xE000'}) {
        std::u16string text(length, u'\xF7FF');
        text[at] = unit;
        const bool plain = std::none_of(text.begin(), text.end(),
                                        [](char16_t u) { return u >= 0xD800 && u <= 0xDFFF; });
        holding += !plain;
        const int32_t index = table.AddString(text);
        EXPECT_EQ(table.EntryOf(index).InBMP(), plain) << length << " " << at << " " << +unit;
        table.ReleaseString(index);
      }
  EXPECT_EQ(holding, 4 * 40 * 41 / 2);
}

// Texts that differ in one unit only, at every place of a word or its
// padded tail, or by trailing zero units, are different entries, each
// found again by its text: a table of texts against a plain map.
TEST(TXLSStringTable, TextsDifferingInOneUnitAreDifferentEntries) {
  std::vector<std::u16string> texts;
  for (size_t length : {1, 2, 3, 4, 5, 7, 8, 9, 31, 33}) {
    const std::u16string base(length, u'x');
    texts.push_back(base);
    texts.push_back(base + char16_t{0});
    texts.push_back(base + std::u16string(4, char16_t{0}));
    for (size_t at = 0; at < length; ++at) {
      for (char16_t unit : {u'y', char16_t{0}, char16_t{0x7800}, char16_t{0xFFFF}}) {
        std::u16string text = base;
        text[at] = unit;
        texts.push_back(text);
      }
    }
  }
  texts.push_back(u"");
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  TXLSStringTable table;
  std::map<std::u16string, int32_t> model;
  for (const std::u16string& text : texts) model[text] = table.AddString(text);
  EXPECT_EQ(table.UniqueStrings(), texts.size());
  for (const auto& [text, index] : model) {
    ASSERT_EQ(table.GetString(index), text);
    ASSERT_EQ(table.AddString(text), index);
    ASSERT_EQ(table.RefCount(index), 2);
  }
  // Freed one by one, each text leaves the others where they are.
  for (const auto& [text, index] : model) {
    table.ReleaseString(index);
    table.ReleaseString(index);
  }
  EXPECT_EQ(table.UniqueStrings(), 0u);
  EXPECT_EQ(table.TotalReferences(), 0u);
}

TEST(TXLSStringTable, RenumberCountsLiveEntriesInIndexOrder) {
  TXLSStringTable table;
  for (const char16_t* t : {u"a", u"b", u"c", u"d"}) table.AddString(t);
  table.ReleaseString(2);
  table.Renumber();
  EXPECT_EQ(table.GetSaveIndex(1), 0);
  EXPECT_EQ(table.GetSaveIndex(2), -1);
  EXPECT_EQ(table.GetSaveIndex(3), 1);
  EXPECT_EQ(table.GetSaveIndex(4), 2);
}

TEST(TXLSStringTable, ReplaceStringMovesOneReference) {
  struct Case {
    const char* name;
    int32_t oldIndex;
    int32_t newIndex;
    std::vector<int32_t> counts;  // of entries 1..3 afterwards
  };
  // Before each case: entry 1 "a" count 1, entry 2 "b" count 2, entry 3 "c"
  // count 1.
  const Case cases[] = {
      {"OneToTwo", 1, 2, {0, 3, 1}},
      {"TwoToOne", 2, 1, {2, 1, 1}},
      {"OntoItselfKeepsTheEntry", 1, 1, {1, 2, 1}},
      {"NoOldIndex", 0, 3, {1, 2, 2}},
      {"NoNewIndex", 3, 0, {1, 2, 0}},
      {"NewIndexBeyondTheTable", 1, 9, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXLSStringTable table;
    for (const char16_t* t : {u"a", u"b", u"b", u"c"}) table.AddString(t);
    table.ReplaceString(c.oldIndex, c.newIndex);
    uint32_t total = 0;
    uint32_t unique = 0;
    for (int32_t i = 1; i <= 3; ++i) {
      EXPECT_EQ(table.RefCount(i), c.counts[i - 1]) << i;
      total += c.counts[i - 1];
      unique += c.counts[i - 1] > 0;
    }
    EXPECT_EQ(table.TotalReferences(), total);
    EXPECT_EQ(table.UniqueStrings(), unique);
  }
  // A freed entry takes no reference.
  TXLSStringTable table;
  table.AddString(u"a");
  table.AddString(u"b");
  table.ReleaseString(1);
  table.ReplaceString(2, 1);
  EXPECT_EQ(table.RefCount(1), 0);
  EXPECT_EQ(table.UniqueStrings(), 0u);
  EXPECT_EQ(table.AddString(u"new"), 1);
}

// Fills several hundred pages, frees them from the top down and fills them
// again, and runs the free stack up to tens of thousands and back down.
TEST(TXLSStringTable, GrowsAndShrinksAcrossManyPages) {
  constexpr int32_t kCount = 35000;
  TXLSStringTable table;
  for (int32_t i = 1; i <= kCount; ++i) ASSERT_EQ(table.AddString(TextOf(i)), i);

  for (int32_t i = 1; i < kCount; ++i) table.ReleaseString(i);
  EXPECT_EQ(table.UniqueStrings(), 1u);
  EXPECT_EQ(table.HighestIndex(), kCount);
  for (int32_t i = kCount - 1; i >= 1; --i) {
    ASSERT_EQ(table.AddString(TextOf(kCount + i)), i);  // last freed first
  }

  for (int32_t i = kCount; i >= 1; --i) table.ReleaseString(i);
  EXPECT_EQ(table.HighestIndex(), 0);
  EXPECT_EQ(table.TotalReferences(), 0u);
  EXPECT_EQ(table.GetString(1), u"");

  for (int32_t i = 1; i <= kCount; ++i) ASSERT_EQ(table.AddString(TextOf(i)), i);
  for (int32_t i = 1; i <= kCount; i += 997) EXPECT_EQ(table.GetString(i), TextOf(i)) << i;
  // The entries on either side of page borders.
  for (int32_t i : {127, 128, 129, 255, 256, 257, kCount - 1, kCount}) {
    EXPECT_EQ(table.GetString(i), TextOf(i)) << i;
    EXPECT_EQ(&table.EntryOf(i).Text()[0], &table.GetString(i)[0]) << i;
  }
  EXPECT_EQ(table.UniqueStrings(), static_cast<uint32_t>(kCount));
}

// The table's rules restated plainly: texts to live entries, a stack of
// freed indexes below the highest, the highest falling by one when it is
// freed.
class Model {
 public:
  int32_t Add(const std::u16string& text) {
    if (auto it = byText_.find(text); it != byText_.end()) {
      ++count_[it->second];
      return it->second;
    }
    int32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = ++highest_;
    }
    byText_[text] = index;
    text_[index] = text;
    count_[index] = 1;
    return index;
  }

  void Release(int32_t index) {
    auto it = count_.find(index);
    if (it == count_.end() || it->second == 0) return;
    if (--it->second > 0) return;
    byText_.erase(text_[index]);
    text_.erase(index);
    count_.erase(it);
    if (index == highest_) {
      --highest_;
    } else {
      free_.push_back(index);
    }
  }

  void Verify(const TXLSStringTable& table) const {
    ASSERT_EQ(table.HighestIndex(), highest_);
    uint32_t total = 0;
    for (int32_t index = 0; index <= highest_ + 1; ++index) {
      auto it = text_.find(index);
      const std::u16string expected = it == text_.end() ? u"" : it->second;
      ASSERT_EQ(table.GetString(index), expected) << index;
      const auto count = count_.find(index);
      ASSERT_EQ(table.RefCount(index), count == count_.end() ? 0 : count->second) << index;
    }
    for (const auto& [index, count] : count_) total += count;
    ASSERT_EQ(table.TotalReferences(), total);
    ASSERT_EQ(table.UniqueStrings(), count_.size());
  }

  const std::map<int32_t, int32_t>& Counts() const { return count_; }

 private:
  std::map<std::u16string, int32_t> byText_;
  std::map<int32_t, std::u16string> text_;
  std::map<int32_t, int32_t> count_;
  std::vector<int32_t> free_;
  int32_t highest_ = 0;
};

// Grows well past one page table step (10000 entries), drains and regrows,
// with adds of present texts and releases of live and dead indexes mixed in.
TEST(TXLSStringTable, LongSequenceKeepsEveryInvariant) {
  std::mt19937 rng(7);
  TXLSStringTable table;
  Model model;
  struct Phase {
    int steps;
    int addPercent;  // the rest are releases
    uint32_t texts;  // distinct texts to draw from
  };
  const Phase phases[] = {
      {50000, 90, 80000}, {80000, 20, 80000}, {20000, 70, 500},
      {30000, 10, 500},   {20000, 80, 30000},
  };
  for (const Phase& phase : phases) {
    for (int step = 0; step < phase.steps; ++step) {
      if (static_cast<int>(rng() % 100) < phase.addPercent) {
        const std::u16string text = TextOf(rng() % phase.texts);
        ASSERT_EQ(table.AddString(text), model.Add(text));
      } else {
        const int32_t index = static_cast<int32_t>(rng() % (table.HighestIndex() + 2));
        table.ReleaseString(index);
        model.Release(index);
      }
    }
    model.Verify(table);
  }
  // Release every reference left: no entry stays live.
  const std::map<int32_t, int32_t> live = model.Counts();
  for (const auto& [index, count] : live) {
    for (int32_t i = 0; i < count; ++i) {
      table.ReleaseString(index);
      model.Release(index);
    }
  }
  model.Verify(table);
  EXPECT_EQ(table.TotalReferences(), 0u);
  EXPECT_EQ(table.UniqueStrings(), 0u);
}

// Room made ahead, before any text or among them, changes nothing a
// table gives: the same indexes, counts and texts as a table that grows as
// the texts come.
TEST(TXLSStringTable, ReservedTableGivesWhatAGrowingTableGives) {
  struct Case {
    uint32_t first;  // reserved before the first text
    uint32_t later;  // reserved after half the texts
    uint32_t texts;  // distinct texts to draw from
  };
  const Case cases[] = {{0, 0, 50},   {1, 0, 50},      {7, 9, 50},        {8, 0, 3000},
                        {9, 1, 3000}, {5000, 0, 3000}, {100, 5000, 3000}, {300000, 0, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.later));
    std::mt19937 rng(c.first + c.later + c.texts);
    TXLSStringTable growing, reserved;
    reserved.Reserve(c.first);
    constexpr int kSteps = 8000;
    for (int step = 0; step < kSteps; ++step) {
      if (step == kSteps / 2) reserved.Reserve(c.later);
      if (rng() % 100 < 75) {
        const std::u16string text = TextOf(rng() % c.texts);
        ASSERT_EQ(reserved.AddString(text), growing.AddString(text));
      } else {
        const auto index = static_cast<int32_t>(rng() % (growing.HighestIndex() + 2));
        growing.ReleaseString(index);
        reserved.ReleaseString(index);
      }
    }
    ASSERT_EQ(reserved.HighestIndex(), growing.HighestIndex());
    EXPECT_EQ(reserved.TotalReferences(), growing.TotalReferences());
    EXPECT_EQ(reserved.UniqueStrings(), growing.UniqueStrings());
    for (int32_t index = 0; index <= growing.HighestIndex() + 1; ++index) {
      EXPECT_EQ(reserved.RefCount(index), growing.RefCount(index)) << index;
      EXPECT_EQ(reserved.GetString(index), growing.GetString(index)) << index;
    }
  }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// A hint whose entry was freed and taken by another text is not followed.
TEST(TXLSStringTable, HintOfAFreedEntryIsRenewed) {
  TXLSStringTable table;
  TXLSStringHint alpha;
  const int32_t a = table.AddStringAt(alpha, [] { return u"alpha"; });
  EXPECT_EQ(alpha.Index, a);
  EXPECT_EQ(table.AddStringAt(alpha, [] { return u"alpha"; }), a);
  EXPECT_EQ(table.RefCount(a), 2);
  table.ReleaseString(a);
  table.ReleaseString(a);  // freed: its index goes to the next new text
  EXPECT_EQ(table.AddString(u"beta"), a);
  const int32_t again = table.AddStringAt(alpha, [] { return u"alpha"; });
  EXPECT_NE(again, a);
  EXPECT_EQ(table.GetString(again), u"alpha");
  EXPECT_EQ(table.RefCount(a), 1);
  EXPECT_EQ(table.RefCount(again), 1);
  EXPECT_EQ(alpha.Index, again);
}

// A hint never taken holds on no table, whatever was freed there before:
// its first use asks for the text, the next ones do not.
TEST(TXLSStringTable, HintNeverTakenAsksForTheText) {
  for (int freedBefore : {0, 1, 3}) {
    TXLSStringTable table;
    for (int k = 0; k < freedBefore; ++k) table.ReleaseString(table.AddString(TextOf(k)));
    TXLSStringHint hint;
    int asked = 0;
    auto textOf = [&asked] {
      ++asked;
      return u"gamma";
    };
    const int32_t index = table.AddStringAt(hint, textOf);
    EXPECT_EQ(asked, 1) << freedBefore;
    EXPECT_EQ(table.GetString(index), u"gamma") << freedBefore;
    EXPECT_EQ(table.AddStringAt(hint, textOf), index) << freedBefore;
    EXPECT_EQ(asked, 1) << freedBefore;
    EXPECT_EQ(table.RefCount(index), 2) << freedBefore;
    EXPECT_EQ(table.TotalReferences(), 2u) << freedBefore;
  }
}

// Hinted adds against plain ones on a twin table, with releases that free
// entries (pages at the top included) between them: every result and count
// is the same.
TEST(TXLSStringTable, HintedAddsGiveWhatPlainAddsGive) {
  constexpr uint32_t kTexts = 700;
  TXLSStringTable hinted;
  TXLSStringTable plain;
  std::vector<TXLSStringHint> hints(kTexts);
  std::vector<std::vector<int32_t>> held(kTexts);
  std::mt19937 random(7);
  for (int step = 0; step < 60000; ++step) {
    const uint32_t text = random() % (step < 30000 ? kTexts : 40);
    if (random() % 3 != 0 || held[text].empty()) {
      const int32_t index = hinted.AddStringAt(hints[text], [&] { return TextOf(text); });
      ASSERT_EQ(index, plain.AddString(TextOf(text))) << step;
      held[text].push_back(index);
    } else {
      const int32_t index = held[text].back();
      held[text].pop_back();
      hinted.ReleaseString(index);
      plain.ReleaseString(index);
    }
    if (step % 20000 == 19999) {
      // Everything let go: the table shrinks back over its pages.
      for (std::vector<int32_t>& indexes : held) {
        for (int32_t index : indexes) {
          hinted.ReleaseString(index);
          plain.ReleaseString(index);
        }
        indexes.clear();
      }
    }
    ASSERT_EQ(hinted.TotalReferences(), plain.TotalReferences());
    ASSERT_EQ(hinted.UniqueStrings(), plain.UniqueStrings());
    ASSERT_EQ(hinted.HighestIndex(), plain.HighestIndex());
  }
  for (int32_t index = 1; index <= plain.HighestIndex(); ++index) {
    EXPECT_EQ(hinted.RefCount(index), plain.RefCount(index));
    EXPECT_EQ(hinted.GetString(index), plain.GetString(index));
  }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// References taken through hints count at once: a twin table taking the
// same references through plain adds reads the same at every step,
// whatever is asked between the hinted adds (counts, moves, releases that
// free entries, save numbering, adds of other kinds), long runs of hinted
// adds and short ones alike.
TEST(TXLSStringTable, HintedReferencesCountAtOnceForEveryReader) {
  constexpr uint32_t kTexts = 60;
  TXLSStringTable hinted;
  TXLSStringTable plain;
  std::vector<TXLSStringHint> hints(kTexts);
  std::vector<int32_t> held;  // one index per reference taken
  std::mt19937 random(11);
  for (int step = 0; step < 40000; ++step) {
    const uint32_t text = random() % kTexts;
    const uint32_t pick = random() % 100;
    // Runs of hinted adds as long as a few batches, then a mix.
    const int hintedPercent = (step / 500) % 2 == 0 ? 97 : 60;
    if (static_cast<int>(pick) < hintedPercent || held.empty()) {
      const int32_t index = hinted.AddStringAt(hints[text], [&] { return TextOf(text); });
      ASSERT_EQ(index, plain.AddString(TextOf(text))) << step;
      held.push_back(index);
    } else {
      const int32_t index = held[random() % held.size()];
      switch (pick % 6) {
        case 0:
          ASSERT_EQ(hinted.RefCount(index), plain.RefCount(index)) << step;
          break;
        case 1: {
          const int32_t other = held[random() % held.size()];
          hinted.ReplaceString(index, other);
          plain.ReplaceString(index, other);
          held.erase(std::find(held.begin(), held.end(), index));
          if (plain.RefCount(other) > 0) held.push_back(other);
          break;
        }
        case 2:
          hinted.ReleaseString(index);
          plain.ReleaseString(index);
          held.erase(std::find(held.begin(), held.end(), index));
          break;
        case 3:
          hinted.Renumber();
          plain.Renumber();
          for (int32_t i = 1; i <= plain.HighestIndex(); ++i)
            ASSERT_EQ(hinted.GetSaveIndex(i), plain.GetSaveIndex(i)) << step;
          break;
        case 4:
          held.push_back(hinted.AddString(TextOf(text)));
          ASSERT_EQ(held.back(), plain.AddString(TextOf(text))) << step;
          break;
        default:
          held.push_back(hinted.AddStringAt(index, TextOf(text)));
          ASSERT_EQ(held.back(), plain.AddStringAt(index, TextOf(text))) << step;
          break;
      }
    }
    ASSERT_EQ(hinted.TotalReferences(), plain.TotalReferences()) << step;
    ASSERT_EQ(hinted.UniqueStrings(), plain.UniqueStrings()) << step;
    ASSERT_EQ(hinted.HighestIndex(), plain.HighestIndex()) << step;
    if (step % 97 == 0) {
      for (int32_t i = 0; i <= plain.HighestIndex() + 1; ++i)
        ASSERT_EQ(hinted.RefCount(i), plain.RefCount(i)) << step << " " << i;
    }
  }
  // Every reference let go: both tables empty out alike.
  for (int32_t index : held) {
    hinted.ReleaseString(index);
    plain.ReleaseString(index);
    ASSERT_EQ(hinted.RefCount(index), plain.RefCount(index));
  }
  EXPECT_EQ(hinted.TotalReferences(), 0u);
  EXPECT_EQ(hinted.UniqueStrings(), 0u);
  EXPECT_EQ(hinted.HighestIndex(), plain.HighestIndex());
}

}  // namespace
}  // namespace tarnwick
