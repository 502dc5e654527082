// The worksheet's records other than cells: rows and columns, window and
// selection, panes, zoom, page setup, header and footer, page breaks,
// hyperlinks and sheet protection; each also cut short.
#include <gtest/gtest.h>

#include <functional>

#include "model/units.h"
#include "reader/header_footer.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

// Builds worksheet streams in memory record by record, reads them and compares the resulting sheet
// with the values written. Tests hand ReadOneSheet a callback that adds records to a BiffBuilder,
// with the BIFF5 version as a second argument where the layout differs; the two-sheet case builds
// its whole stream and goes through ReadBuilt. The read must return 1 before a sheet is touched,
// so a failed read stops the test at its ASSERT. Sheets are numbered from 1, rows and columns from
// 0.
constexpr uint16_t kHeader = 20;
constexpr uint16_t kFooter = 21;
constexpr uint16_t kVerticalPageBreaks = 26;
constexpr uint16_t kHorizontalPageBreaks = 27;
constexpr uint16_t kSelection = 29;
constexpr uint16_t kLeftMargin = 38;
constexpr uint16_t kBottomMargin = 41;
constexpr uint16_t kPrintHeaders = 42;
constexpr uint16_t kPrintGridlines = 43;
constexpr uint16_t kPane = 65;
constexpr uint16_t kDefColWidth = 85;
constexpr uint16_t kColInfo = 125;
constexpr uint16_t kWsBool = 129;
constexpr uint16_t kHCenter = 131;
constexpr uint16_t kVCenter = 132;
constexpr uint16_t kStandardWidth = 153;
constexpr uint16_t kScl = 160;
constexpr uint16_t kSetup = 161;
constexpr uint16_t kHyperlink = 440;
constexpr uint16_t kRow = 520;
constexpr uint16_t kDefaultRowHeight = 549;
constexpr uint16_t kWindow2 = 574;
constexpr uint16_t kHyperlinkTooltip = 2048;

// The body is 16 bytes: row, column bounds 0 and 4, height, two zero words, options. Bit 15 of the
// height marks a default height and is no part of the number, so 0x8000 | 255 reads as 255 and not
// custom.
std::vector<uint8_t> Row(uint16_t row, uint16_t height, uint32_t options) {
  return ByteWriter().U16(row).U16(0).U16(4).U16(height).U16(0).U16(0).U32(options).Data();
}

TEST(SheetSettings, RowsAndColumns) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    // The XF index is the upper half of the options: 0x00170000 >> 16 is 0x17, or 23. Bit 0x80
    // says that the row has a format and 0x20 hides it; the custom height comes from the clear bit
    // 15 of 400.
    b.Record(kRow, Row(1, 400, 0x00170000 | 0x80 | 0x20));  // custom, hidden, XF 23
    b.Record(kRow, Row(2, 0x8000 | 255, 0));                // default height
    // First and last column are both included, so 2 to 4 gives three entries, and the 1 in the
    // options word hides them.
    b.Record(kColInfo, ByteWriter().U16(2).U16(4).U16(3000).U16(15).U16(1).U16(0).Data());
    b.Record(kColInfo, ByteWriter().U16(254).U16(400).U16(1000).U16(15).U16(0).U16(0).Data());
    b.Record(kColInfo, ByteWriter().U16(9).U16(8).U16(5000).U16(15).U16(0).U16(0).Data());
    b.Record(kDefaultRowHeight, ByteWriter().U16(0).U16(300).Data());
    b.Record(kDefColWidth, ByteWriter().U16(8).Data());
  });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  const TXLSRowInfo* row1 = sheet.RowInfo().Item(1);
  ASSERT_NE(row1, nullptr);
  EXPECT_EQ(row1->Height, 400);
  EXPECT_TRUE(row1->CustomHeight);
  EXPECT_TRUE(row1->Hidden);
  EXPECT_TRUE(row1->HasFormat);
  EXPECT_EQ(row1->XF, 23u);
  const TXLSRowInfo* row2 = sheet.RowInfo().Item(2);
  ASSERT_NE(row2, nullptr);
  EXPECT_EQ(row2->Height, 255);
  EXPECT_FALSE(row2->CustomHeight);
  EXPECT_FALSE(row2->Hidden);
  for (int col = 2; col <= 4; ++col) {
    ASSERT_NE(sheet.ColumnInfo().Item(col), nullptr);
    EXPECT_EQ(sheet.ColumnInfo().Item(col)->Width, 3000);
    EXPECT_TRUE(sheet.ColumnInfo().Item(col)->Hidden);
  }
  EXPECT_EQ(sheet.ColumnInfo().Item(5), nullptr);
  EXPECT_EQ(sheet.ColumnInfo().Item(255)->Width, 1000);  // 256..400 are beyond the sheet
  EXPECT_EQ(sheet.ColumnInfo().Item(8), nullptr);        // last column before the first
  EXPECT_EQ(sheet.RowInfo().Default().Height, 300);
  // The record gives 8 characters, not a width. The expected value takes 8 * 296 = 2368 through
  // the same unit conversions, so that their rounding is part of the expectation.
  EXPECT_EQ(sheet.ColumnInfo().Default().Width,
            CharactersToWidthUnits(WidthUnitsToCharacters(8 * 296)));
}

// Both records set the same default: kDefColWidth in characters, kStandardWidth directly in width
// units. With 8 characters first and 2340 after it, 2340 must remain. A default row height of 0
// must leave the height of a new TXLSRowInfo.
TEST(SheetSettings, TheLaterDefaultWidthWins) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    b.Record(kDefColWidth, ByteWriter().U16(8).Data());
    b.Record(kStandardWidth, ByteWriter().U16(2340).Data());
    b.Record(kDefaultRowHeight, ByteWriter().U16(0).U16(0).Data());  // 0: nothing
  });
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(read.Sheet(1).ColumnInfo().Default().Width, 2340);
  EXPECT_EQ(read.Sheet(1).RowInfo().Default().Height, TXLSRowInfo().Height);
}

// The window options carry the frozen flag (0x0008) that decides how the pane's two sizes are
// read, so kWindow2 is written before kPane. 0x020A also has the gridline bit 0x0002 set, while
// 0x0000 clears both and makes the same pane record a split one.
TEST(SheetSettings, WindowSelectionAndPanes) {
  struct Case {
    const char* name;
    uint16_t window_options;
    bool frozen;
    float columns;
    float rows;
  };
  for (const Case& c :
       {Case{"frozen", 0x020A, true, 2, 3},
        Case{"split", 0x0000, false, (1000 - 390) / 113.879f, (655 - 255) / 20.0f}}) {
    SCOPED_TRACE(c.name);
    ReadOutcome read = ReadOneSheet([&c](BiffBuilder& b) {
      b.Record(kWindow2, ByteWriter().U16(c.window_options).U16(10).U16(4).U32(0).Data());
      // Frozen panes store plain counts, 2 columns and 3 rows. Split panes store distances from
      // which the heading's share is taken first: (655 - 255) / 20 gives 20 rows and (1000 - 390)
      // / 113.879 about 5.36 columns.
      const uint16_t x = c.frozen ? 2 : 1000;
      const uint16_t y = c.frozen ? 3 : 655;
      b.Record(kPane, ByteWriter().U16(x).U16(y).U16(12).U16(5).U8(0).U8(0).Data());
      // Two references; the one at index 1 is selected.
      b.Record(kSelection, ByteWriter()
                               .U8(3)
                               .U16(0)
                               .U16(0)
                               .U16(1)
                               .U16(2)
                               .U16(0)
                               .U16(0)
                               .U8(0)
                               .U8(0)
                               .U16(4)
                               .U16(6)
                               .U8(1)
                               .U8(2)
                               .Data());
      // The zoom is a fraction: 3 / 2 becomes 150 percent.
      b.Record(kScl, ByteWriter().U16(3).U16(2).Data());
    });
    ASSERT_EQ(read.result, 1);
    IXLSWorksheet& sheet = read.Sheet(1);
    EXPECT_EQ(sheet.ShowGridlines(), (c.window_options & 2) != 0);
    EXPECT_EQ(sheet.FirstVisibleRow(), 10);
    EXPECT_EQ(sheet.FirstVisibleCol(), 4);
    ASSERT_NE(sheet.ExistingPanes(), nullptr);
    EXPECT_EQ(sheet.ExistingPanes()->Frozen, c.frozen);
    EXPECT_FLOAT_EQ(sheet.ExistingPanes()->Columns, c.columns);
    EXPECT_FLOAT_EQ(sheet.ExistingPanes()->Rows, c.rows);
    EXPECT_EQ(sheet.ExistingPanes()->TopRow, 12);
    EXPECT_EQ(sheet.ExistingPanes()->LeftCol, 5);
    EXPECT_EQ(sheet.PanesFrozen(), c.frozen);
    const TXLSRef<IXLSRange> selection = sheet.Selection();
    EXPECT_EQ(selection->FirstRow(), 4);
    EXPECT_EQ(selection->LastRow(), 6);
    EXPECT_EQ(selection->FirstCol(), 1);
    EXPECT_EQ(selection->LastCol(), 2);
    EXPECT_EQ(sheet.Zoom(), 150);
  }
}

// WINDOW2 bit 9 puts the sheet into the selected group; the active sheet
// is selected in any case.
TEST(SheetSettings, SelectedSheets) {
  for (uint16_t second : {0x0200, 0x0000}) {
    // Two sheets are needed here, so the stream is put together by hand: the globals name A and B,
    // then one substream for each follows in the same order. Sheet 1 stays active in both rounds;
    // only the options of the second sheet change.
    BiffBuilder b;
    WriteGlobals(b, biff::kBiff8, {u"A", u"B"});
    b.Bof(biff::kBiff8, biff::kWorksheet);
    b.Record(kWindow2, ByteWriter().U16(0x0200).U16(0).U16(0).U32(0).Data());
    b.Eof();
    b.Bof(biff::kBiff8, biff::kWorksheet);
    b.Record(kWindow2, ByteWriter().U16(second).U16(0).U16(0).U32(0).Data());
    b.Eof();
    ReadOutcome read = ReadBuilt(b);
    ASSERT_EQ(read.result, 1);
    EXPECT_TRUE(read.Sheet(1).Selected());
    EXPECT_EQ(read.Sheet(2).Selected(), second != 0);
    EXPECT_EQ(read.Book().ActiveSheet(), &read.Sheet(1));
  }
}

// A BIFF5 sheet has 16384 rows, so 0 to 16383 means the whole column. The reader must widen it to
// row 65535, or the selection would cover only the top quarter of the column.
TEST(SheetSettings, SelectionOfAWholeBiff5Column) {
  ReadOutcome read = ReadOneSheet(
      [](BiffBuilder& b) {
        b.Record(
            kSelection,
            ByteWriter().U8(3).U16(0).U16(2).U16(0).U16(1).U16(0).U16(16383).U8(2).U8(2).Data());
      },
      biff::kBiff5);
  ASSERT_EQ(read.result, 1);
  const TXLSRef<IXLSRange> selection = read.Sheet(1).Selection();
  EXPECT_EQ(selection->FirstRow(), 0);
  EXPECT_EQ(selection->LastRow(), 65535);
  EXPECT_EQ(selection->FirstCol(), 2);
}

// 1/20 is 5 percent and 5/1 is 500, both outside the accepted range, and 1/0 has no value at all.
// Each must leave the zoom at 100 and the read successful.
TEST(SheetSettings, ZoomOutsideItsRangeIsNotKept) {
  for (auto [numerator, denominator] : {std::pair{1, 20}, std::pair{5, 1}, std::pair{1, 0}}) {
    ReadOutcome read = ReadOneSheet([&](BiffBuilder& b) {
      b.Record(kScl, ByteWriter()
                         .U16(static_cast<uint16_t>(numerator))
                         .U16(static_cast<uint16_t>(denominator))
                         .Data());
    });
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.Sheet(1).Zoom(), 100);
  }
}

TEST(SheetSettings, PageSetup) {
  for (bool fit : {false, true}) {
    SCOPED_TRACE(fit);
    ReadOutcome read = ReadOneSheet([fit](BiffBuilder& b) {
      // The two values differ only in bit 0x0100, which switches fitting to pages on. The scale
      // and the page counts are expected in both rounds, so neither may depend on that bit.
      b.Record(kWsBool, ByteWriter().U16(fit ? 0x05C1 : 0x04C1).Data());
      // In order: paper size, scale, first page number, pages wide, pages high, options, two
      // resolutions, header and footer margin, copies. That makes 34 bytes.
      b.Record(kSetup, ByteWriter()
                           .U16(9)
                           .U16(85)
                           .U16(1)
                           .U16(2)
                           .U16(3)
                           .U16(0)  // landscape
                           .U16(600)
                           .U16(600)
                           .F64(0.25)
                           .F64(0.4)
                           .U16(1)
                           .Data());
      b.Record(kLeftMargin, ByteWriter().F64(1.5).Data());
      b.Record(kBottomMargin, ByteWriter().F64(0.6).Data());
      b.Record(kHCenter, ByteWriter().U16(1).Data());
      b.Record(kVCenter, ByteWriter().U16(0).Data());
      b.Record(kPrintHeaders, ByteWriter().U16(1).Data());
      // Only bit 0 of this word counts, so a 2 must read as off although it is not zero.
      b.Record(kPrintGridlines, ByteWriter().U16(2).Data());
    });
    ASSERT_EQ(read.result, 1);
    const TXLSPageSetup& setup = read.Sheet(1).PageSetup();
    EXPECT_EQ(setup.PaperSize, 9);
    EXPECT_EQ(setup.PrintScale, 85);
    EXPECT_EQ(setup.FitToWidth, 2);
    EXPECT_EQ(setup.FitToHeight, 3);
    EXPECT_FALSE(setup.Portrait);
    EXPECT_EQ(setup.FitToPages, fit);
    EXPECT_EQ(setup.HeaderMargin, 0.25);
    EXPECT_EQ(setup.FooterMargin, 0.4);
    EXPECT_EQ(setup.LeftMargin, 1.5);
    EXPECT_EQ(setup.BottomMargin, 0.6);
    // No right margin record was written, so the value of a new page setup must survive the
    // reading of its neighbours.
    EXPECT_EQ(setup.RightMargin, TXLSPageSetup().RightMargin);
    EXPECT_TRUE(setup.CenterHorizontally);
    EXPECT_FALSE(setup.CenterVertically);
    EXPECT_TRUE(setup.PrintHeadings);
    EXPECT_FALSE(setup.PrintGridlines);
  }
}

TEST(SheetSettings, HeaderAndFooterSections) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    const std::u16string header = u"&LLeft &P&CMiddle&RRight";
    // BIFF8 text starts with a 16-bit count of characters and a flag byte: 0 for one byte per
    // character, 1 for UTF-16 as in the footer below.
    b.Record(kHeader,
             ByteWriter().U16(static_cast<uint16_t>(header.size())).U8(0).Latin1(header).Data());
    // Text before any section mark belongs to the center. "&&" is an escaped ampersand, so the L
    // after it opens no left section, and the pair is kept unreduced.
    const std::u16string footer = u"Fuß &&L";
    b.Record(kFooter,
             ByteWriter().U16(static_cast<uint16_t>(footer.size())).U8(1).Utf16(footer).Data());
  });
  ASSERT_EQ(read.result, 1);
  const TXLSPageSetup& setup = read.Sheet(1).PageSetup();
  EXPECT_EQ(setup.Header.Left, u"Left &P");
  EXPECT_EQ(setup.Header.Center, u"Middle");
  EXPECT_EQ(setup.Header.Right, u"Right");
  EXPECT_EQ(setup.Footer.Center, u"Fuß &&L");
  EXPECT_EQ(setup.Footer.Left, u"");

  // BIFF5 has a one-byte length and no flag byte; 6 counts the whole of "&RPage", mark included.
  ReadOutcome biff5 = ReadOneSheet(
      [](BiffBuilder& b) { b.Record(kHeader, ByteWriter().U8(6).Latin1(u"&RPage").Data()); },
      biff::kBiff5);
  ASSERT_EQ(biff5.result, 1);
  EXPECT_EQ(biff5.Sheet(1).PageSetup().Header.Right, u"Page");
}

TEST(SheetSettings, HeaderFooterSplitting) {
  struct Case {
    std::u16string text;
    std::u16string left, center, right;
  };
  // Pairs of ampersands are consumed from the left: in "&&&Lx" the first two stay as center text
  // and the third opens the left section. A section named twice is appended to, so "&L1&L2" gives
  // "12". Sections may come in any order, the marks are upper case only, and a lone ampersand at
  // the end stays in the text.
  const std::vector<Case> cases = {
      {u"", u"", u"", u""},
      {u"plain", u"", u"plain", u""},
      {u"&Ra&Lb&Cc", u"b", u"c", u"a"},
      {u"&&L&Lx", u"x", u"&&L", u""},
      {u"&&&Lx", u"x", u"&&", u""},
      {u"&L1&L2", u"12", u"", u""},
      {u"&Ltrailing&", u"trailing&", u"", u""},
      {u"&l&c", u"", u"&l&c", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const TXLSHeaderFooter parts = SplitHeaderFooter(c.text);
    EXPECT_EQ(parts.Left, c.left);
    EXPECT_EQ(parts.Center, c.center);
    EXPECT_EQ(parts.Right, c.right);
  }
}

TEST(SheetSettings, PageBreaksAreBoundedByTheBody) {
  for (uint16_t version : {biff::kBiff8, biff::kBiff5}) {
    SCOPED_TRACE(version);
    ReadOutcome read = ReadOneSheet(
        [version](BiffBuilder& b) {
          ByteWriter rows;
          rows.U16(500);  // announces 500 breaks, holds 2
          for (uint16_t row : {10, 20}) {
            rows.U16(row);
            // A BIFF8 break is three words, the position and the range it spans, but a BIFF5 break
            // is the position alone. With the wrong stride, 0 and 255 would turn up as breaks.
            if (version == biff::kBiff8) rows.U16(0).U16(255);
          }
          b.Record(kHorizontalPageBreaks, rows.Data());
          ByteWriter cols;
          cols.U16(1).U16(3);
          if (version == biff::kBiff8) cols.U16(0).U16(65535);
          b.Record(kVerticalPageBreaks, cols.Data());
        },
        version);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.Sheet(1).HPageBreaks().Breaks, (std::vector<uint16_t>{10, 20}));
    EXPECT_EQ(read.Sheet(1).VPageBreaks().Breaks, std::vector<uint16_t>{3});
  }
}

TEST(SheetSettings, HyperlinksAndTooltips) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    // Four words give first row, last row, first column and last column. What follows is kept as
    // raw bytes, so the 32-bit value comes back in little-endian order as EF BE AD DE, then 7.
    b.Record(kHyperlink, ByteWriter().U16(1).U16(1).U16(2).U16(2).U32(0xDEADBEEF).U8(7).Data());
    b.Record(kHyperlink, ByteWriter().U16(5).U16(6).U16(0).U16(1).U8(1).Data());
    // A tooltip repeats its own record number, then names a range, then holds UTF-16 text closed
    // by a zero. It is joined to the link with the same range; the next one, for row and column 9,
    // matches no link and is dropped.
    b.Record(kHyperlinkTooltip,
             ByteWriter().U16(0x800).U16(1).U16(1).U16(2).U16(2).Utf16(u"Tip").U16(0).Data());
    b.Record(kHyperlinkTooltip,
             ByteWriter().U16(0x800).U16(9).U16(9).U16(9).U16(9).Utf16(u"none").U16(0).Data());
    // A link continued in CONTINUE records is not read.
    b.Record(kHyperlink, ByteWriter().U16(8).U16(8).U16(8).U16(8).U8(1).Data());
    b.Record(biff::kContinue, ByteWriter().U8(2).Data());
    b.Record(kHyperlink, ByteWriter().U16(8).U16(8).U16(8).Data());  // cut
  });
  ASSERT_EQ(read.result, 1);
  const TXLSCustomHyperlinks* links = read.Sheet(1).ExistingHyperlinks();
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->Items.size(), 2u);
  const TXLSHyperlink& first = links->Items[0];
  EXPECT_EQ(first.FirstRow, 1);
  EXPECT_EQ(first.LastCol, 2);
  EXPECT_EQ(first.Data, (std::vector<uint8_t>{0xEF, 0xBE, 0xAD, 0xDE, 7}));
  EXPECT_EQ(first.Tooltip, u"Tip");
  EXPECT_EQ(links->Items[1].FirstRow, 5);
  EXPECT_EQ(links->Items[1].Tooltip, u"");
}

// Every record above, cut short, is passed over: the sheet keeps what a new
// sheet has.
TEST(SheetSettings, CutRecordsChangeNothing) {
  // Each body ends with the last field the reader needs, leaving out trailing fields it can do
  // without: kColInfo has 10 bytes here and 12 above, kPane 8 and 10. Every shorter length thus
  // cuts into something required. The values differ from the defaults, so a partly applied record
  // shows up below; a paper size from the 0x01 bytes would be 257, not 0.
  const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records = {
      {kRow, Row(1, 400, 0x20)},
      {kColInfo, ByteWriter().U16(0).U16(0).U16(3000).U16(15).U16(1).Data()},
      {kDefColWidth, ByteWriter().U16(20).Data()},
      {kStandardWidth, ByteWriter().U16(5000).Data()},
      {kDefaultRowHeight, ByteWriter().U16(0).U16(500).Data()},
      {kWindow2, ByteWriter().U16(0x0008).U16(10).U16(4).Data()},
      {kPane, ByteWriter().U16(2).U16(3).U16(12).U16(5).Data()},
      {kScl, ByteWriter().U16(3).U16(2).Data()},
      {kSetup, std::vector<uint8_t>(32, 1)},  // the fields read end at 32
      {kLeftMargin, ByteWriter().F64(3).Data()},
      {kHCenter, ByteWriter().U16(1).Data()},
      {kPrintGridlines, ByteWriter().U16(1).Data()},
      {kHeader, ByteWriter().U16(3).U8(0).Latin1(u"&Rx").Data()},
      {kSelection, ByteWriter().U8(3).U16(0).U16(0).U16(0).U16(1).U16(5).U16(6).U8(1).U8(2).Data()},
      {kHyperlink, ByteWriter().U16(1).U16(1).U16(2).U16(2).Data()},
      {kHorizontalPageBreaks, ByteWriter().U16(1).U16(10).U16(0).U16(255).Data()},
  };
  for (const auto& [id, body] : records) {
    SCOPED_TRACE(id);
    // The sizes run from 1 to one less than the whole body, each in a sheet of its own, so no
    // earlier cut can hide a later one.
    for (size_t size = 1; size < body.size(); ++size) {
      SCOPED_TRACE(size);
      ReadOutcome read = ReadOneSheet([&, id = id](BiffBuilder& b) {
        b.Record(id, std::vector<uint8_t>(body.begin(), body.begin() + size));
      });
      ASSERT_EQ(read.result, 1);
      IXLSWorksheet& sheet = read.Sheet(1);
      EXPECT_EQ(sheet.RowInfo().Count(), 0);
      EXPECT_EQ(sheet.ColumnInfo().Count(), 0);
      // Defaults are compared with newly made objects, not literals, so a changed default does not
      // break this test.
      EXPECT_EQ(sheet.ColumnInfo().Default().Width, TXLSColumnInfo().Width);
      EXPECT_EQ(sheet.RowInfo().Default().Height, TXLSRowInfo().Height);
      EXPECT_EQ(sheet.FirstVisibleRow(), 0);
      EXPECT_EQ(sheet.ExistingPanes(), nullptr);
      EXPECT_EQ(sheet.Zoom(), 100);
      EXPECT_EQ(sheet.PageSetup().PaperSize, 0);
      EXPECT_EQ(sheet.PageSetup().LeftMargin, TXLSPageSetup().LeftMargin);
      EXPECT_FALSE(sheet.PageSetup().CenterHorizontally);
      EXPECT_FALSE(sheet.PageSetup().PrintGridlines);
      EXPECT_EQ(sheet.PageSetup().Header.Right, u"");
      EXPECT_EQ(sheet.Selection()->FirstRow(), 0);
      EXPECT_EQ(sheet.ExistingHyperlinks(), nullptr);
      EXPECT_TRUE(sheet.HPageBreaks().Breaks.empty());
    }
  }
}

TEST(SheetSettings, SheetProtection) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    // Records 18 (protect) and 19 (password hash) stand in the sheet's substream, so they must
    // protect that sheet only and leave the book unprotected. The hash is kept as stored.
    b.Record(18, ByteWriter().U16(1).Data());
    b.Record(19, ByteWriter().U16(0xCC1A).Data());
  });
  ASSERT_EQ(read.result, 1);
  EXPECT_TRUE(read.Sheet(1).Protection().Protected);
  EXPECT_TRUE(read.Sheet(1).Protection().HasPassword);
  EXPECT_EQ(read.Sheet(1).Protection().PasswordHash, 0xCC1A);
  EXPECT_FALSE(read.Book().Protection().Protected);
}

}  // namespace
}  // namespace tarnwick::test
