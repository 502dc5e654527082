// The reader's index of cell texts: one entry per form and bytes, its hint
// kept, its text decoded as the form says, and the bounds it is trimmed to.
#include <gtest/gtest.h>

#include <string>

#include "ods/text_index.h"

namespace tarnwick {
namespace {

std::string_view Bytes(const std::u16string& units) {
  return {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)};
}

TEST(OdsTextIndexTest, OneEntryPerFormAndBytes) {
  TOdsTextIndex index;
  const uint32_t first = index.Find(TOdsTextForm::Utf8, "text");
  EXPECT_EQ(index.Find(TOdsTextForm::Utf8, "text"), first);
  EXPECT_NE(index.Find(TOdsTextForm::Utf8Cut, "text"), first);
  EXPECT_NE(index.Find(TOdsTextForm::Utf8, "texts"), first);
  EXPECT_NE(index.Find(TOdsTextForm::Utf8, ""), first);
  EXPECT_EQ(index.Find(TOdsTextForm::Utf8, ""), index.Find(TOdsTextForm::Utf8, ""));
  // Hints are kept with their entries, through the index's growth.
  index.Hint(first) = TXLSStringHint{5, 9};
  for (int k = 0; k < 5000; ++k) index.Find(TOdsTextForm::Utf8, "t" + std::to_string(k));
  EXPECT_EQ(index.Find(TOdsTextForm::Utf8, "text"), first);
  EXPECT_EQ(index.Hint(first).Index, 5);
  EXPECT_EQ(index.Hint(first).Generation, 9u);
  EXPECT_EQ(index.Hint(index.Find(TOdsTextForm::Utf8, "new")).Generation, 0u);
}

TEST(OdsTextIndexTest, TextsAreDecodedAsTheirFormSays) {
  TOdsTextIndex index;
  EXPECT_EQ(index.Text(index.Find(TOdsTextForm::Utf8, "\xce\xb1\xff")), u"\u03b1\xdcff");
  const std::string long_text(kMaxOdsCellText + 10, 'a');
  EXPECT_EQ(index.Text(index.Find(TOdsTextForm::Utf8, long_text)).size(), long_text.size());
  EXPECT_EQ(index.Text(index.Find(TOdsTextForm::Utf8Cut, long_text)).size(), kMaxOdsCellText);
  const std::u16string units = u"\xdcc3\xdca9";
  EXPECT_EQ(index.Text(index.Find(TOdsTextForm::Wide, Bytes(units))), units);
}

TEST(OdsTextIndexTest, TrimForgetsOnlyPastTheBounds) {
  TOdsTextIndex index;
  index.Hint(index.Find(TOdsTextForm::Utf8, "kept")).Index = 3;
  index.Trim();
  EXPECT_EQ(index.Hint(index.Find(TOdsTextForm::Utf8, "kept")).Index, 3);
  for (size_t k = 0; k <= TOdsTextIndex::kMaxEntries; ++k)
    index.Find(TOdsTextForm::Utf8, std::to_string(k));
  index.Trim();
  EXPECT_EQ(index.Hint(index.Find(TOdsTextForm::Utf8, "kept")).Index, 0);
  index.Hint(index.Find(TOdsTextForm::Utf8, "kept")).Index = 4;
  index.Find(TOdsTextForm::Utf8, std::string(TOdsTextIndex::kMaxBytes + 1, 'x'));
  index.Trim();
  EXPECT_EQ(index.Hint(index.Find(TOdsTextForm::Utf8, "kept")).Index, 0);
}

}  // namespace
}  // namespace tarnwick
