// A substream nested in a worksheet (an embedded chart, from its own BOF to
// its EOF) is passed over as a whole, and the worksheet's records after it
// are read; only the worksheet's own EOF ends the worksheet.
#include <gtest/gtest.h>

#include <functional>

#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

constexpr uint16_t kProtect = 18;
constexpr uint16_t kNote = 28;
constexpr uint16_t kWindow2 = 574;

// The chart's own records, which must touch nothing of the sheet.
void ChartRecords(BiffBuilder& b) {
  // Each record here would leave a mark on the sheet if it were not skipped: 99 over the 10
  // already in A1, a value in F6, protection switched on and a second merged area, A1:D1. The
  // checks below look for each of these.
  b.Number(0, 0, 15, 99).Number(5, 5, 15, 99);
  b.Record(kProtect, ByteWriter().U16(1).Data());
  b.MergedCells({{0, 0, 0, 3}});
}

TEST(NestedSubstreams, TheWorksheetGoesOnAfterAnEmbeddedChart) {
  struct Case {
    const char* name;
    std::function<void(BiffBuilder&)> chart;
  };
  const std::vector<Case> cases = {
      {"one chart",
       [](BiffBuilder& b) {
         b.Bof(biff::kBiff8, biff::kChart);
         ChartRecords(b);
         b.Eof();
       }},
      {"a chart with its BOF written twice and one EOF",
       [](BiffBuilder& b) {
         b.Bof(biff::kBiff8, biff::kChart).Bof(biff::kBiff8, biff::kChart);
         ChartRecords(b);
         b.Eof();
       }},
      {"a nested worksheet BOF is no sheet of its own",
       [](BiffBuilder& b) {
         b.Bof(biff::kBiff8, biff::kWorksheet);
         ChartRecords(b);
         b.Eof();
       }},
      {"two charts",
       [](BiffBuilder& b) {
         for (int i = 0; i < 2; ++i) {
           b.Bof(biff::kBiff8, biff::kChart);
           ChartRecords(b);
           b.Eof();
         }
       }},
      {"a BOF of 4 bytes opens nothing",
       [](BiffBuilder& b) { b.Record(biff::kBof, ByteWriter().U16(0x600).U16(0x20).Data()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BiffBuilder b;
    WriteGlobals(b, biff::kBiff8, {u"Data", u"Next"});
    b.Bof(biff::kBiff8, biff::kWorksheet);
    b.Number(0, 0, 15, 10).Number(1, 0, 15, 20).Number(1, 1, 15, 21);
    c.chart(b);
    b.MergedCells({{1, 1, 0, 1}});
    b.Record(kNote, ByteWriter().U16(0).U16(0).U16(0).U16(1).U16(0).U8(0).Data());
    b.Record(kWindow2, ByteWriter().U16(0x0200).U16(3).U16(2).U16(0).Data());
    b.Number(2, 0, 15, 30);
    b.Eof();
    b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 40).Eof();
    ReadOutcome read = ReadBuilt(b);
    ASSERT_EQ(read.result, 1);
    ASSERT_EQ(read.Count(), 2);
    IXLSWorksheet& data = read.Sheet(1);
    EXPECT_EQ(RowValues(data, 1, 1, 4), (std::vector<std::string>{"n:10", "Null", "Null", "Null"}));
    EXPECT_EQ(RowValues(data, 2, 1, 2), (std::vector<std::string>{"n:20", "Null"}));
    EXPECT_EQ(ValueAt(data, 3, 1), "n:30");
    EXPECT_EQ(ValueAt(data, 6, 6), "Null");
    EXPECT_EQ(data.CellHeap().MergedAreas().Count(), 1);
    EXPECT_TRUE(data.GetRange(2, 1, 2, 2)->MergeCells());
    EXPECT_FALSE(data.Protection().Protected);
    EXPECT_EQ(CommentAt(data, 1, 1), "");  // the NOTE after the chart was read
    EXPECT_EQ(data.FirstVisibleRow(), 3);
    EXPECT_EQ(data.FirstVisibleCol(), 2);
    EXPECT_EQ(ValueAt(read.Sheet(2), 1, 1), "n:40");
  }
}

TEST(NestedSubstreams, StreamEndingInsideAnEmbeddedChart) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"Data"});
  b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 10);
  b.Bof(biff::kBiff8, biff::kChart).Number(0, 0, 15, 99).Eof();  // the chart's EOF only
  ReadOutcome read = ReadBuilt(b);
  EXPECT_EQ(read.result, 100);
  EXPECT_EQ(ValueAt(read.Sheet(1), 1, 1), "n:10");
}

}  // namespace
}  // namespace tarnwick::test
