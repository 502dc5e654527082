// Small workbooks built against a count, a size or an index that the file
// itself names: each would cost seconds, gigabytes or a wrong cell without
// its bound. Every read must end with its result, hold no more heap than
// about 64 MB plus 64 bytes per file byte, and give what a sound reading of
// the same records gives.
#include <gtest/gtest.h>

#include <string>

#include "hostile_support.h"
#include "model/cell_heap.h"
#include "model/hyperlinks.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"
#include "peak_heap.h"
#include "reader/file_storage_load.h"
#include "support/cfb_writer.h"
#include "support/special_files.h"

namespace tarnwick::test {
namespace {

constexpr uint16_t kHyperlink = 0x01B8;
constexpr uint16_t kHyperlinkTooltip = 0x0800;
constexpr uint16_t kExternSheet = 0x0017;

std::u16string Wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// Reads the file, checking that the heap held at the peak of the read stays
// within the bound for its size.
ReadOutcome ReadWithinBound(const std::vector<uint8_t>& file) {
  ResetPeakHeap();
  const size_t before = LiveHeapBytes();
  ReadOutcome outcome = ReadWorkbookBytes(file);
  // The file's bytes are held twice around the read (here and in the image).
  EXPECT_LE(PeakHeapBytes() - before, ReadMemoryBound(file.size()) + file.size());
  return outcome;
}

// Half the sheet list is named with the default names the other half would
// try (Sheet<n+1> .. Sheet<2n>), the other half with names the collection
// refuses: each of those keeps the first default name not taken.
TEST(FileNamedCosts, DefaultNamesSkipTakenOnesInOneStep) {
  constexpr int kHalf = 600;
  std::vector<std::u16string> names;
  for (int i = 1; i <= kHalf; ++i) names.push_back(Wide("Sheet" + std::to_string(kHalf + i)));
  for (int i = 1; i <= kHalf; ++i) names.push_back(Wide("bad:" + std::to_string(i)));
  ReadOutcome outcome =
      ReadWithinBound(WorkbookFile(SheetsStream(names, 0, [](BiffBuilder&, int) {})));
  ASSERT_EQ(outcome.result, 1);
  TXLSWorkSheets& sheets = outcome.book->Sheets();
  ASSERT_EQ(sheets.Count(), 2 * kHalf);
  for (int i = 1; i <= kHalf; ++i) {
    ASSERT_EQ(sheets.Item(i)->Name(), Wide("Sheet" + std::to_string(kHalf + i))) << i;
    ASSERT_EQ(sheets.Item(kHalf + i)->Name(), Wide("Sheet" + std::to_string(2 * kHalf + i))) << i;
  }
  EXPECT_EQ(sheets.IndexOf(u"Sheet1201"), kHalf + 1);
  // Renaming frees a default name; the next new sheet takes the first free.
  sheets.Item(1)->SetName(u"Renamed");
  EXPECT_EQ(sheets.IndexOf(u"Sheet601"), -1);
  EXPECT_EQ(sheets.DefaultSheetName(), u"Sheet1801");
  sheets.Item(kHalf + 1)->SetName(u"Sheet1201");  // its own name again
  sheets.Item(kHalf + 2)->SetName(u"Sheet1201");  // taken by another sheet: refused
  EXPECT_EQ(sheets.Item(kHalf + 2)->Name(), u"Sheet1202");
  sheets.Delete(2 * kHalf);
  EXPECT_EQ(sheets.DefaultSheetName(), u"Sheet1800");
}

// Thousands of sheets and EXTERNSHEET records full of entries: each entry
// finds its sheets by name and id in one step.
TEST(FileNamedCosts, ExternSheetEntriesResolveWithoutSearchingTheSheets) {
  constexpr int kSheets = 2000;
  constexpr int kRecords = 30;
  constexpr int kEntries = 1370;  // what one record body holds
  std::vector<std::u16string> names;
  for (int i = 1; i <= kSheets; ++i) names.push_back(Wide("S" + std::to_string(i)));
  BiffBuilder b;
  b.Bof(biff::kBiff8, biff::kGlobals);
  for (const std::u16string& name : names) b.BoundSheet(name);
  for (int r = 0; r < kRecords; ++r) {
    ByteWriter w;
    w.U16(kEntries);
    for (int e = 0; e < kEntries; ++e) {
      const uint16_t first = static_cast<uint16_t>((e * 7 + r) % kSheets);
      w.U16(0).U16(first).U16(static_cast<uint16_t>(std::min(first + 3, kSheets - 1)));
    }
    b.Record(kExternSheet, w.Data());
  }
  b.Eof();
  ReadOutcome outcome = ReadWithinBound(WorkbookFile(b));
  ASSERT_EQ(outcome.result, 1);
  // The last record's entries stand.
  for (int e : {0, 1, 685, kEntries - 1}) {
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_EQ(outcome.book->ExternSheets().GetSheetRange(e + 1, first, last), 1) << e;
    const int expected = (e * 7 + kRecords - 1) % kSheets + 1;
    EXPECT_EQ(first, expected) << e;
    EXPECT_EQ(last, std::min(expected + 3, kSheets)) << e;
  }
}

// Tens of thousands of links and tooltips that name ranges no link has:
// each tooltip finds the latest link of its range in one step.
TEST(FileNamedCosts, TooltipsFindTheirLinkInOneStep) {
  constexpr uint16_t kLinks = 20000;
  auto range = [](ByteWriter& w, uint16_t row) { w.U16(row).U16(row).U16(1).U16(2); };
  std::vector<uint8_t> file = OneSheetFile([&](BiffBuilder& b) {
    for (uint16_t i = 0; i < kLinks; ++i) {
      ByteWriter link;
      range(link, i);
      link.U32(0xC0FFEE00u + i);
      b.Record(kHyperlink, link.Data());
    }
    ByteWriter again;  // a second link of row 7's range
    range(again, 7);
    again.U32(7);
    b.Record(kHyperlink, again.Data());
    for (uint16_t i = 0; i < kLinks; ++i) {
      ByteWriter tip;
      tip.U16(kHyperlinkTooltip);
      range(tip, static_cast<uint16_t>(i < 3 ? i * 7 : 40000 + i));
      tip.Utf16(u"tip").U16(0);
      b.Record(kHyperlinkTooltip, tip.Data());
    }
  });
  ReadOutcome outcome = ReadWithinBound(file);
  ASSERT_EQ(outcome.result, 1);
  const TXLSCustomHyperlinks* links = outcome.book->Worksheets().Item(1)->ExistingHyperlinks();
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->Items.size(), kLinks + 1u);
  std::vector<size_t> with_tooltip;
  for (size_t i = 0; i < links->Items.size(); ++i) {
    if (!links->Items[i].Tooltip.empty()) with_tooltip.push_back(i);
  }
  // Rows 0 and 14 take theirs; row 7's goes to the later of its two links.
  EXPECT_EQ(with_tooltip, (std::vector<size_t>{0, 14, kLinks}));
  EXPECT_EQ(links->Items[kLinks].Tooltip, u"tip");
}

// A macro project whose hundreds of stream entries all name one long chain
// of sectors: copied whole, it would take hundreds of times the file.
// Streams of a sound file never share sectors, so their copies together
// never exceed the file; the project is left out, the read stands.
TEST(FileNamedCosts, MacroStreamsSharingOneChainAreNotCopiedOverAndOver) {
  constexpr int kEntries = 400;
  BiffBuilder b;
  b.Bof(biff::kBiff8, biff::kGlobals).BoundSheet(u"Sheet1").Eof();
  b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 4.5).Eof();
  CfbWriter writer;
  writer.AddStream("Workbook", b.Bytes());
  writer.AddStream("_VBA_PROJECT_CUR/big", PatternBytes(300000));
  for (int i = 0; i < kEntries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "_VBA_PROJECT_CUR/s%03d", i);
    writer.AddStream(name, {1});
  }
  CfbLayout layout;
  std::vector<uint8_t> file = writer.Build({}, &layout);
  const CfbLayout::Stream big = layout.streams.at("_VBA_PROJECT_CUR/big");
  for (int i = 0; i < kEntries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "_VBA_PROJECT_CUR/s%03d", i);
    PutLe32(file, layout.EntryOffset(name) + cfb::kEntryStart, big.start);
    PutLe32(file, layout.EntryOffset(name) + cfb::kEntrySize, 300000);
  }
  ReadOutcome outcome = ReadWithinBound(file);
  ASSERT_EQ(outcome.result, 1);
  EXPECT_EQ(CellText(*outcome.book, 1, 1, 1), "n:4.5");
  EXPECT_EQ(outcome.book->MacroStorage(), nullptr);

  // One entry naming the chain besides its own stream still fits.
  std::vector<uint8_t> twice = writer.Build({}, &layout);
  PutLe32(twice, layout.EntryOffset("_VBA_PROJECT_CUR/s000") + cfb::kEntryStart, big.start);
  PutLe32(twice, layout.EntryOffset("_VBA_PROJECT_CUR/s000") + cfb::kEntrySize, 300000);
  std::unique_ptr<TCompoundFile> root = TCompoundFile::OpenBuffer(twice);
  ASSERT_NE(root, nullptr);
  uint64_t budget = 700000;
  TXLSFileStorage project(u"_VBA_PROJECT_CUR");
  EXPECT_EQ(LoadFileStorage(project, *root, budget), 1);
  EXPECT_EQ(budget, 700000u - 2 * 300000u - (kEntries - 1));
  EXPECT_EQ(LoadFileStorageFrom(*root, u"_VBA_PROJECT_CUR"), nullptr);
}

// Filler records and one 64 KB SHRFMLA named by thousands of 27-byte
// FORMULA records: every cell would build its own tree of the 64 KB. Each
// holds the group's one compiled form instead, and the cells stop taking
// it once evaluating them all would walk many times the file's bytes of
// tokens: the read says it is not whole, and reading the value of every
// cell and the formula of some stays within the bound.
TEST(FileNamedCosts, SharedFormulaTreesStayWithinTheFilesSize) {
  std::vector<uint8_t> tokens;
  PutBalancedSum(tokens, 16000);
  constexpr int kCells = 2000;
  const std::vector<uint8_t> exp = {0x01, 0, 0, 0, 0};
  const std::vector<uint8_t> filler(8000, 0);
  std::vector<uint8_t> file = OneSheetFile([&](BiffBuilder& b) {
    for (int i = 0; i < 128; ++i) b.Record(0x00EF, filler);  // a record the reader passes by
    b.Record(biff::kFormula, FormulaBody(0, 0, exp));
    b.ShrFmla({0, 0xFFFF, 0, 0xFF}, 0, tokens);
    for (int i = 1; i <= kCells; ++i)
      b.Record(biff::kFormula, FormulaBody(static_cast<uint16_t>(i), 0, exp));
  });
  ResetPeakHeap();
  const size_t before = LiveHeapBytes();
  ReadOutcome outcome = ReadWorkbookBytes(file);
  ASSERT_EQ(outcome.result, -1);
  const TXLSCellHeap& heap = outcome.book->Worksheets().Item(1)->CellHeap();
  int formulas = 0;
  for (int row = 0; row <= kCells; ++row) {
    const bool formula = heap.GetCell(row, 0)->Kind == ckFormula;
    formulas += formula;
    ASSERT_EQ(CellText(*outcome.book, 1, row + 1, 1), formula ? "n:16000" : "Null") << row;
    if (formula && formulas % 64 == 1) {
      const TXLSRef<IXLSRange> cell = outcome.book->Worksheets().Item(1)->Cells()->Item(row + 1, 1);
      EXPECT_EQ(ValueText(cell->Formula()).rfind("a:=1+1+", 0), 0u) << row;
    }
  }
  EXPECT_GT(formulas, 400);
  EXPECT_LT(formulas, kCells);
  // The file's bytes are held twice around the read (here and in the image).
  EXPECT_LE(PeakHeapBytes() - before, ReadMemoryBound(file.size()) + file.size());
}

// Thousands of worksheets of one cell each: each sheet is added and named
// in one step and costs less than the 64 bytes per file byte its 60 bytes
// of records allow, without the rule's 64 MB.
TEST(FileNamedCosts, ManySmallSheetsCostLittleEach) {
  constexpr int kSheets = 10000;
  std::vector<std::u16string> names;
  for (int i = 1; i <= kSheets; ++i) names.push_back(Wide("S" + std::to_string(i)));
  const std::vector<uint8_t> file = WorkbookFile(
      SheetsStream(names, kSheets, [](BiffBuilder& b, int sheet) { b.Number(0, 0, 15, sheet); }));
  ResetPeakHeap();
  const size_t before = LiveHeapBytes();
  ReadOutcome outcome = ReadWorkbookBytes(file);
  const size_t held = PeakHeapBytes() - before - 2 * file.size();
  ASSERT_EQ(outcome.result, 1);
  // About 2.3 KB a sheet: its own 1.2 KB and the cell store's tables and
  // block for one cell (6.8 KB while the sheet held a table of 256 row
  // blocks).
  EXPECT_LE(held, 64 * file.size());
  ASSERT_EQ(outcome.book->Sheets().Count(), kSheets);
  EXPECT_EQ(CellText(*outcome.book, kSheets, 1, 1), "n:" + std::to_string(kSheets - 1));
}

// As many sheets as a list of 18-byte BOUNDSHEET records names, none with
// a substream: each sheet's fixed cost keeps the read within the rule (it
// took 224 MB for this 1.2 MB file while a sheet held its cell store's
// table of 256 row blocks).
TEST(FileNamedCosts, ManyEmptySheetsStayWithinTheRule) {
  constexpr int kSheets = 65000;
  std::vector<std::u16string> names;
  for (int i = 1; i <= kSheets; ++i) names.push_back(Wide("S" + std::to_string(i)));
  ReadOutcome outcome =
      ReadWithinBound(WorkbookFile(SheetsStream(names, 0, [](BiffBuilder&, int) {})));
  ASSERT_EQ(outcome.book->Sheets().Count(), kSheets);
  EXPECT_EQ(outcome.book->Sheets().Item(kSheets)->Name(), u"S65000");
}

// More sheets than 16 bits count: the last sheet's own cells stay its own.
TEST(FileNamedCosts, SheetPositionsBeyondSixteenBitsDoNotWrap) {
  constexpr int kSheets = 65537;
  const std::vector<uint8_t> absoluteB1 = {0x44, 0, 0, 1, 0x00};  // =$B$1
  std::vector<std::u16string> names;
  for (int i = 1; i <= kSheets; ++i) names.push_back(Wide("S" + std::to_string(i)));
  ReadOutcome outcome =
      ReadWithinBound(WorkbookFile(SheetsStream(names, kSheets, [&](BiffBuilder& b, int sheet) {
        if (sheet != 0 && sheet != kSheets - 1) return;
        b.Number(0, 1, 15, sheet == 0 ? 1 : 2);
        b.Record(biff::kFormula, FormulaBody(0, 0, absoluteB1));
      })));
  ASSERT_EQ(outcome.result, 1);
  ASSERT_EQ(outcome.book->Sheets().Count(), kSheets);
  EXPECT_EQ(outcome.book->Sheets().Item(kSheets)->Index(), kSheets);
  EXPECT_EQ(CellText(*outcome.book, 1, 1, 1), "n:1");
  EXPECT_EQ(CellText(*outcome.book, kSheets, 1, 1), "n:2");
}

struct OpenCase {
  const char* name;
  // Makes what stands at the path and returns the path to open.
  std::string (*make)(const std::string& path);
  const char* reason;
};

std::string MakeLargeZeros(const std::string& path) {
  return MakeSparseFile(path, uint64_t{2} << 30, {});
}

std::string MakeTooLargeWorkbook(const std::string& path) {
  const std::vector<uint8_t> sound = OneSheetFile([](BiffBuilder& b) { b.Number(0, 0, 15, 1); });
  return MakeSparseFile(path, TCompoundFile::kMaxFileBytes + 1, sound);
}

std::string MakeTooLargePackage(const std::string& path) {
  return MakeSparseFile(path, TCompoundFile::kMaxFileBytes + 1, {'P', 'K', 3, 4, 20, 0});
}

std::string MakeShort(const std::string& path) {
  return MakeSparseFile(path, 100, {0xD0, 0xCF});
}

// What stands at the path is looked at through the descriptor the read
// opens, once and without waiting: a FIFO with no writer (as one renamed
// over the workbook between a check and the open would be) ends the read
// at once; a large file ends it after its header.
const OpenCase kOpenCases[] = {
    {"FifoWithoutWriter", MakeFifo, "path names no regular file"},
    {"Folder", MakeFolder, "path names no regular file"},
    {"TwoGigabytesOfZeros", MakeLargeZeros, "no compound file signature"},
    {"LargerThanAnyWorkbook", MakeTooLargeWorkbook,
     "file larger than any workbook the reader holds"},
    {"ShorterThanAHeader", MakeShort, "file shorter than a compound file header"},
    {"PackageLargerThanAnyWorkbook", MakeTooLargePackage,
     "file larger than any workbook the reader holds"},
};

class OpenPaths : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenPaths, EndAtOnceWithTheirReason) {
  const TempFolder folder;
  const std::string path = GetParam().make(folder.File("book.xls"));
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  ResetPeakHeap();
  const size_t before = LiveHeapBytes();
  EXPECT_EQ(OpenWorkbook(*book, Wide(path)), -2);
  EXPECT_EQ(book->ReadReport().StopReason, GetParam().reason);
  EXPECT_LT(PeakHeapBytes() - before, size_t{1} << 20);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenPaths, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenPaths, ASoundFileOpensWithNoReason) {
  const TempFolder folder;
  const std::vector<uint8_t> sound = OneSheetFile([](BiffBuilder& b) { b.Number(0, 0, 15, 1); });
  const std::string path = MakeSparseFile(folder.File("book.xls"), sound.size(), sound);
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  EXPECT_EQ(OpenWorkbook(*book, Wide(path)), 1);
  EXPECT_EQ(book->ReadReport().StopReason, "");
  EXPECT_EQ(CellText(*book, 1, 1, 1), "n:1");
}

}  // namespace
}  // namespace tarnwick::test
