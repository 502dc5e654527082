// Counting a workbook's cells as the stats command does: values read through
// the range interface, formulas by their evaluated results, texts by code
// points, numbers summed in reading order.
#include "app/workbook_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/biff_builder.h"
#include "support/cfb_writer.h"
#include "support/fixtures.h"

namespace tarnwick {
namespace {

using test::BiffBuilder;
using test::ByteWriter;
namespace biff = test::biff;

// Token arrays of FORMULA records (BIFF8): a relative cell reference, the
// binary operators, an integer and an 8-bit string constant.
void RefToken(ByteWriter& w, uint16_t row, uint8_t col) {
  w.U8(0x44).U16(row).U16(0xC000 | col);
}

std::vector<uint8_t> SumOfA1B1() {
  ByteWriter w;
  RefToken(w, 0, 0);
  RefToken(w, 0, 1);
  w.U8(0x03);  // +
  return w.Data();
}

std::vector<uint8_t> OneByZero() {
  ByteWriter w;
  w.U8(0x1E).U16(1).U8(0x1E).U16(0).U8(0x06);  // 1 / 0
  return w.Data();
}

std::vector<uint8_t> TextAb() {
  ByteWriter w;
  w.U8(0x17).U8(2).U8(0).Latin1(u"ab");
  return w.Data();
}

uint32_t Rk(double value) {
  uint32_t rk = 0;
  EXPECT_TRUE(BiffBuilder::EncodeRk(value, rk));
  return rk;
}

// Writes the built workbook to a file of the test's own and returns its path.
std::string WriteWorkbook(const BiffBuilder& builder, const std::string& name) {
  const std::vector<uint8_t> file = test::WorkbookFile(builder);
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path;
}

void Globals(BiffBuilder& b, const std::vector<std::u16string>& sheets,
             const std::vector<std::u16string>& strings = {}) {
  b.Bof(biff::kBiff8, biff::kGlobals);
  for (const std::u16string& name : sheets) b.BoundSheet(name);
  if (!strings.empty()) b.Sst(strings);
  b.Eof();
}

TEST(WorkbookStats, CountsEveryKindOfValueOnEverySheet) {
  BiffBuilder b;
  Globals(b, {u"One", u"Two"}, {u"x\U0001F600y"});
  b.Bof(biff::kBiff8, biff::kWorksheet)
      .Number(0, 0, 15, 1.5)
      .Rk(0, 1, 15, Rk(2))
      .Formula(0, 2, 15, SumOfA1B1())  // 3.5
      .Formula(0, 3, 15, OneByZero())  // fails: Null, not counted
      .Formula(0, 4, 15, TextAb())     // the text "ab"
      .MulRk(1, 0, {{15, Rk(10)}, {15, Rk(20)}, {15, Rk(0.25)}})
      .LabelSst(2, 0, 15, 0)  // 3 code points in 4 UTF-16 units
      .Label(2, 1, 15, u"h\u00E9llo")
      .Blank(2, 2, 15)       // Null, not counted
      .Label(2, 3, 15, u"")  // an empty text: a text of no characters
      .Eof();
  b.Bof(biff::kBiff8, biff::kWorksheet).Number(4, 7, 15, 100).Eof();

  TWorkbookStats stats;
  ASSERT_EQ(CountWorkbookStats(WriteWorkbook(b, "stats_kinds.xls"), stats), 1);
  EXPECT_EQ(stats.Line(), "cells=11 nums=7 numsum=1.3725000000e+02 strs=4 chars=10");
}

// Texts are looked at eight units at a time, a longer text's rest by its
// last eight, first for any unit from 8000 up and then for surrogates: a
// pair, a lone half or another high unit, at every place of the short
// texts, the first blocks and the overlapping rest must count as the
// unit-by-unit rule says.
TEST(WorkbookStats, CodePointsOfTextsWithSurrogatesAnywhere) {
  const auto codePoints = [](const std::u16string& text) {
    uint64_t count = 0;
    for (size_t i = 0; i < text.size(); ++i, ++count) {
      if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF)
        ++i;
    }
    return count;
  };
  std::vector<std::u16string> texts;
  for (size_t length = 0; length <= 40; ++length) {
    texts.push_back(std::u16string(length, u'a'));
    for (size_t at = 0; at < length; ++at) {
      for (const std::u16string_view piece :
           {u"\xD83D\xDE00", u"\xD83D", u"\xDE00", u"\xDBFF", u"\xDC00", u"\xD7FF", u"\xE000",
            u"\xF800", u"\x7FFF", u"\x8000"}) {
        std::u16string text(length, u'a');
        text.replace(at, std::min(piece.size(), length - at), piece);
        texts.push_back(text);
      }
    }
  }
  BiffBuilder b;
  Globals(b, {u"Texts"});
  b.Bof(biff::kBiff8, biff::kWorksheet);
  uint64_t chars = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    b.Label(static_cast<uint16_t>(i), 0, 15, texts[i]);
    chars += codePoints(texts[i]);
  }
  b.Eof();

  TWorkbookStats stats;
  ASSERT_EQ(CountWorkbookStats(WriteWorkbook(b, "stats_surrogates.xls"), stats), 1);
  EXPECT_EQ(stats.Strs, texts.size());
  EXPECT_EQ(stats.Chars, chars);
}

TEST(WorkbookStats, SumsRowByRowAndAcrossEachRow) {
  // Row by row the sum is 1e16 - 1e16 + 1 = 1; column by column the 1
  // would be lost in 1e16 + 1 and the sum would be 0.
  BiffBuilder b;
  Globals(b, {u"Order"});
  b.Bof(biff::kBiff8, biff::kWorksheet)
      .Number(1, 0, 15, 1)
      .Number(0, 1, 15, -1e16)
      .Number(0, 0, 15, 1e16)
      .Eof();

  TWorkbookStats stats;
  ASSERT_EQ(CountWorkbookStats(WriteWorkbook(b, "stats_order.xls"), stats), 1);
  EXPECT_EQ(stats.Nums, 3u);
  EXPECT_EQ(stats.NumSum, 1.0);
}

TEST(WorkbookStats, FileThatDoesNotOpenCountsNothing) {
  TWorkbookStats stats;
  stats.Cells = 5;
  EXPECT_EQ(CountWorkbookStats(::testing::TempDir() + "no_such_workbook.xls", stats), -2);
  EXPECT_EQ(stats.Line(), "cells=0 nums=0 numsum=0.0000000000e+00 strs=0 chars=0");
}

TEST(WorkbookStats, BoardFixtureCountsDatesAndFormulaResults) {
  // Rows 2 and 3 of the board: 20 numbers (dates and numeric formula
  // results among them, =LEN(I2) too); 7 texts (Hello and AB twice each,
  // the text =A2, Big and an empty text); two logical formula results that
  // are neither. The empty K2, the BOOLERR L2 and the blank J3 read as
  // Null.
  TWorkbookStats stats;
  ASSERT_EQ(CountWorkbookStats(test::FixturePath("lo_board.xls"), stats), 1);
  EXPECT_EQ(stats.Line(), "cells=29 nums=20 numsum=1.0000000000e+20 strs=7 chars=20");
}

}  // namespace
}  // namespace tarnwick
