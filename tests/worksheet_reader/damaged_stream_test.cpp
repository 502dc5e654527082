// A workbook stream with a record of every kind the reader handles,
// damaged one byte at a time: every read ends with a result code, and
// (under the sanitizers) never reads outside a body.
#include <gtest/gtest.h>

#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

// Builds a workbook stream with many kinds of globals and worksheet records, then rereads it with
// one byte changed at a time to check that the reader ends with a known result. The globals name
// two sheets, and their substreams follow in the same order, with bodies laid out for BIFF8 or
// BIFF5. The test first checks that the intact stream reads correctly, then damages a new copy for
// each position and value, and fetches cell values from whatever sheets were read, so formulas are
// exercised as well.
std::vector<uint8_t> EveryRecord(uint16_t version) {
  const bool biff8 = version == biff::kBiff8;
  BiffBuilder b(version);
  b.Bof(version, biff::kGlobals);
  b.Record(18, ByteWriter().U16(1).Data());
  b.Record(19, ByteWriter().U16(0x1234).Data());
  b.Font(200, u"Arial").Format(164, u"0.0").Xf(0, 0, true).Xf(0, 164, false, 1);
  b.Record(146, ByteWriter().U16(2).U32(0x00112233).U32(0x00445566).Data());
  b.Window1(0, 0).DateMode(true);
  b.BoundSheet(u"One").BoundSheet(u"Two");
  b.Record(23, ByteWriter().U16(1).U16(0).U16(0).U16(1).Data());
  if (biff8) b.Sst({u"alpha", u"βeta"}, 12);
  b.Eof();

  b.Bof(version, biff::kWorksheet);
  b.Record(85, ByteWriter().U16(9).Data());
  b.Record(125, ByteWriter().U16(0).U16(3).U16(3000).U16(1).U16(0).U16(0).Data());
  b.Record(520, ByteWriter().U16(0).U16(0).U16(4).U16(300).U32(0).U32(0x10080).Data());
  b.Number(0, 0, 1, 45000).Rk(0, 1, 1, 0x192).MulRk(0, 2, {{1, 0x196}, {1, 0x3FF00000}});
  b.Blank(1, 0, 1).MulBlank(1, 1, {1, 1, 1}).Label(1, 4, 1, u"label");
  if (biff8) b.LabelSst(2, 0, 1, 1);
  b.Record(214, ByteWriter().U16(2).U16(1).U16(1).U16(2).U8(0).Latin1(u"rs").U16(0).Data());
  b.Formula(3, 0, 1, ByteWriter().U8(0x1E).U16(2).U8(0x1E).U16(3).U8(0x03).Data());
  b.Formula(4, 0, 1, ByteWriter().U8(0x01).U16(4).U16(0).Data());
  ByteWriter shared;  // =A(row - 1)*2
  // The row field 0xFFFF is an offset of -1 from the cell using the formula. BIFF8 keeps the
  // relative flags in the column word (0xC000), while BIFF5 keeps them in the row word and has a
  // one-byte column.
  shared.U8(0x2C).U16(0xFFFF);
  if (biff8)
    shared.U16(0xC000);
  else
    shared.U8(0);
  // Covers rows 4 to 5 of column 0. The formula at row 4 stands before this record and the one at
  // row 5 after it, and both refer to it by the position (4, 0).
  b.ShrFmla({4, 5, 0, 0}, 2, shared.U8(0x1E).U16(2).U8(0x05).Data());
  b.Formula(5, 0, 1, ByteWriter().U8(0x01).U16(4).U16(0).Data());
  b.MergedCells({{6, 7, 0, 1}});
  b.Record(236, ByteWriter().U16(0x000F).U16(0xF004).U32(0).Data());
  b.Record(93, ByteWriter().U16(0x15).U16(0x12).U16(0x19).U16(1).U16(0).U32(0).Data());
  b.Record(236, ByteWriter().U16(0).U16(0xF00D).U32(0).Data());
  b.Record(438, std::vector<uint8_t>(18));
  // In BIFF8 the comment's text is carried here, after the drawing object with id 1, and the NOTE
  // record below names that id. In BIFF5 the NOTE holds the text itself.
  b.Record(60, ByteWriter().U8(0).Latin1(u"note").Data());
  if (biff8)
    b.Record(28, ByteWriter().U16(0).U16(0).U16(0).U16(1).U16(0).U8(0).Data());
  else
    b.Record(28, ByteWriter().U16(0).U16(0).U16(4).Latin1(u"note").Data());
  // A chart substream inside the worksheet, with a NUMBER at A1 and an EOF of its own. The
  // worksheet goes on after it until its own EOF.
  b.Bof(version, biff::kChart).Number(0, 0, 1, 1).Eof();
  b.Record(574, ByteWriter().U16(0x02B6).U16(0).U16(0).U32(0).Data());
  b.Record(29, ByteWriter().U8(3).U16(0).U16(0).U16(0).U16(1).U16(0).U16(0).U8(0).U8(0).Data());
  b.Record(65, ByteWriter().U16(1).U16(1).U16(1).U16(1).U16(0).Data());
  b.Record(160, ByteWriter().U16(1).U16(1).Data());
  b.Record(129, ByteWriter().U16(0x100).Data());
  b.Record(161, std::vector<uint8_t>(34, 2));
  b.Record(38, ByteWriter().F64(1).Data());
  b.Record(20, biff8 ? ByteWriter().U16(2).U8(0).Latin1(u"&C").Data()
                     : ByteWriter().U8(2).Latin1(u"&C").Data());
  b.Record(27, ByteWriter().U16(1).U16(5).U16(0).U16(255).Data());
  b.Record(440, ByteWriter().U16(0).U16(0).U16(0).U16(0).U32(1).Data());
  b.Record(2048, ByteWriter().U16(0x800).U16(0).U16(0).U16(0).U16(0).Utf16(u"t").U16(0).Data());
  b.Record(18, ByteWriter().U16(1).Data());
  b.Eof();
  b.Bof(version, biff::kWorksheet).Number(0, 0, 1, 2).Eof();
  return b.Bytes();
}

TEST(DamagedStreams, EverySingleByteDamageEndsWithAResultCode) {
  for (uint16_t version : {biff::kBiff8, biff::kBiff5}) {
    SCOPED_TRACE(version);
    const std::vector<uint8_t> stream = EveryRecord(version);
    const std::string name = version == biff::kBiff8 ? "Workbook" : "Book";
    ReadOutcome intact = ReadBuilt(stream, name);
    ASSERT_EQ(intact.result, 1);
    ASSERT_EQ(intact.Count(), 2);
    // A4 is 2 + 3 = 5, and the shared formula doubles the cell above: A5 is 10 and A6 is 20.
    EXPECT_EQ(ValueAt(intact.Sheet(1), 6, 1), "n:20");  // the shared formula
    EXPECT_EQ(CommentAt(intact.Sheet(1), 1, 1), "note");
    EXPECT_EQ(ValueAt(intact.Sheet(2), 1, 1), "n:2");
    for (size_t at = 0; at < stream.size(); ++at) {
      // The third value is one more than the original and wraps from 0xFF to 0, which turns
      // counts, lengths and ids into near misses.
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(stream[at] + 1)}) {
        std::vector<uint8_t> damaged = stream;
        damaged[at] = value;
        ReadOutcome read = ReadBuilt(damaged, name);
        const int r = read.result;
        EXPECT_TRUE(r == 1 || r == -1 || r == kReadEncrypted || r == 100)
            << "byte " << at << " = " << int{value} << ": " << r;
        // Reading every value back must work on whatever was read.
        for (int s = 1; s <= read.Count(); ++s)
          for (int row = 1; row <= 8; ++row) RowValues(read.Sheet(s), row, 1, 6);
      }
    }
  }
}

}  // namespace
}  // namespace tarnwick::test
