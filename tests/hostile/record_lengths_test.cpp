// Records whose lengths lie: bodies shorter than the fields their handler
// reads, counts inside a body that point past it, and record headers that
// claim more than the stream holds or swallow the records after them.
#include <gtest/gtest.h>

#include "hostile_support.h"
#include "support/cfb_writer.h"

namespace tarnwick::test {
namespace {

struct Cell {
  int row;  // 1-based
  int col;
  const char* text;
};

// One malformed record or group of records, written by records into the only worksheet, with the
// result code the read must give and the text of the cells to check afterwards.
struct LengthCase {
  const char* name;
  std::function<void(BiffBuilder&)> records;
  int result;
  std::vector<Cell> cells;
};

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// The body is 14 bytes long: three 16-bit words and an 8-byte double. Cutting it to 13 therefore
// loses the last byte of the value.
std::vector<uint8_t> NumberBody(uint16_t row, uint16_t col, double value) {
  ByteWriter w;
  w.U16(row).U16(col).U16(15).F64(value);
  return w.Data();
}

const LengthCase kCases[] = {
    {"NumberOneByteShort",
     [](BiffBuilder& b) { b.Record(0x0203, Cut(NumberBody(0, 0, 7), 13)); },
     1,
     {{1, 1, "Null"}}},
    {"NumberLongerThanItsFields",
     [](BiffBuilder& b) {
       std::vector<uint8_t> body = NumberBody(0, 0, 7);
       // The 14 bytes of fields are followed by 26 filler bytes, which must not change the value
       // read.
       body.resize(40, 0xEE);
       b.Record(0x0203, body);
     },
     1,
     {{1, 1, "n:7"}}},
    {"RkCutInItsValue",
     [](BiffBuilder& b) {
       // The value takes four bytes and only its first two are here, 8 bytes of body instead of
       // 10.
       b.Record(0x027E, Words({0, 0, 15, 0x0192}));
     },
     1,
     {{1, 1, "Null"}}},
    {"BlankWithoutItsFormat",
     [](BiffBuilder& b) {
       b.Record(0x0201, Words({0, 0}));
     },
     1,
     {{1, 1, "Null"}}},
    {"LabelCountBeyondBody",
     [](BiffBuilder& b) {
       // The count says 50 characters, but only the 5 of the text follow. The good label after it
       // shows that reading goes on at the next record.
       ByteWriter w;
       w.U16(0).U16(0).U16(15).U16(50).U8(0).Latin1(u"short");
       b.Record(0x0204, w.Data());
       b.Label(1, 0, 15, u"next");
     },
     1,
     {{1, 1, "Null"}, {2, 1, "s:next"}}},
    {"WideLabelCountBeyondBody",
     [](BiffBuilder& b) {
       // Three wide characters need 6 bytes and the body holds 4, so the count has to be checked
       // in bytes, not in characters.
       ByteWriter w;
       w.U16(0).U16(0).U16(15).U16(3).U8(1).Utf16(u"ab");
       b.Record(0x0204, w.Data());
     },
     1,
     {{1, 1, "Null"}}},
    {"RStringCountBeyondBody",
     [](BiffBuilder& b) {
       ByteWriter w;
       w.U16(0).U16(0).U16(15).U16(0xFFFF).U8(0).Latin1(u"abc");
       b.Record(0x00D6, w.Data());
     },
     1,
     {{1, 1, "Null"}}},
    {"LabelSstWithoutItsIndex",
     [](BiffBuilder& b) {
       // The string index is a 4-byte field and only its low half is present.
       b.Record(0x00FD, Words({0, 0, 15, 1}));
     },
     1,
     {{1, 1, "Null"}}},
    {"FormulaCutBeforeItsTokens",
     [](BiffBuilder& b) { b.Record(0x0006, Cut(NumberBody(0, 0, 1), 14)); },
     1,
     {{1, 1, "Null"}}},
    {"NoteCutBeforeItsObjectId",
     [](BiffBuilder& b) {
       // The number is stored first at the position the damaged note names, so the check also
       // shows that the note leaves the cell alone.
       b.Number(0, 0, 15, 2);
       b.Record(0x001C, Words({0, 0, 0}));
     },
     1,
     {{1, 1, "n:2"}}},
    {"SelectionIndexBeyondItsReferences",
     [](BiffBuilder& b) {
       b.Number(0, 0, 15, 3);
       ByteWriter w;
       // The index of the active reference is 40, although the count after it announces a single
       // reference.
       w.U8(3).U16(0).U16(0).U16(40).U16(1).U16(0).U16(0).U8(0).U8(0);
       b.Record(0x001D, w.Data());
     },
     1,
     {{1, 1, "n:3"}}},
    {"PageBreakCountBeyondBody",
     [](BiffBuilder& b) {
       // The count claims 60000 breaks and the body holds one, of three words.
       b.Record(0x001B, Words({60000, 5, 0, 255}));
       b.Number(0, 0, 15, 4);
     },
     1,
     {{1, 1, "n:4"}}},
    {"RecordSwallowingTheNextOne",
     [](BiffBuilder& b) {
       // A NUMBER whose length also covers the NUMBER record after it.
       std::vector<uint8_t> body = NumberBody(0, 0, 5);
       const std::vector<uint8_t> next = NumberBody(1, 0, 6);
       // The inner header, type 0x0203 and length 14, becomes plain data of the outer record,
       // whose length is 14 + 4 + 14 = 32. Row 2 must stay empty, and row 3 shows that the reader
       // moved on by the outer length.
       body.insert(body.end(), {0x03, 0x02, 14, 0});
       body.insert(body.end(), next.begin(), next.end());
       b.Record(0x0203, body);
       b.Number(2, 0, 15, 8);
     },
     1,
     {{1, 1, "n:5"}, {2, 1, "Null"}, {3, 1, "n:8"}}},
    {"EmptyBodies",
     [](BiffBuilder& b) {
       // Each record is a header with length 0, so a handler that reads even its first field would
       // run past the body.
       for (uint16_t id : {0x0006, 0x00BD, 0x00BE, 0x00E5, 0x00FD, 0x0201, 0x0203, 0x0204, 0x0208,
                           0x027E, 0x001C, 0x007D, 0x023E}) {
         b.Record(id, {});
       }
       b.Number(0, 0, 15, 9);
     },
     1,
     {{1, 1, "n:9"}}},
};

class LyingLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LyingLength, RecordIsPassedOverWithoutHarm) {
  const LengthCase& c = GetParam();
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile(c.records));
  EXPECT_EQ(outcome.result, c.result);
  for (const Cell& cell : c.cells) {
    EXPECT_EQ(CellText(*outcome.book, 1, cell.row, cell.col), cell.text)
        << "row " << cell.row << " column " << cell.col;
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LyingLength, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A record header that claims more bytes than the stream still holds: the
// body is cut short, the read ends with -1 and keeps the cells before it.
TEST(LyingHeader, BodyBeyondTheStreamEndsTheReadWithWhatCameBefore) {
  BiffBuilder b = SheetsStream({u"Sheet1"}, 1, [](BiffBuilder& s, int) { s.Number(0, 0, 15, 1); });
  std::vector<uint8_t> stream = b.Bytes();
  stream.resize(stream.size() - 4);  // drop the worksheet's EOF
  // The header claims 0xFFFF = 65535 bytes of body, while 100 follow.
  const std::vector<uint8_t> header = {0x03, 0x02, 0xFF, 0xFF};
  stream.insert(stream.end(), header.begin(), header.end());
  stream.insert(stream.end(), 100, 0);
  CfbWriter writer;
  writer.AddStream("Workbook", stream);
  ReadOutcome outcome = ReadWorkbookBytes(writer.Build());
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(CellText(*outcome.book, 1, 1, 1), "n:1");
}

// FONT records of the wrong length end the read (-1) at the globals.
TEST(LyingHeader, FontOfTheWrongLengthEndsTheRead) {
  BiffBuilder b;
  b.Bof(biff::kBiff8, biff::kGlobals).BoundSheet(u"Sheet1");
  // The body has 4 bytes, too few for a font. BoundSheet came before it, so the sheet is already
  // listed, but its cells are never reached.
  b.Record(biff::kFont, Words({200, 0}));
  b.Eof();
  b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 1).Eof();
  ReadOutcome outcome = ReadWorkbookBytes(WorkbookFile(b));
  EXPECT_EQ(outcome.result, -1);
  EXPECT_EQ(outcome.book->Worksheets().Count(), 1);
  EXPECT_EQ(CellText(*outcome.book, 1, 1, 1), "Null");
}

}  // namespace
}  // namespace tarnwick::test
