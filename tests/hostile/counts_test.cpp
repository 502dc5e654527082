// Counts that the file names and its bytes do not back: an SST announcing
// more strings than it holds, MULRK and MULBLANK running past the last
// column, MERGEDCELLS counts beyond the body and areas as large as the
// sheet, FORMULA token lengths beyond the body, NOTE object ids never
// defined, and sheet lists longer or shorter than the worksheet substreams.
#include <gtest/gtest.h>

#include "hostile_support.h"
#include "model/cell_heap.h"
#include "support/cfb_writer.h"

namespace tarnwick::test {
namespace {

// Globals with an SST record of the given body (and CONTINUE bodies), one
// worksheet whose LABELSST cells A1, A2, ... take the given indexes.
std::vector<uint8_t> SstFile(const std::vector<std::vector<uint8_t>>& bodies,
                             const std::vector<uint32_t>& indexes) {
  BiffBuilder b;
  b.Bof(biff::kBiff8, biff::kGlobals).BoundSheet(u"Sheet1");
  b.Record(biff::kSst, bodies[0]);
  for (size_t i = 1; i < bodies.size(); ++i) b.Record(biff::kContinue, bodies[i]);
  b.Eof();
  b.Bof(biff::kBiff8, biff::kWorksheet);
  for (size_t i = 0; i < indexes.size(); ++i)
    b.LabelSst(static_cast<uint16_t>(i), 0, 15, indexes[i]);
  b.Eof();
  return WorkbookFile(b);
}

std::vector<std::string> LabelTexts(const std::vector<uint8_t>& file, size_t count) {
  ReadOutcome outcome = ReadWorkbookBytes(file);
  EXPECT_EQ(outcome.result, 1);
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i)
    texts.push_back(CellText(*outcome.book, 1, static_cast<int>(i) + 1, 1));
  return texts;
}

ByteWriter SstHead(uint32_t total, uint32_t unique) {
  ByteWriter w;
  w.U32(total).U32(unique);
  return w;
}

TEST(HostileSst, CountsBeyondItsBytesGiveTheStringsPresentAndEmptyTexts) {
  ByteWriter w = SstHead(0xFFFFFFFF, 0xFFFFFFFF);
  w.U16(2).U8(0).Latin1(u"ab").U16(2).U8(1).Utf16(u"cd");
  EXPECT_EQ(LabelTexts(SstFile({w.Data()}, {0, 1, 2, 0xFFFFFFFE, 0xFFFFFFFF}), 5),
            (std::vector<std::string>{"s:ab", "s:cd", "s:", "s:", "s:"}));
}

TEST(HostileSst, StringLongerThanItsBodiesKeepsWhatIsThere) {
  ByteWriter w = SstHead(2, 2);
  w.U16(0xFFFF).U8(0).Latin1(u"abc");
  ByteWriter next;
  next.U8(1).Utf16(u"de");
  EXPECT_EQ(LabelTexts(SstFile({w.Data(), next.Data()}, {0, 1}), 2),
            (std::vector<std::string>{"s:abcde", "s:"}));
}

TEST(HostileSst, RunsAndExtensionBeyondTheGroupEndTheTable) {
  ByteWriter w = SstHead(3, 3);
  w.U16(1).U8(0).Latin1(u"x");
  w.U16(1).U8(0x0C).U16(0xFFFF).U32(0xFFFFFFFF).Latin1(u"y");
  w.U16(1).U8(0).Latin1(u"z");
  EXPECT_EQ(LabelTexts(SstFile({w.Data()}, {0, 1, 2}), 3),
            (std::vector<std::string>{"s:x", "s:y", "s:"}));
}

TEST(HostileSst, HeaderCutByTheBodyEndStopsTheTable) {
  ByteWriter w = SstHead(2, 2);
  w.U16(1).U8(0).Latin1(u"x").U16(4);  // the second header lacks its option byte
  EXPECT_EQ(LabelTexts(SstFile({w.Data()}, {0, 1}), 2), (std::vector<std::string>{"s:x", "s:"}));
}

// One string of 65535 characters arriving one character per CONTINUE body:
// the work grows with the bytes, not with the square of the pieces.
TEST(HostileSst, StringInOneCharacterPiecesIsWholeAgain) {
  std::vector<std::vector<uint8_t>> bodies;
  ByteWriter first = SstHead(1, 1);
  first.U16(0xFFFF).U8(0).U8('a');
  bodies.push_back(first.Data());
  for (int i = 1; i < 0xFFFF; ++i) bodies.push_back({0, static_cast<uint8_t>('a' + i % 26)});
  ReadOutcome outcome = ReadWorkbookBytes(SstFile(bodies, {0}));
  ASSERT_EQ(outcome.result, 1);
  const TXLSVariant value = outcome.book->Worksheets().Item(1)->Cells()->Item(1, 1)->Value();
  ASSERT_EQ(value.AsWide().size(), 0xFFFFu);
  EXPECT_EQ(value.AsWide()[27], u'b');
}

struct CellsCase {
  const char* name;
  std::function<void(BiffBuilder&)> records;
  // Cells expected to exist (0-based) and the number of cells in the sheet.
  std::vector<std::pair<int, int>> present;
  uint32_t cellCount;
};

std::vector<uint8_t> MulRkBody(uint16_t row, uint16_t first, int entries, uint16_t last) {
  ByteWriter w;
  w.U16(row).U16(first);
  for (int i = 0; i < entries; ++i) w.U16(15).U32(0x192);
  w.U16(last);
  return w.Data();
}

std::vector<uint8_t> MulBlankBody(uint16_t row, uint16_t first, int entries, uint16_t last) {
  ByteWriter w;
  w.U16(row).U16(first);
  for (int i = 0; i < entries; ++i) w.U16(15);
  w.U16(last);
  return w.Data();
}

const CellsCase kCellsCases[] = {
    {"MulRkPastTheLastColumn",
     [](BiffBuilder& b) { b.Record(biff::kMulRk, MulRkBody(0, 250, 10, 259)); },
     {{0, 250}, {0, 255}},
     6},
    {"MulRkLastColumnFieldDisagrees",
     [](BiffBuilder& b) { b.Record(biff::kMulRk, MulRkBody(3, 0, 5, 1)); },
     {{3, 0}, {3, 4}},
     5},
    {"MulRkTooShortForOneEntry",
     [](BiffBuilder& b) {
       b.Record(biff::kMulRk, Words({0, 0, 15, 0, 0}));
     },
     {},
     0},
    {"MulRkFirstColumnBeyondTheSheet",
     [](BiffBuilder& b) { b.Record(biff::kMulRk, MulRkBody(0, 0xFFFF, 3, 1)); },
     {},
     0},
    {"MulBlankPastTheLastColumn",
     [](BiffBuilder& b) { b.Record(biff::kMulBlank, MulBlankBody(7, 254, 4000, 3)); },
     {{7, 254}, {7, 255}},
     2},
    {"MulBlankTooShortForOneEntry",
     [](BiffBuilder& b) {
       b.Record(biff::kMulBlank, Words({0, 0, 15}));
     },
     {},
     0},
    {"CellColumnBeyondTheSheet",
     [](BiffBuilder& b) {
       b.Number(0, 256, 15, 1).Rk(0, 0xFFFF, 15, 0x192).Label(0, 300, 15, u"x");
       b.Blank(0, 1000, 15).LabelSst(0, 256, 15, 0);
     },
     {},
     0},
};

class HostileCells : public ::testing::TestWithParam<CellsCase> {};

TEST_P(HostileCells, OnlyCellsInsideTheSheetAreStored) {
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile(GetParam().records));
  ASSERT_EQ(outcome.result, 1);
  const TXLSCellHeap& heap = outcome.book->Worksheets().Item(1)->CellHeap();
  for (const auto& [row, col] : GetParam().present)
    EXPECT_NE(heap.GetCell(row, col), nullptr) << row << "," << col;
  EXPECT_EQ(heap.CellCount(), GetParam().cellCount);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileCells, ::testing::ValuesIn(kCellsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TXLSRef<IXLSRange> At(ReadOutcome& outcome, int row, int col) {
  return outcome.book->Worksheets().Item(1)->Cells()->Item(row, col);
}

TEST(HostileMerges, CountBeyondTheBodyMergesOnlyTheEntriesPresent) {
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([](BiffBuilder& b) {
    b.Record(biff::kMergedCells, Words({1000, 0, 1, 0, 1, 5, 5}));
  }));
  ASSERT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.book->Worksheets().Item(1)->CellHeap().MergedAreas().Count(), 1);
  EXPECT_TRUE(outcome.book->Worksheets().Item(1)->GetRange(1, 1, 2, 2)->MergeCells());
}

// An area as large as the sheet: the master keeps its value, every other
// cell reads as Null, and the work is that of the cells present.
TEST(HostileMerges, AreaCoveringTheWholeSheet) {
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([](BiffBuilder& b) {
    b.Number(0, 0, 15, 1).Number(2, 3, 15, 2).Number(65535, 255, 15, 3);
    for (int i = 0; i < 200; ++i) b.Record(biff::kMergedCells, Words({1, 0, 0xFFFF, 0, 0xFF}));
  }));
  ASSERT_EQ(outcome.result, 1);
  EXPECT_EQ(ValueText(At(outcome, 1, 1)->Value()), "n:1");
  EXPECT_EQ(ValueText(At(outcome, 3, 4)->Value()), "Null");
  EXPECT_EQ(ValueText(At(outcome, 65536, 256)->Value()), "Null");
  EXPECT_TRUE(outcome.book->Worksheets().Item(1)->GetRange(1, 1, 65536, 256)->MergeCells());
}

// Thousands of entries over a sheet of fifty thousand cells, each naming
// an area that overlaps the first one (the whole sheet, or ever larger
// blocks): merged areas of a sound file never overlap, so only the first
// is applied, and the cells are visited once, not once per entry.
TEST(HostileMerges, OverlappingEntriesAfterTheFirstArePassedOver) {
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([](BiffBuilder& b) {
    for (uint16_t row = 0; row < 200; ++row) b.MulBlank(row, 0, std::vector<uint16_t>(256, 15));
    b.Number(0, 0, 15, 1).Number(0, 1, 15, 2).Number(150, 20, 15, 3);
    ByteWriter w;
    w.U16(8000).U16(0).U16(99).U16(0).U16(9);
    for (uint16_t i = 1; i < 8000; ++i) {
      if (i % 2) {
        w.U16(0).U16(0xFFFF).U16(0).U16(0xFF);
      } else {
        w.U16(0).U16(static_cast<uint16_t>(99 + i)).U16(0).U16(static_cast<uint16_t>(9 + i % 200));
      }
    }
    b.Record(biff::kMergedCells, w.Data());
  }));
  ASSERT_EQ(outcome.result, 1);
  IXLSWorksheet& sheet = *outcome.book->Worksheets().Item(1);
  EXPECT_EQ(sheet.CellHeap().MergedAreas().Count(), 1);
  EXPECT_TRUE(sheet.GetRange(1, 1, 100, 10)->MergeCells());
  EXPECT_EQ(ValueText(At(outcome, 1, 1)->Value()), "n:1");
  EXPECT_EQ(ValueText(At(outcome, 1, 2)->Value()), "Null");
  EXPECT_EQ(ValueText(At(outcome, 151, 21)->Value()), "n:3");
}

TEST(HostileMerges, ReversedAndOutsideCornersAreOrderedAndClamped) {
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([](BiffBuilder& b) {
    b.Record(biff::kMergedCells, Words({2, 4, 2, 3, 1, 10, 12, 300, 400}));
  }));
  ASSERT_EQ(outcome.result, 1);
  IXLSWorksheet& sheet = *outcome.book->Worksheets().Item(1);
  EXPECT_TRUE(sheet.GetRange(3, 2, 5, 4)->MergeCells());
  EXPECT_TRUE(sheet.GetRange(11, 256, 13, 256)->MergeCells());
}

// FORMULA records whose token arrays the compiler cannot accept leave a
// blank cell with the record's format; one whose token length runs past
// its body is a damaged record and is passed over.
TEST(HostileFormulaRecords, UnreadableTokensLeaveBlankCellsAndLengthsBeyondTheBodyNone) {
  struct TokenCase {
    std::vector<uint8_t> tokens;
    uint16_t length;
    bool cell;
  };
  const std::vector<TokenCase> cases = {
      {{0x1E, 7, 0}, 1000, false},          // the length runs past the body
      {{0x1E, 7, 0}, 0xFFFF, false},        // as far as a length goes
      {{}, 0, true},                        // no token at all
      {{0x1E, 7}, 2, true},                 // ptgInt cut in its operand
      {{0x1F, 0, 0, 0}, 4, true},           // ptgNum cut
      {{0x17, 200, 0, 'a'}, 4, true},       // ptgStr longer than the array
      {{0x19, 0x04, 0xFF, 0xFF}, 4, true},  // ptgAttr choose, its jump table missing
      {{0x1E, 7, 0, 0x1E, 8, 0}, 6, true},  // two operands and no operator
  };
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([&](BiffBuilder& b) {
    for (size_t i = 0; i < cases.size(); ++i) {
      ByteWriter w;
      w.U16(static_cast<uint16_t>(i)).U16(0).U16(16).NoSavedResult().U16(0).U32(0);
      w.U16(cases[i].length).Raw(cases[i].tokens);
      b.Record(biff::kFormula, w.Data());
    }
  }));
  ASSERT_EQ(outcome.result, 1);
  const TXLSCellHeap& heap = outcome.book->Worksheets().Item(1)->CellHeap();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const int row = static_cast<int>(i);
    const TXLSCellRef* cell = heap.GetCell(row, 0);
    if (!cases[i].cell) {
      EXPECT_EQ(cell, nullptr);
      continue;
    }
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Kind, ckBlank);
    EXPECT_EQ(ValueText(At(outcome, row + 1, 1)->Value()), "Null");
    EXPECT_EQ(outcome.book->Worksheets().Item(1)->GetEffectiveXF(row, 0), 16);
  }
}

TEST(HostileNotes, ObjectIdNeverDefinedGivesAnEmptyComment) {
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([](BiffBuilder& b) {
    b.Number(0, 0, 15, 1);
    b.Record(0x001C, Words({0, 0, 0, 99, 0}));
    b.Record(0x001C, Words({65535, 255, 0, 0xFFFF, 0}));
  }));
  ASSERT_EQ(outcome.result, 1);
  TXLSComment* comment = At(outcome, 1, 1)->ExistingComment();
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->Text, u"");
  ASSERT_NE(At(outcome, 65536, 256)->ExistingComment(), nullptr);
}

// One long comment text named by thousands of NOTE records: a drawing
// object belongs to one comment, so the first NOTE takes the text and the
// others get the empty one, instead of a copy of it each.
TEST(HostileNotes, ObjectTextNamedByManyNotesGoesToTheFirst) {
  const std::u16string text(30000, u'n');
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([&](BiffBuilder& b) {
    b.Record(0x00EC, std::vector<uint8_t>{0x0F, 0, 0x04, 0xF0, 0, 0, 0, 0});
    std::vector<uint8_t> obj(23, 0);
    obj[0] = 0x15;
    obj[2] = 0x12;
    obj[4] = 0x19;
    obj[6] = 7;  // object id 7
    b.Record(0x005D, obj);
    b.Record(0x00EC, std::vector<uint8_t>{0, 0, 0x0D, 0xF0, 0, 0, 0, 0});
    std::vector<uint8_t> txo(18, 0);
    txo[0] = 0x12;
    txo[1] = 2;
    b.Record(0x01B6, txo);
    ByteWriter chars;
    chars.U8(0).Latin1(text);
    b.Record(biff::kContinue, chars.Data());
    for (uint16_t i = 0; i < 5000; ++i) {
      b.Record(0x001C,
               Words({static_cast<uint16_t>(i / 256), static_cast<uint16_t>(i % 256), 0, 7}));
    }
  }));
  ASSERT_EQ(outcome.result, 1);
  ASSERT_NE(At(outcome, 1, 1)->ExistingComment(), nullptr);
  EXPECT_EQ(At(outcome, 1, 1)->ExistingComment()->Text, text);
  ASSERT_NE(At(outcome, 1, 2)->ExistingComment(), nullptr);
  EXPECT_EQ(At(outcome, 1, 2)->ExistingComment()->Text, u"");
  ASSERT_NE(At(outcome, 20, 136)->ExistingComment(), nullptr);
}

struct SheetListCase {
  const char* name;
  std::vector<std::u16string> names;
  int substreams;
  int sheets;
  std::vector<std::string> firstCells;  // A1 of each sheet of the collection
};

const SheetListCase kSheetListCases[] = {
    {"LongerThanTheSubstreams", {u"One", u"Two", u"Three"}, 1, 3, {"n:1", "Null", "Null"}},
    {"ShorterThanTheSubstreams", {u"One"}, 3, 1, {"n:1"}},
    {"NoSheetForTheSubstreams", {}, 2, 0, {}},
    {"NoSubstreams", {u"One", u"Two"}, 0, 2, {"Null", "Null"}},
};

class HostileSheetList : public ::testing::TestWithParam<SheetListCase> {};

// Substream n fills sheet n; substreams beyond the list touch no sheet.
TEST_P(HostileSheetList, SubstreamsFillTheSheetsByOrder) {
  const SheetListCase& c = GetParam();
  BiffBuilder b =
      SheetsStream(c.names, c.substreams, [](BiffBuilder& s, int n) { s.Number(0, 0, 15, n + 1); });
  ReadOutcome outcome = ReadWorkbookBytes(WorkbookFile(b));
  EXPECT_EQ(outcome.result, 1);
  ASSERT_EQ(outcome.book->Worksheets().Count(), c.sheets);
  for (int i = 0; i < c.sheets; ++i)
    EXPECT_EQ(CellText(*outcome.book, i + 1, 1, 1), c.firstCells[static_cast<size_t>(i)]);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSheetList, ::testing::ValuesIn(kSheetListCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
