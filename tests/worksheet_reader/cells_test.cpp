// Cell records of a worksheet: numbers, RK values, texts, blanks, their
// formats, and records that are short, lie about their counts or address
// cells beyond the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "model/row_info.h"
#include "model/string_table.h"
#include "styles/xf_list.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

// Builds small BIFF streams record by record, reads them through the whole workbook reader, and
// checks the cells, formats, shared strings and merged areas that end up in the model. The tests
// write their records in lambdas passed to ReadOneSheet, which adds the globals, BOF and EOF
// around them, and they require a result of 1 before looking at the sheet. Records and the cell
// heap count rows and columns from 0, while RowValues and ValueAt count from 1, so a record at (0,
// 0) is read back as cell 1, 1. Formats and shared strings that cells refer to go into a separate
// lambda, written ahead of the worksheet.
constexpr uint16_t kBoolErr = 517;
constexpr uint16_t kRString = 214;

// The same six RK words are written as single RK records in row 0 and as one MULRK record in row
// 1, so both record kinds are held to one table of expected values.
TEST(CellRecords, RkValuesDecodeInRkAndMulRkRecords) {
  struct Case {
    uint32_t rk;
    const char* value;
  };
  // The two lowest bits of an RK word choose the decoding: bit 1 marks a signed 30-bit integer
  // instead of the top bits of a double, and bit 0 divides by 100. 0x192 is 402, which has bit 1
  // set, and 402 >> 2 is 100; 0x193 adds the division and gives 1. 0x3FF00001 is the double 1.0
  // divided down to 0.01. 0xFFFFFFFE comes out as -1 only if the shift keeps the sign.
  const std::vector<Case> cases = {
      {0xFFFFFFFE, "n:-1"},   {0xFFFFFFFF, "n:-0.01"}, {0x3FF00000, "n:1"},
      {0x3FF00001, "n:0.01"}, {0x192, "n:100"},        {0x193, "n:1"},
  };
  std::vector<RkCell> entries;
  for (const Case& c : cases) entries.push_back({15, c.rk});
  ReadOutcome read = ReadOneSheet([&](BiffBuilder& b) {
    for (size_t i = 0; i < cases.size(); ++i) b.Rk(0, static_cast<uint16_t>(i), 15, cases[i].rk);
    b.MulRk(1, 0, entries);
  });
  ASSERT_EQ(read.result, 1);
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.value);
  EXPECT_EQ(RowValues(read.Sheet(1), 1, 1, 6), expected);
  EXPECT_EQ(RowValues(read.Sheet(1), 2, 1, 6), expected);
}

// Text that looks like a formula or starts with a quote must stay plain text, whether it arrives
// inline or through the shared strings. A text that can't be resolved becomes an empty string and
// does not fail the read.
TEST(CellRecords, TextsAreStoredExactlyAsRead) {
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8,
      [](BiffBuilder& g) {
        g.Sst({u"=A2", u"shared"});
      },
      [](BiffBuilder& b) {
        b.Label(0, 0, 15, u"=A2");
        b.Label(0, 1, 15, u"'quoted");
        b.Label(0, 2, 15, u"Ωmega");  // UTF-16 characters
        b.LabelSst(0, 3, 15, 0);
        b.LabelSst(0, 4, 15, 7);  // beyond the shared strings
        b.Label(0, 5, 15, u"");
        // Option flags 2: neither 8-bit nor UTF-16.
        b.Record(biff::kLabel,
                 ByteWriter().U16(0).U16(6).U16(15).U16(3).U8(2).Latin1(u"abc").Data());
        // An RSTRING is a label followed by formatting runs, here a count of 1 and the run (0, 1).
        // The text ends after the 4 announced characters, so the run's bytes must not show up in
        // it.
        b.Record(kRString, ByteWriter()
                               .U16(0)
                               .U16(7)
                               .U16(15)
                               .U16(4)
                               .U8(0)
                               .Latin1(u"rich")
                               .U16(1)
                               .U16(0)
                               .U16(1)
                               .Data());
      });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  // Three different inputs end as the empty text in columns 5 to 7: index 7 into a table of two
  // strings, the empty label, and the label whose option flags are 2.
  EXPECT_EQ(RowValues(sheet, 1, 1, 8),
            (std::vector<std::string>{"s:=A2", "s:'quoted", "s:Ωmega", "s:=A2",
                                      "s:", "s:", "s:", "s:rich"}));
  // An empty or unresolved text still makes a string cell, not a blank one or a gap.
  for (int col = 0; col < 8; ++col) EXPECT_EQ(sheet.CellHeap().GetCell(0, col)->Kind, ckString);
}

TEST(CellRecords, Biff5TextsAreEightBit) {
  ReadOutcome read = ReadOneSheet(
      [](BiffBuilder& b) {
        // A BIFF5 label has no option flags byte: its characters follow the length directly, one
        // byte each, and ü and ß must come back as the same characters.
        b.Label(0, 0, 15, u"Grüße");
        // The run count and both fields of the run are single bytes here, against 16 bits each in
        // the BIFF8 record of the test before.
        b.Record(kRString,
                 ByteWriter().U16(0).U16(1).U16(15).U16(3).Latin1(u"abc").U8(1).U8(0).U8(0).Data());
      },
      biff::kBiff5);
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(RowValues(read.Sheet(1), 1, 1, 2), (std::vector<std::string>{"s:Grüße", "s:abc"}));
}

// The same text comes in once by index and once inline, and both cells must end on one entry of
// the workbook's string table.
TEST(CellRecords, LabelSstAndLabelShareOneStringEntry) {
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8, [](BiffBuilder& g) { g.Sst({u"same"}); },
      [](BiffBuilder& b) {
        b.LabelSst(0, 0, 15, 0);
        b.Label(1, 0, 15, u"same");
      });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  const TXLSCellRef* first = sheet.CellHeap().GetCell(0, 0);
  const TXLSCellRef* second = sheet.CellHeap().GetCell(1, 0);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->StringIndex, second->StringIndex);
  // Two cells on one entry make a count of 2. The total is also 2, so loading the shared strings
  // leaves no reference of its own behind.
  EXPECT_EQ(read.Book().Strings().RefCount(static_cast<int32_t>(first->StringIndex)), 2);
  EXPECT_EQ(read.Book().Strings().TotalReferences(), 2u);
}

TEST(CellRecords, BoolErrLeavesNoCellAndBlanksCarryTheirFormats) {
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8,
      [](BiffBuilder& g) {
        // Writes XFs 0 to 19, so that the formats 16 to 19 used by the blanks lie inside the
        // table.
        for (int i = 0; i < 20; ++i) g.Xf(0, 0, i < 16);
      },
      [](BiffBuilder& b) {
        b.Record(kBoolErr, ByteWriter().U16(0).U16(0).U16(15).U8(1).U8(0).Data());  // TRUE
        b.Blank(2, 0, 16);
        b.MulBlank(3, 1, {17, 18, 19});
      });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  EXPECT_EQ(sheet.CellHeap().GetCell(0, 0), nullptr);
  // A position without a cell reads as "Null", just as a blank cell does, so the heap is asked
  // directly wherever the difference matters.
  EXPECT_EQ(ValueAt(sheet, 1, 1), "Null");
  ASSERT_NE(sheet.CellHeap().GetCell(2, 0), nullptr);
  EXPECT_EQ(sheet.CellHeap().GetCell(2, 0)->XF, 16);
  for (int col = 1; col <= 3; ++col) {
    const TXLSCellRef* cell = sheet.CellHeap().GetCell(3, col);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Kind, ckBlank);
    // The MULBLANK starts at column 1 with {17, 18, 19}, one format per column, so column 1 has 17
    // and column 3 has 19.
    EXPECT_EQ(cell->XF, 16 + col);
  }
  EXPECT_EQ(sheet.CellHeap().GetCell(3, 4), nullptr);
  // One cell from the BLANK and three from the MULBLANK make 4; the BOOLERR adds none. The last
  // row and column are 0-based, and the last column is 1 + 3 - 1 = 3.
  EXPECT_EQ(sheet.CellHeap().CellCount(), 4u);
  EXPECT_EQ(sheet.CellHeap().LastRow(), 3);
  EXPECT_EQ(sheet.CellHeap().LastCol(), 3);
}

TEST(CellRecords, NumbersKeepTheirFormat) {
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8,
      [](BiffBuilder& g) {
        for (int i = 0; i < 16; ++i) g.Xf(0, 0, i < 15);
        // Sixteen XFs come before this one, which gives it index 16. Number format 14 is a
        // built-in date format, so no FORMAT record is needed.
        g.Xf(0, 14, false, 1);  // XF 16: a date
      },
      [](BiffBuilder& b) {
        b.Number(0, 0, 16, 45366.5);
        b.Number(0, 1, 15, 45366.5);
      });
  ASSERT_EQ(read.result, 1);
  // Both cells hold the same double. Only the XF decides whether it is reported as a date (d:) or
  // as a number (n:).
  EXPECT_EQ(RowValues(read.Sheet(1), 1, 1, 2),
            (std::vector<std::string>{"d:45366.5", "n:45366.5"}));
}

// Full bodies of every cell record at A1 (XF 15), for the cuts below.
struct CellRecord {
  const char* name;
  uint16_t id;
  std::vector<uint8_t> body;
  // For FORMULA the stored result is 0 while the token is the integer 7, so "n:7" shows that the
  // value comes from the tokens and not from the stored result.
  const char* value;  // what A1 reads as from the full body
};

// Each body ends at the last byte its record needs, because the cut test expects the loss of even
// one byte to lose the cell. An optional byte at the end of a body would break that. For MULRK the
// entry count follows from the length: 12 bytes give (12 - 6) / 6 = 1 entry, and 11 bytes give
// none.
std::vector<CellRecord> FullCellRecords() {
  return {
      {"NUMBER", biff::kNumber, ByteWriter().U16(0).U16(0).U16(15).F64(2.5).Data(), "n:2.5"},
      {"RK", biff::kRk, ByteWriter().U16(0).U16(0).U16(15).U32(0x192).Data(), "n:100"},
      {"MULRK", biff::kMulRk, ByteWriter().U16(0).U16(0).U16(15).U32(0x192).U16(0).Data(), "n:100"},
      {"BLANK", biff::kBlank, ByteWriter().U16(0).U16(0).U16(15).Data(), "Null"},
      {"MULBLANK", biff::kMulBlank, ByteWriter().U16(0).U16(0).U16(15).U16(0).Data(), "Null"},
      {"LABEL", biff::kLabel, ByteWriter().U16(0).U16(0).U16(15).U16(3).U8(0).Latin1(u"abc").Data(),
       "s:abc"},
      {"LABEL UTF-16", biff::kLabel,
       ByteWriter().U16(0).U16(0).U16(15).U16(2).U8(1).Utf16(u"ab").Data(), "s:ab"},
      {"RSTRING", kRString, ByteWriter().U16(0).U16(0).U16(15).U16(2).U8(0).Latin1(u"xy").Data(),
       "s:xy"},
      {"LABELSST", biff::kLabelSst, ByteWriter().U16(0).U16(0).U16(15).U32(0).Data(), "s:s0"},
      {"FORMULA", biff::kFormula,
       ByteWriter().U16(0).U16(0).U16(15).F64(0).U16(0).U32(0).U16(3).U8(0x1E).U16(7).Data(),
       "n:7"},
  };
}

// A record shorter than the fields its handler reads is passed over: no
// cell, nothing else read from it.
TEST(CellRecords, EveryCutOfACellRecordIsPassedOver) {
  for (const CellRecord& record : FullCellRecords()) {
    SCOPED_TRACE(record.name);
    // The last pass uses the whole body and must produce the cell, which shows that the missing
    // cells before it are due to the cut and not to a badly built record.
    for (size_t size = 1; size <= record.body.size(); ++size) {
      SCOPED_TRACE(size);
      const std::vector<uint8_t> body(record.body.begin(), record.body.begin() + size);
      ReadOutcome read = ReadOneSheet(
          biff::kBiff8, [](BiffBuilder& g) { g.Sst({u"s0"}); },
          [&](BiffBuilder& b) { b.Record(record.id, body); });
      ASSERT_EQ(read.result, 1);
      const TXLSCellRef* cell = read.Sheet(1).CellHeap().GetCell(0, 0);
      if (size == record.body.size()) {
        // Checked apart from the value, because BLANK and MULBLANK read as "Null", which is also
        // what a missing cell gives.
        EXPECT_NE(cell, nullptr);
        EXPECT_EQ(ValueAt(read.Sheet(1), 1, 1), record.value);
      } else {
        EXPECT_EQ(cell, nullptr);
      }
    }
  }
}

// Number and text cells read straight from the record loop (in runs of
// records of every cell kind) end as the same records read as groups (each
// followed by a CONTINUE, which they pass over) do: the same values,
// formats, cell count, XF uses and used count, string entries and
// references, with new and used cells, formats moving between cells, rows
// and merged areas, an XF past the table, texts past the last column or the
// shared strings, runs cut by a CONTINUE, MULRK records across a block edge
// or past the last column, and cell records longer than usual.
TEST(CellRecords, CellsReadStraightEndAsTheSameRecordsReadAsGroups) {
  using Emit = std::function<void(BiffBuilder&)>;
  // A ROW record whose options set 0x80, which says that the row has a format, and carry the XF in
  // the upper 16 bits: XF 17 gives 0x110080.
  auto row = [](uint16_t at, uint16_t xf) {
    return Emit([at, xf](BiffBuilder& b) {
      b.Record(0x208, ByteWriter()
                          .U16(at)
                          .U16(0)
                          .U16(16)
                          .U16(300)
                          .U16(0)
                          .U16(0)
                          .U32(0x80 | uint32_t{xf} << 16)
                          .Data());
    });
  };
  // A ROW record with its height field and options, and extra bytes after
  // its 16.
  auto rowOf = [](uint16_t at, uint16_t height, uint32_t options, size_t extra) {
    return Emit([=](BiffBuilder& b) {
      std::vector<uint8_t> body =
          ByteWriter().U16(at).U16(0).U16(16).U16(height).U16(0).U16(0).U32(options).Data();
      body.resize(body.size() + extra, 0);
      b.Record(0x208, body);
    });
  };
  auto number = [](uint16_t r, uint16_t c, uint16_t xf, double v) {
    return Emit([=](BiffBuilder& b) { b.Number(r, c, xf, v); });
  };
  auto rk = [](uint16_t r, uint16_t c, uint16_t xf, uint32_t v) {
    return Emit([=](BiffBuilder& b) { b.Rk(r, c, xf, v); });
  };
  auto mulRk = [](uint16_t r, uint16_t c, std::vector<RkCell> cells) {
    return Emit([=](BiffBuilder& b) { b.MulRk(r, c, cells); });
  };
  auto text = [](uint16_t r, uint16_t c, uint16_t xf, uint32_t index) {
    return Emit([=](BiffBuilder& b) { b.LabelSst(r, c, xf, index); });
  };
  // A CONTINUE placed by the case itself, so that a run of cell records is broken in the read
  // without groups too.
  const Emit continued([](BiffBuilder& b) { b.Record(0x3C, std::vector<uint8_t>{0}); });
  // A cell record of id with its row, column and XF, then the bytes of rest.
  auto longer = [](uint16_t id, uint16_t r, uint16_t c, uint16_t xf, std::vector<uint8_t> rest) {
    return Emit([=](BiffBuilder& b) {
      std::vector<uint8_t> body = ByteWriter().U16(r).U16(c).U16(xf).Data();
      body.insert(body.end(), rest.begin(), rest.end());
      b.Record(id, body);
    });
  };
  struct Case {
    const char* name;
    std::vector<Emit> records;
  };
  // No case states its expected cells, since only the equality of the two reads is checked. XFs 15
  // to 17 exist and 500 does not; strings 0 to 2 exist, while 3 and 0xFFFFFFFF do not. The RK word
  // 6 is the integer 1. A MULRK of 10 entries from column 250 would reach 259, so only columns 250
  // to 255 can take a cell.
  std::vector<Case> cases = {
      {"new cells", {number(0, 0, 15, 1), rk(0, 1, 16, 0x192), number(0, 2, 15, 2)}},
      {"used cells",
       {number(0, 0, 15, 1), number(0, 0, 16, 2), rk(0, 0, 15, 6), number(0, 0, 15, 3)}},
      {"one format moving",
       {number(1, 3, 17, 1), number(1, 3, 16, 2), number(1, 4, 17, 3), number(1, 4, 16, 4)}},
      {"rows", {row(2, 17), number(2, 0, 17, 1), row(2, 16), number(2, 1, 16, 2), row(3, 17)}},
      {"runs",
       {mulRk(4, 14, {{15, 0x192}, {16, 0x192}, {16, 6}}), number(4, 15, 17, 5),
        mulRk(4, 13, {{17, 6}, {17, 6}, {15, 6}, {15, 6}})}},
      {"merged",
       {Emit([](BiffBuilder& b) {
          // The area covers rows 5 to 6 and columns 0 to 1: (5, 0) is its master cell, (5, 1) and
          // (6, 1) are covered by it, and (6, 2) lies outside.
          b.MergedCells({{5, 6, 0, 1}});
        }),
        number(5, 0, 15, 1), number(5, 1, 16, 2), rk(6, 1, 17, 6), number(6, 2, 16, 3)}},
      {"past the table", {number(7, 0, 500, 1), rk(7, 1, 500, 6), number(7, 0, 16, 2)}},
      {"texts",
       {text(0, 5, 15, 0), text(0, 6, 15, 1), text(0, 7, 16, 0), text(0, 8, 16, 2),
        text(1, 5, 15, 2), text(1, 6, 17, 2), text(1, 19, 15, 0), text(1, 18, 15, 1)}},
      {"texts over used cells",
       {number(2, 5, 15, 1), text(2, 4, 15, 0), text(2, 5, 16, 1), text(2, 6, 15, 1),
        text(2, 5, 17, 0), text(2, 7, 15, 0), text(2, 6, 15, 2)}},
      {"texts past the column and the strings",
       {text(3, 0, 15, 0), text(3, 256, 15, 0), text(3, 1, 15, 1), text(3, 2, 15, 3),
        text(3, 3, 15, 1), text(3, 4, 15, 0xFFFFFFFF), text(3, 5, 16, 0)}},
      {"texts cut by a continue",
       {text(4, 0, 15, 0), text(4, 1, 15, 1), continued, text(4, 2, 15, 0), text(4, 3, 16, 2),
        text(4, 4, 15, 0)}},
      {"merged texts",
       {Emit([](BiffBuilder& b) {
          // Columns 3 and 4 of rows 5 and 6 are merged, with texts just outside at columns 2 and
          // 5. Texts at covered positions must leave the same string counts in both reads.
          b.MergedCells({{5, 6, 3, 4}});
        }),
        text(5, 2, 15, 0), text(5, 3, 15, 1), text(5, 4, 16, 0), text(6, 4, 15, 2),
        text(5, 5, 15, 0)}},
      {"texts and numbers",
       {text(6, 0, 15, 0), number(6, 1, 16, 1), text(6, 2, 16, 1), text(6, 3, 500, 1),
        text(6, 4, 500, 2), rk(6, 5, 17, 6), text(6, 6, 15, 0)}},
      {"rows as a producer writes them",
       {mulRk(8, 0, {{15, 0x192}, {15, 6}, {16, 0x3FF00000}}), number(8, 3, 15, 2.5),
        rk(8, 4, 15, 0x192), mulRk(8, 5, {{17, 6}, {17, 7}}), text(8, 7, 15, 0), text(8, 8, 16, 1),
        text(8, 9, 16, 2), rk(9, 0, 15, 6), number(9, 1, 16, 3),
        mulRk(9, 2, {{15, 6}, {16, 6}, {15, 6}}), text(9, 5, 15, 1), number(9, 6, 15, 4),
        text(10, 16, 15, 0), mulRk(10, 17, {{16, 6}}), number(10, 0, 15, 5)}},
      {"runs over cells made before",
       {number(11, 2, 15, 1), text(11, 5, 15, 0), mulRk(11, 0, {{16, 6}, {16, 6}, {17, 6}}),
        number(11, 3, 15, 2), text(11, 2, 15, 1), rk(11, 5, 16, 6), mulRk(11, 6, {{15, 6}}),
        mulRk(11, 6, {{16, 0x192}, {15, 6}}), text(11, 7, 15, 2)}},
      {"MULRK records across an edge, past the column, empty",
       {mulRk(12, 14, {{15, 6}, {16, 6}, {15, 0x192}}),
        mulRk(12, 250, std::vector<RkCell>(10, {16, 6})), mulRk(12, 240, {{15, 6}, {15, 6}}),
        mulRk(12, 30, {}), mulRk(12, 256, {{15, 6}}), number(12, 20, 15, 1)}},
      {"rows of a block",
       {rowOf(0, 300, 0, 0), rowOf(1, 0x80FF, 0x20, 0), rowOf(2, 400, 0x80 | 16u << 16, 0),
        rowOf(3, 0x8000 | 500, 0xA0 | 17u << 16, 0), rowOf(2, 255, 0x80 | 17u << 16, 0),
        rowOf(4, 300, 0x80 | 16u << 16, 1), rowOf(5, 300, 0x80 | 15u << 16, 0),
        rowOf(300, 200, 0, 0), rowOf(6, 300, 0x80 | 16u << 16, 0), number(6, 0, 16, 1),
        rowOf(7, 300, 0x80 | 17u << 16, 0), rowOf(8, 10, 0, 0)}},
      {"cell records longer than usual",
       {number(13, 0, 15, 1), longer(0x203, 13, 1, 16, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 9, 9}),
        longer(0x27E, 13, 2, 15, {6, 0, 0, 0, 1}), text(13, 3, 15, 0),
        longer(0xFD, 13, 4, 15, {2, 0, 0, 0, 7, 7}), rk(13, 5, 15, 6),
        longer(0xBD, 13, 6, 0, {15, 0, 6, 0, 0, 0, 7, 0, 1})}},
  };
  // Rows enough to span several pieces of the record loop's read-ahead, so
  // that runs end at its edges too.
  Case many{"rows over several pieces of the read-ahead", {}};
  for (uint16_t r = 16; r < 3016; ++r) {
    // The ROW records of 32 rows are written ahead of the cells of those rows: 16 to 47, then 48
    // to 79, and so on. The last block starts at 2992 and runs to 3023, past the last row with
    // cells, 3015.
    if (r % 32 == 16)
      for (uint16_t block = r; block < r + 32; ++block)
        many.records.push_back(rowOf(block, 300, block % 5 == 0 ? 0x80 | 16u << 16 : 0, 0));
    // Every seventh row uses XF 16 where the others use 15, so formats change down a column as
    // well as along a row.
    const uint16_t xf = r % 7 == 0 ? 16 : 15;
    for (const Emit& record :
         {mulRk(r, 0, {{xf, 0x192}, {15, 6}, {16, 6}}), number(r, 3, xf, r), rk(r, 4, 15, 6),
          text(r, 5, 15, r % 3), text(r, 6, xf, 1), text(r, 7, 15, 2), text(r, 8, 15, 0)})
      many.records.push_back(record);
  }
  cases.push_back(many);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both reads get the same globals and the same records, so a difference between them can only
    // come from the added CONTINUE records.
    auto read = [&c](bool asGroups) {
      return ReadOneSheet(
          biff::kBiff8,
          [](BiffBuilder& g) {
            // Writes XFs 0 to 17, which makes 15, 16 and 17 the last valid indexes.
            for (int i = 0; i < 18; ++i) g.Xf(0, 0, i < 15);
            g.Sst({u"one", u"two", u"three"});
          },
          [&](BiffBuilder& b) {
            for (const Emit& record : c.records) {
              record(b);
              if (asGroups) b.Record(0x3C, std::vector<uint8_t>{0});
            }
          });
    };
    const ReadOutcome alone = read(false);
    const ReadOutcome grouped = read(true);
    ASSERT_EQ(alone.result, 1);
    ASSERT_EQ(grouped.result, 1);
    const TXLSCellHeap& left = alone.Sheet(1).CellHeap();
    const TXLSCellHeap& right = grouped.Sheet(1).CellHeap();
    EXPECT_EQ(left.CellCount(), right.CellCount());
    EXPECT_EQ(left.FirstRow(), right.FirstRow());
    EXPECT_EQ(left.LastRow(), right.LastRow());
    EXPECT_EQ(left.FirstCol(), right.FirstCol());
    EXPECT_EQ(left.LastCol(), right.LastCol());
    for (int r = 0; r <= left.LastRow(); ++r)
      for (int col = 0; col <= MaxCol; ++col) {
        // Every column is visited, used or not, so a cell that exists in only one of the reads is
        // found. The check that both are null or neither is must stay an ASSERT: it guards the
        // dereferences here and those in the string loop further down.
        const TXLSCellRef* l = left.GetCell(r, col);
        const TXLSCellRef* g = right.GetCell(r, col);
        ASSERT_EQ(l == nullptr, g == nullptr) << r << "," << col;
        if (!l) continue;
        EXPECT_EQ(l->XF, g->XF) << r << "," << col;
        EXPECT_EQ(ValueAt(alone.Sheet(1), r + 1, col + 1),
                  ValueAt(grouped.Sheet(1), r + 1, col + 1))
            << r << "," << col;
      }
    const TXLSRowInfoList& leftRows = alone.Sheet(1).RowInfo();
    const TXLSRowInfoList& rightRows = grouped.Sheet(1).RowInfo();
    EXPECT_EQ(leftRows.Count(), rightRows.Count());
    EXPECT_EQ(leftRows.FirstRow(), rightRows.FirstRow());
    EXPECT_EQ(leftRows.LastRow(), rightRows.LastRow());
    // A row can have a ROW record without cells, or cells without a ROW record, so the scan goes
    // to the larger of the two last rows.
    for (int r = 0; r <= std::max(leftRows.LastRow(), left.LastRow()); ++r) {
      const TXLSRowInfo* l = leftRows.Item(r);
      const TXLSRowInfo* g = rightRows.Item(r);
      ASSERT_EQ(l == nullptr, g == nullptr) << r;
      if (!l) continue;
      EXPECT_EQ(l->Height, g->Height) << r;
      EXPECT_EQ(l->CustomHeight, g->CustomHeight) << r;
      EXPECT_EQ(l->XF, g->XF) << r;
      EXPECT_EQ(l->HasFormat, g->HasFormat) << r;
      EXPECT_EQ(l->Hidden, g->Hidden) << r;
    }
    // Replaced cells and cells under a merged area have to give their XF use back. A wrong count
    // would not show in the values or formats compared above.
    ExpectSameXFUses(alone.Book().Styles(), grouped.Book().Styles(), "");
    const TXLSStringTable& leftStrings = alone.Book().Strings();
    const TXLSStringTable& rightStrings = grouped.Book().Strings();
    EXPECT_EQ(leftStrings.UniqueStrings(), rightStrings.UniqueStrings());
    EXPECT_EQ(leftStrings.TotalReferences(), rightStrings.TotalReferences());
    for (int r = 0; r <= left.LastRow(); ++r)
      for (int col = 0; col <= MaxCol; ++col) {
        const TXLSCellRef* l = left.GetCell(r, col);
        if (!l || l->Kind != ckString) continue;
        const auto entry = static_cast<int32_t>(l->StringIndex);
        // Each read's entry is looked up through its own cell, so the two string tables need not
        // number their texts alike.
        const auto other = static_cast<int32_t>(right.GetCell(r, col)->StringIndex);
        EXPECT_EQ(leftStrings.RefCount(entry), rightStrings.RefCount(other)) << r << "," << col;
      }
  }
}

// The last column is 255. A record that starts past it leaves no cell, and one that starts before
// it keeps the entries that fit.
TEST(CellRecords, CellsBeyondTheLastColumnAreSkipped) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    b.Number(0, 256, 15, 1);
    b.Rk(0, 0xFFFF, 15, 0x192);
    b.Label(0, 300, 15, u"far");
    b.Blank(0, 256, 15);
    // Four entries from column 254 would reach 257. The first two, 100 and 101, land in columns
    // 254 and 255, and the other two are dropped.
    b.MulRk(1, 254, {{15, 0x192}, {15, 0x196}, {15, 0x19A}, {15, 0x19E}});
    b.MulBlank(2, 255, {15, 15, 15});
    b.Formula(3, 256, 15, ByteWriter().U8(0x1E).U16(1).Data());
  });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  // Two cells come from the MULRK and one from the MULBLANK at column 255; the other records add
  // none.
  EXPECT_EQ(sheet.CellHeap().CellCount(), 3u);
  EXPECT_EQ(RowValues(sheet, 2, 255, 256), (std::vector<std::string>{"n:100", "n:101"}));
  EXPECT_NE(sheet.CellHeap().GetCell(2, 255), nullptr);
}

// Counts come from the body's length (MULRK, MULBLANK) or are bounded by
// the entries the body holds (MERGEDCELLS).
TEST(CellRecords, CountsAreBoundedByTheBody) {
  struct Case {
    const char* name;
    std::function<void(BiffBuilder&)> records;
    uint32_t cells;
    int merged;
  };
  // A MULRK entry takes 6 bytes and a MULBLANK entry 2, next to 6 bytes for the row, first column
  // and last column. An 11-byte MULRK therefore holds no whole entry, and a 9-byte MULBLANK holds
  // (9 - 6) / 2 = 1, its odd byte ignored. A merged area takes 8 bytes after the 2-byte count.
  const std::vector<Case> cases = {
      {"MULRK without an entry",
       [](BiffBuilder& b) { b.Record(biff::kMulRk, ByteWriter().U16(0).U16(0).U16(3).Data()); }, 0,
       0},
      {"MULRK with a cut entry",
       [](BiffBuilder& b) {
         b.Record(biff::kMulRk, ByteWriter().U16(0).U16(0).U16(15).U32(0x192).U8(0).Data());
       },
       0, 0},
      {"MULRK with a lying last column",
       [](BiffBuilder& b) {
         // The last column says 200, but the body has room for one entry, so one cell is made and
         // not 201.
         b.Record(biff::kMulRk, ByteWriter().U16(0).U16(0).U16(15).U32(0x192).U16(200).Data());
       },
       1, 0},
      {"MULBLANK with an odd length",
       [](BiffBuilder& b) {
         b.Record(biff::kMulBlank, ByteWriter().U16(0).U16(0).U16(15).U16(15).U8(9).Data());
       },
       1, 0},
      {"MERGEDCELLS announcing 1000 areas",
       [](BiffBuilder& b) {
         // The count says 1000, but only the 8 bytes of one area follow, so one area is read.
         b.Record(biff::kMergedCells, ByteWriter().U16(1000).U16(0).U16(1).U16(0).U16(1).Data());
       },
       1, 1},  // the area's master cell
      {"MERGEDCELLS announcing none",
       [](BiffBuilder& b) {
         // The announced count is a limit as well: the body holds a whole area, yet with a count
         // of 0 none is read.
         b.Record(biff::kMergedCells, ByteWriter().U16(0).U16(0).U16(1).U16(0).U16(1).Data());
       },
       0, 0},
      {"MERGEDCELLS with a cut area",
       [](BiffBuilder& b) {
         b.Record(biff::kMergedCells, ByteWriter().U16(1).U16(0).U16(1).U16(0).Data());
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome read = ReadOneSheet(c.records);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.Sheet(1).CellHeap().CellCount(), c.cells);
    EXPECT_EQ(read.Sheet(1).CellHeap().MergedAreas().Count(), c.merged);
  }
}

TEST(CellRecords, MergedAreasBeyondTheSheetAreClamped) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    b.Number(0, 0, 15, 1).Number(0, 255, 15, 2);
    // The first area reaches to column 400 and is cut at 255. The second has its corners swapped,
    // rows 5 to 3 and columns 2 to 0, and must be stored as rows 3 to 5 and columns 0 to 2. The
    // record gives both rows and then both columns, while TXLSMergedArea gives the first corner
    // and then the last.
    b.MergedCells({{0, 1, 250, 400}, {5, 3, 2, 0}});
  });
  ASSERT_EQ(read.result, 1);
  const TXLSMergedAreas& areas = read.Sheet(1).CellHeap().MergedAreas();
  ASSERT_EQ(areas.Count(), 2);
  ASSERT_NE(areas.Find(0, 255), nullptr);
  EXPECT_EQ(*areas.Find(0, 255), (TXLSMergedArea{0, 250, 1, 255}));
  ASSERT_NE(areas.Find(4, 1), nullptr);
  EXPECT_EQ(*areas.Find(4, 1), (TXLSMergedArea{3, 0, 5, 2}));
  EXPECT_EQ(ValueAt(read.Sheet(1), 1, 256), "Null");  // covered by the area
}

// A1 goes from text to number and B1 from number to text, so a replacement is tried in both
// directions.
TEST(CellRecords, ALaterRecordReplacesTheCell) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    b.Label(0, 0, 15, u"first");
    b.Number(0, 0, 15, 3);
    b.Number(0, 1, 15, 4);
    b.Label(0, 1, 15, u"second");
  });
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(RowValues(read.Sheet(1), 1, 1, 2), (std::vector<std::string>{"n:3", "s:second"}));
  // The text "first" gave up its reference when the number replaced it, which leaves only
  // "second". A total of 2 would mean that the replaced cell still held its string.
  EXPECT_EQ(read.Book().Strings().TotalReferences(), 1u);
}

}  // namespace
}  // namespace tarnwick::test
