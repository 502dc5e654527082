// Byte-for-byte checks of the test-only BIFF stream writer, so that tests
// built on it exercise the layouts real producers write.
#include "support/biff_builder.h"

#include "support/cfb_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tarnwick::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Each record starts with its number and body length, two bytes each, low byte first. The body
// holds row, column, format and character count in eight bytes. BIFF8 adds an option byte, 0 for
// one byte per character and 1 for two, so "AB" takes 8 + 1 + 2 = 11 bytes, the single alpha also
// 11, and BIFF5 without the option byte 10.
TEST(BiffBuilder, LabelInBothVersions) {
  BiffBuilder b8;
  b8.Label(1, 2, 15, u"AB");
  EXPECT_EQ(b8.Bytes(), (Bytes{0x04, 0x02, 0x0B, 0x00, 0x01, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x02,
                               0x00, 0x00, 'A', 'B'}));

  BiffBuilder wide;
  wide.Label(0, 0, 15, u"\u03B1");
  EXPECT_EQ(wide.Bytes(), (Bytes{0x04, 0x02, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x01,
                                 0x00, 0x01, 0xB1, 0x03}));

  BiffBuilder b5(biff::kBiff5);
  b5.Label(1, 2, 15, u"AB");
  EXPECT_EQ(b5.Bytes(), (Bytes{0x04, 0x02, 0x0A, 0x00, 0x01, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x02,
                               0x00, 'A', 'B'}));
}

// The limit of 16 applies to a record's body: 8 bytes of counts and 3 of string header leave room
// for five characters. The remaining "f" follows a repeated option byte in the next record, since
// its characters could be stored in another width there.
TEST(BiffBuilder, SstSplitsInsideAStringAndRepeatsTheOptionByte) {
  BiffBuilder b;
  b.Sst({u"abcdef", u"xyz"}, 16);
  EXPECT_EQ(b.Bytes(),
            (Bytes{// SST: counts, "abcde" of the first string
                   0xFC, 0x00, 0x10, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x06,
                   0x00, 0x00, 'a', 'b', 'c', 'd', 'e',
                   // CONTINUE: option byte again, "f", then the whole second string
                   0x3C, 0x00, 0x08, 0x00, 0x00, 'f', 0x03, 0x00, 0x00, 'x', 'y', 'z'}));
}

// Of 14 bytes 11 are taken before the text, which leaves three. One two-byte character fits and
// the odd byte stays unused, so the body is 13 bytes long; the other two characters follow an
// option byte of 1.
TEST(BiffBuilder, SstSplitsWideStringsOnCharacterBoundaries) {
  BiffBuilder b;
  b.Sst({u"\u03B1\u03B2\u03B3"}, 14);
  EXPECT_EQ(b.Bytes(), (Bytes{0xFC, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                              0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0xB1, 0x03,  //
                              0x3C, 0x00, 0x05, 0x00, 0x01, 0xB2, 0x03, 0xB3, 0x03}));
}

TEST(BiffBuilder, SstNeverCutsAStringHeader) {
  BiffBuilder b;
  b.Sst({u"abc", u"de"}, 15);  // 8 + 6 leaves 1 byte: the second header moves on
  const Bytes& s = b.Bytes();
  // Two record headers of 4 bytes, the first body of 14 and the second of 5. The second body opens
  // with the string's own header, so no option byte is repeated here.
  ASSERT_EQ(s.size(), 4u + 14u + 4u + 5u);
  EXPECT_EQ(s[2], 14);
  EXPECT_EQ(Bytes(s.begin() + 18, s.end()),
            (Bytes{0x3C, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 'd', 'e'}));
}

TEST(BiffBuilder, BofSheetsAndCells) {
  BiffBuilder b;
  b.Bof(biff::kBiff8, biff::kGlobals).BoundSheet(u"S1").Eof();
  // A sheet's stream position is not known when its entry is written, so it is filled in later.
  // The four different bytes of the value show that it lands in the right place with the low byte
  // first.
  b.PatchU32(b.BoundSheetPositionAt(0), 0x11223344);
  const Bytes& s = b.Bytes();
  // The BOF record takes 4 + 16 bytes, the sheet entry 4 + 10 and the EOF record just its header
  // of 4.
  ASSERT_EQ(s.size(), 20u + 4u + 10u + 4u);
  EXPECT_EQ(Bytes(s.begin(), s.begin() + 8),
            (Bytes{0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00}));
  EXPECT_EQ(Bytes(s.begin() + 20, s.begin() + 34), (Bytes{0x85, 0x00, 0x0A, 0x00, 0x44, 0x33, 0x22,
                                                          0x11, 0x00, 0x00, 0x02, 0x00, 'S', '1'}));
  EXPECT_EQ(Bytes(s.end() - 4, s.end()), (Bytes{0x0A, 0x00, 0x00, 0x00}));

  BiffBuilder cells;
  // Both records give only the first column and end with the last, which follows from the number
  // of cells: two from column 1 end at 2, three from column 2 end at 4. A MULRK cell takes six
  // bytes, format and RK value, so its body is 4 + 2 * 6 + 2 = 18.
  cells.MulRk(3, 1, {{15, 6}, {16, 10}}).MulBlank(4, 2, {15, 16, 17});
  EXPECT_EQ(cells.Bytes(),
            (Bytes{0xBD, 0x00, 0x12, 0x00, 0x03, 0x00, 0x01, 0x00, 0x0F, 0x00, 0x06, 0x00, 0x00,
                   0x00, 0x10, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x02, 0x00, 0xBE, 0x00, 0x0C, 0x00,
                   0x04, 0x00, 0x02, 0x00, 0x0F, 0x00, 0x10, 0x00, 0x11, 0x00, 0x04, 0x00}));
}

// Offset 24 skips the record header and the 20 bytes before the token length. The shared formula
// stores its rows in two bytes but its columns in one, which gives 4 + 2 + 2 + 2 + 3 = 13 bytes.
TEST(BiffBuilder, FormulaAndSharedFormulaLayouts) {
  const Bytes tokens{0x1E, 0x02, 0x00};  // the integer 2
  BiffBuilder b;
  b.Formula(1, 0, 15, tokens, 2.0).ShrFmla({1, 1, 1, 15}, 15, tokens);
  const Bytes& s = b.Bytes();
  ASSERT_EQ(s.size(), 4u + 25u + 4u + 13u);
  EXPECT_EQ(s[2], 25);
  EXPECT_EQ(Bytes(s.begin() + 24, s.begin() + 29), (Bytes{0x03, 0x00, 0x1E, 0x02, 0x00}));
  EXPECT_EQ(Bytes(s.begin() + 29, s.end()),
            (Bytes{0xBC, 0x04, 0x0D, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x0F, 0x00, 0x0F, 0x03,
                   0x00, 0x1E, 0x02, 0x00}));
}

// Ten bytes at a limit of four become parts of 4, 4 and 2, each with a header of its own, so the
// headers lie at 0, 8 and 16. Only the first keeps the record number; the others are CONTINUE
// records.
TEST(BiffBuilder, RecordWithContinueCutsAtTheLimit) {
  const Bytes body(10, 0xAA);
  BiffBuilder b;
  b.RecordWithContinue(0x1234, body, 4);
  const Bytes& s = b.Bytes();
  ASSERT_EQ(s.size(), 3u * 4u + 10u);
  EXPECT_EQ(Bytes(s.begin(), s.begin() + 4), (Bytes{0x34, 0x12, 0x04, 0x00}));
  EXPECT_EQ(Bytes(s.begin() + 8, s.begin() + 12), (Bytes{0x3C, 0x00, 0x04, 0x00}));
  EXPECT_EQ(Bytes(s.begin() + 16, s.begin() + 20), (Bytes{0x3C, 0x00, 0x02, 0x00}));
}

// The two low bits tell the form: bit 1 marks a 30-bit integer, bit 0 a value stored times 100. So
// 1.0 is (1 << 2) | 2 = 6, and 12.5 is stored as 1250 with both bits set. 536870912 is one more
// than such an integer can hold, so the upper bits of the double are stored instead. A value that
// fits no form is reported as not exact.
TEST(BiffBuilder, EncodeRk) {
  struct Case {
    double value;
    bool exact;
    uint32_t rk;
  };
  const Case cases[] = {
      {1.0, true, 0x00000006},         {-1.0, true, 0xFFFFFFFE},
      {-0.01, true, 0xFFFFFFFF},       {12.5, true, (1250u << 2) | 3},
      {0.1, true, (10u << 2) | 3},     {1099511627776.0, true, 0x42700000},
      {1.0 / 3.0, false, 0},           {1e20, false, 0},
      {536870912.0, true, 0x41C00000},
  };
  for (const Case& c : cases) {
    uint32_t rk = 0;
    EXPECT_EQ(BiffBuilder::EncodeRk(c.value, rk), c.exact) << c.value;
    // The output is compared only when the encoding succeeded; after a refusal its content is not
    // part of the check.
    if (c.exact) {
      EXPECT_EQ(rk, c.rk) << c.value;
    }
  }
}

TEST(BiffBuilder, WorkbookFileNamesTheStreamByVersion) {
  for (uint16_t version : {biff::kBiff8, biff::kBiff5}) {
    BiffBuilder b(version);
    b.Bof(version, biff::kGlobals).Eof();
    const Bytes file = WorkbookFile(b);
    ASSERT_GE(file.size(), 512u);
    EXPECT_EQ(GetLe32(file, 0), 0xE011CFD0u);
    // The root's only child: its UTF-16 name in the directory entry.
    const std::string expected = version == biff::kBiff8 ? "Workbook" : "Book";
    // Offset 0x30 of the compound file's header holds the first directory sector. The header fills
    // the 512 bytes before sector 0, hence the 1 added. Directory entries are 128 bytes long and
    // the root comes first, so its child starts 128 bytes in.
    const size_t directory = (GetLe32(file, 0x30) + 1) * 512;
    std::string name;
    // The name is stored as UTF-16 with the low byte first; taking every second byte is enough for
    // these plain letters.
    for (size_t i = 0; i < expected.size(); ++i)
      name += static_cast<char>(file[directory + 128 + 2 * i]);
    EXPECT_EQ(name, expected);
  }
}

}  // namespace
}  // namespace tarnwick::test
