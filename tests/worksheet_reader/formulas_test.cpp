// Formula cells: compiled from their token arrays and computed when read;
// shared formulas given to every cell of their group, also to the cells
// read before the group's SHRFMLA record; array formulas given to every
// cell of their range.
#include <gtest/gtest.h>

#include "model/cell_values.h"
#include "styles/xf_list.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

constexpr uint16_t kString = 519;
constexpr uint16_t kArray = 545;

std::vector<uint8_t> Int(uint16_t value) {
  return ByteWriter().U8(0x1E).U16(value).Data();
}

std::vector<uint8_t> Exp(uint16_t row, uint16_t col) {
  return ByteWriter().U8(0x01).U16(row).U16(col).Data();
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// BIFF8 ptgRefN: the cell at the given offsets from the formula's cell.
std::vector<uint8_t> RefN8(int16_t rows, int8_t cols) {
  return ByteWriter()
      .U8(0x2C)
      .U16(static_cast<uint16_t>(rows))
      .U16(static_cast<uint16_t>(0xC000 | static_cast<uint8_t>(cols)))
      .Data();
}

// BIFF5 ptgRefN: a 14-bit row offset with the relative flags above it, a
// column byte.
std::vector<uint8_t> RefN5(int16_t rows, int8_t cols) {
  return ByteWriter()
      .U8(0x2C)
      .U16(static_cast<uint16_t>(0xC000 | (rows & 0x3FFF)))
      .U8(static_cast<uint8_t>(cols))
      .Data();
}

const std::vector<uint8_t> kAdd = {0x03};
const std::vector<uint8_t> kSub = {0x04};
const std::vector<uint8_t> kMul = {0x05};

// =<the cell above>*2 + LEN("ab") - 2 (ptgStr, BIFF8 with its flags byte;
// ptgFuncV LEN): a function the reader leaves to the tree.
std::vector<uint8_t> DoubleWithText(uint16_t version, const std::vector<uint8_t>& above) {
  ByteWriter text;
  text.U8(0x17).U8(2);
  if (version == biff::kBiff8) text.U8(0);
  text.U8('a').U8('b');
  return Join({above, Int(2), kMul, text.Data(), {0x41, 32, 0}, kAdd, Int(2), kSub});
}

// =<the cell above>*2 + 1 + 1 ... (20 of them) - 20: 45 nodes, more than
// the reader decodes straight.
std::vector<uint8_t> DoubleLong(const std::vector<uint8_t>& above) {
  std::vector<uint8_t> tokens = Join({above, Int(2), kMul});
  for (int i = 0; i < 20; ++i) tokens = Join({tokens, Int(1), kAdd});
  return Join({tokens, Int(20), kSub});
}

TEST(FormulaCells, TokensAreCompiledAndComputedWhenRead) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    b.Number(0, 0, 15, 20);
    b.Formula(0, 1, 15, Join({Int(1), Int(2), {0x03}}), 99.0);  // =1+2, cached 99
    // ="A"&"B" with a STRING record holding a different cached text.
    b.Formula(0, 2, 15,
              Join({ByteWriter().U8(0x17).U8(1).U8(0).Latin1(u"A").Data(),
                    ByteWriter().U8(0x17).U8(1).U8(0).Latin1(u"B").Data(),
                    {0x08}}));
    b.Record(kString, ByteWriter().U16(2).U8(0).Latin1(u"ZZ").Data());
    // =A1*2 through an absolute reference.
    b.Formula(0, 3, 15, Join({ByteWriter().U8(0x24).U16(0).U16(0).Data(), Int(2), kMul}));
  });
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(RowValues(read.Sheet(1), 1, 2, 4), (std::vector<std::string>{"n:3", "a:AB", "n:40"}));
  EXPECT_EQ(read.Sheet(1).CellHeap().GetCell(0, 1)->Kind, ckFormula);
}

// The file's saved result stands in where the calculator cannot evaluate:
// tokens that do not read, an array and a table formula, a function not
// evaluated. A number, a boolean and a text (in the STRING record after its
// FORMULA) are kept; an error, or no result at all (python3-xlwt's empty
// text), leaves the cell reading Null, unreadable tokens a formatted blank.
TEST(FormulaCells, SavedResultsStandInForWhatIsNotEvaluated) {
  const std::vector<uint8_t> median =
      Join({Int(1), Int(2), ByteWriter().U8(0x42).U8(2).U16(227).Data()});  // MEDIAN(1;2)
  auto saved = [](uint8_t type, uint8_t value) {
    return ByteWriter().U8(type).U8(0).U8(value).U8(0).U8(0).U8(0).U16(0xFFFF).Data();
  };
  auto formula = [](uint16_t row, const std::vector<uint8_t>& result,
                    const std::vector<uint8_t>& tokens) {
    return Join({ByteWriter().U16(row).U16(0).U16(16).Data(), result,
                 ByteWriter().U16(0).U32(0).U16(static_cast<uint16_t>(tokens.size())).Data(),
                 tokens});
  };
  ReadOutcome read = ReadOneSheet(
      biff::kBiff8,
      [](BiffBuilder& g) {
        for (int i = 0; i < 17; ++i) g.Xf(0, 0, i < 15);
      },
      [&](BiffBuilder& b) {
        b.Formula(0, 0, 16, std::vector<uint8_t>{0xFF, 0xFF}, 5.0);
        // An array formula: ptgExp to its first cell, then ARRAY.
        b.Formula(1, 0, 16, Exp(1, 0), 6.0);
        b.Record(kArray, Join({ByteWriter().U16(1).U16(1).U8(0).U8(0).U16(0).U32(0).U16(3).Data(),
                               Int(4)}));
        // A table formula.
        b.Formula(2, 0, 16, ByteWriter().U8(0x02).U16(2).U16(0).Data(), 7.0);
        b.Formula(3, 0, 16, median, 1.5);
        b.Record(biff::kFormula, formula(4, saved(1, 1), median));  // TRUE
        b.Record(biff::kFormula, formula(5, saved(0, 0), median));  // a text
        b.Record(kString, ByteWriter().U16(3).U8(0).Latin1(u"mid").Data());
        b.Record(biff::kFormula, formula(6, saved(2, 7), median));  // #DIV/0!
        b.Formula(7, 0, 16, median);                                // none
        b.Formula(8, 0, 16, std::vector<uint8_t>{0xFF, 0xFF});      // none
        b.Formula(9, 0, 16, Join({Int(1), Int(2), {0x03}}), 99.0);  // evaluated: 3
      });
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(RowValues(read.Sheet(1), 1, 1, 1), std::vector<std::string>{"n:5"});
  const std::vector<std::string> expected = {"n:5",   "n:6",  "n:7",  "n:1.5", "b:TRUE",
                                             "s:mid", "Null", "Null", "Null",  "n:3"};
  for (int row = 0; row < 10; ++row) {
    SCOPED_TRACE(row);
    const TXLSCellRef* cell = read.Sheet(1).CellHeap().GetCell(row, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Kind, row == 8 ? ckBlank : ckFormula);
    EXPECT_EQ(cell->XF, 16);
    EXPECT_EQ(RowValues(read.Sheet(1), row + 1, 1, 1), std::vector<std::string>{expected[row]});
  }
}

// An array formula (ptgExp in each cell of its range, the ARRAY record
// after the top-left one's FORMULA): every cell of the range shows it as
// {=...} and reads its own saved result. A cell outside the range, and the
// cells of a damaged ARRAY (too short, its range upside down, tokens that
// do not read), keep only their saved result.
TEST(FormulaCells, ArrayFormulaCellsShowItAndReadTheirSavedResults) {
  const auto array = [](uint16_t firstRow, uint16_t lastRow, uint8_t firstCol, uint8_t lastCol,
                        const std::vector<uint8_t>& tokens) {
    return Join({ByteWriter()
                     .U16(firstRow)
                     .U16(lastRow)
                     .U8(firstCol)
                     .U8(lastCol)
                     .U16(0)
                     .U32(0)
                     .U16(static_cast<uint16_t>(tokens.size()))
                     .Data(),
                 tokens});
  };
  // A1:A2 in the value class, times 10.
  const std::vector<uint8_t> tokens =
      Join({ByteWriter().U8(0x45).U16(0).U16(1).U16(0xC000).U16(0xC000).Data(), Int(10), kMul});
  ReadOutcome read = ReadOneSheet([&](BiffBuilder& b) {
    b.Number(0, 0, 15, 1);
    b.Number(1, 0, 15, 2);
    b.Formula(0, 1, 15, Exp(0, 1), 10.0);
    b.Record(kArray, array(0, 1, 1, 1, tokens));
    b.Formula(1, 1, 15, Exp(0, 1), 20.0);
    b.Formula(0, 2, 15, Exp(0, 1), 30.0);  // outside B1:B2
    b.Formula(0, 3, 15, Exp(0, 3), 40.0);
    b.Record(kArray, std::vector<uint8_t>(10, 0));
    b.Formula(0, 4, 15, Exp(0, 4), 50.0);
    b.Record(kArray, array(1, 0, 4, 4, tokens));
    b.Formula(0, 5, 15, Exp(0, 5), 60.0);
    b.Record(kArray, array(0, 0, 5, 5, {0xFF}));
  });
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  const std::vector<std::pair<std::string, std::string>> expected = {{"n:10", "a:{=A1:A2*10}"},
                                                                     {"n:30", "Null"},
                                                                     {"n:40", "Null"},
                                                                     {"n:50", "Null"},
                                                                     {"n:60", "Null"}};
  for (int col = 1; col <= 5; ++col) {
    SCOPED_TRACE(col);
    const TXLSCellRef* cell = sheet.CellHeap().GetCell(0, col);
    ASSERT_TRUE(cell && cell->Kind == ckFormula);
    EXPECT_EQ(RowValues(sheet, 1, col + 1, col + 1),
              std::vector<std::string>{expected[static_cast<size_t>(col - 1)].first});
    TXLSVariant text;
    ReadCellFormula(*cell, sheet, text);
    EXPECT_EQ(ValueText(text), expected[static_cast<size_t>(col - 1)].second);
  }
  const TXLSCellRef* second = sheet.CellHeap().GetCell(1, 1);
  ASSERT_TRUE(second && second->Kind == ckFormula);
  EXPECT_EQ(RowValues(sheet, 2, 2, 2), std::vector<std::string>{"n:20"});
  TXLSVariant text;
  ReadCellFormula(*second, sheet, text);
  EXPECT_EQ(ValueText(text), "a:{=A1:A2*10}");
}

// Row 1 holds 1..16; row 2 holds =A1*2 ... =P1*2 as one shared formula,
// some of its cells written before the SHRFMLA record.
TEST(FormulaCells, SharedFormulaFilledAcrossARow) {
  struct Case {
    const char* name;
    uint16_t version;
    std::vector<uint8_t> tokens;
    int before;  // cells of the group written before the SHRFMLA
    bool shape;  // the cells after it hold nodes compiled from the group's tree
  };
  const std::vector<Case> cases = {
      {"BIFF8, SHRFMLA after the first cell", biff::kBiff8, Join({RefN8(-1, 0), Int(2), kMul}), 1,
       false},
      {"BIFF8, SHRFMLA after five cells", biff::kBiff8, Join({RefN8(-1, 0), Int(2), kMul}), 5,
       false},
      {"BIFF8, SHRFMLA after every cell", biff::kBiff8, Join({RefN8(-1, 0), Int(2), kMul}), 16,
       false},
      {"BIFF5", biff::kBiff5, Join({RefN5(-1, 0), Int(2), kMul}), 3, false},
      // Arrays whose cells share the nodes compiled from the group's tree.
      {"BIFF8, a text function", biff::kBiff8, DoubleWithText(biff::kBiff8, RefN8(-1, 0)), 5, true},
      {"BIFF8, 45 nodes", biff::kBiff8, DoubleLong(RefN8(-1, 0)), 1, true},
      {"BIFF8, 45 nodes, SHRFMLA after every cell", biff::kBiff8, DoubleLong(RefN8(-1, 0)), 16,
       true},
      {"BIFF5, a text function", biff::kBiff5, DoubleWithText(biff::kBiff5, RefN5(-1, 0)), 3, true},
      {"BIFF5, 45 nodes", biff::kBiff5, DoubleLong(RefN5(-1, 0)), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome read = ReadOneSheet(
        [&c](BiffBuilder& b) {
          for (uint16_t col = 0; col < 16; ++col) b.Number(0, col, 15, col + 1);
          for (uint16_t col = 0; col < 16; ++col) {
            if (col == c.before) b.ShrFmla({1, 1, 0, 15}, 16, c.tokens);
            b.Formula(1, col, 15, Exp(1, 0));
          }
          if (c.before == 16) b.ShrFmla({1, 1, 0, 15}, 16, c.tokens);
        },
        c.version);
    ASSERT_EQ(read.result, 1);
    std::vector<std::string> expected;
    for (int col = 1; col <= 16; ++col) expected.push_back("n:" + std::to_string(2 * col));
    EXPECT_EQ(RowValues(read.Sheet(1), 2, 1, 16), expected);
    if (c.before < 16) {
      const TXLSTokenArray* nodes =
          read.Sheet(1).CellHeap().GetCell(1, 15)->Formula()->TokenArray();
      ASSERT_NE(nodes, nullptr);
      EXPECT_EQ(nodes->FromShape(), c.shape);
      EXPECT_EQ(nodes->OfTree(), c.shape);
      EXPECT_EQ(read.Sheet(1).CellHeap().GetCell(1, 15)->Formula()->AlwaysEvaluated(), !c.shape);
    }
  }
}

// A shared MEDIAN(1;2), which the calculator does not evaluate, down A1:A3:
// each cell reads the result its own record saved, the cells after the
// SHRFMLA through the nodes compiled once from the group's tree.
TEST(FormulaCells, SavedResultsStandInForASharedFormulaNotEvaluated) {
  const std::vector<uint8_t> median =
      Join({Int(1), Int(2), ByteWriter().U8(0x42).U8(2).U16(227).Data()});
  ReadOutcome read = ReadOneSheet([&](BiffBuilder& b) {
    for (uint16_t row = 0; row < 3; ++row) {
      b.Formula(row, 0, 15, Exp(0, 0), 1.5 + row);
      if (row == 0) b.ShrFmla({0, 2, 0, 0}, 3, median);
    }
  });
  ASSERT_EQ(read.result, 1);
  for (int row = 1; row <= 3; ++row)
    EXPECT_EQ(RowValues(read.Sheet(1), row, 1, 1),
              std::vector<std::string>{"n:" + std::to_string(row) + ".5"});
  EXPECT_TRUE(read.Sheet(1).CellHeap().GetCell(2, 0)->Formula()->TokenArray()->FromShape());
}

// A FORMULA record that creates its cell ends as one stored over a blank
// of the same format, which takes the model's general steps: the same kind,
// value, format, merge flags, XF uses and cell count, and the formula freed
// once with the sheet. The cell is on row 2, with a formula of its own or
// as the second cell of a shared formula (=the cell two rows down, times
// 2), in and out of a merged area (A2:B2, A2 its first cell).
TEST(FormulaCells, AFormulaRecordMakingItsCellEndsAsOneOverABlank) {
  struct Case {
    const char* name;
    bool merged;
    uint16_t col;
    bool shared;
  };
  const std::vector<Case> cases = {
      {"own", false, 0, false},
      {"own, past a block", false, 40, false},
      {"own, merged first", true, 0, false},
      {"own, merged other", true, 1, false},
      {"shared", false, 0, true},
      {"shared, merged first", true, 0, true},
      {"shared, merged other", true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = [&c](bool blankBefore) {
      return ReadOneSheet(
          biff::kBiff8,
          [](BiffBuilder& g) {
            for (int i = 0; i < 17; ++i) g.Xf(0, 0, i < 15);
          },
          [&](BiffBuilder& b) {
            if (c.merged) b.MergedCells({{1, 1, 0, 1}});
            for (uint16_t row = 0; row < 4; ++row)
              if (row != 1) b.Number(row, c.col, 15, row + 1);
            if (blankBefore) b.Blank(1, c.col, 16);
            if (c.shared) {
              b.Formula(0, c.col, 15, Exp(0, c.col));
              b.ShrFmla({0, 1, c.col, c.col}, 2, Join({RefN8(2, 0), Int(2), kMul}));
              b.Formula(1, c.col, 16, Exp(0, c.col));
            } else {
              b.Formula(1, c.col, 16, Join({Int(1), Int(2), {0x03}}));
            }
          });
    };
    ReadOutcome made = read(false);
    ReadOutcome overBlank = read(true);
    ASSERT_EQ(made.result, 1);
    ASSERT_EQ(overBlank.result, 1);
    const TXLSCellRef* m = made.Sheet(1).CellHeap().GetCell(1, c.col);
    const TXLSCellRef* o = overBlank.Sheet(1).CellHeap().GetCell(1, c.col);
    ASSERT_TRUE(m && o);
    EXPECT_EQ(m->Kind, ckFormula);
    EXPECT_EQ(m->Kind, o->Kind);
    EXPECT_EQ(m->XF, o->XF);
    EXPECT_EQ(m->Merged, o->Merged);
    EXPECT_EQ(m->MergeMaster, o->MergeMaster);
    const std::string value = ValueAt(made.Sheet(1), 2, c.col + 1);
    EXPECT_EQ(value, ValueAt(overBlank.Sheet(1), 2, c.col + 1));
    EXPECT_EQ(value, c.merged && c.col == 1 ? "Null" : c.shared ? "n:8" : "n:3");
    EXPECT_EQ(made.Sheet(1).CellHeap().CellCount(), overBlank.Sheet(1).CellHeap().CellCount());
    ExpectSameXFUses(made.Book().Styles(), overBlank.Book().Styles(), "");
  }
}

TEST(FormulaCells, SharedFormulaReachesOnlyBlankCellsOfItsRange) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    b.Number(0, 0, 15, 5).Number(0, 1, 15, 6).Number(0, 2, 15, 7);
    b.Formula(1, 0, 15, Exp(1, 0));
    b.Formula(1, 1, 15, Exp(1, 0));
    b.Number(1, 1, 15, 100);         // B2 is given a number before the SHRFMLA arrives
    b.Formula(1, 4, 15, Exp(1, 0));  // E2 lies outside the group
    b.Formula(2, 0, 15, Exp(9, 9));  // no such group
    b.ShrFmla({1, 1, 0, 2}, 3, Join({RefN8(-1, 0), Int(2), kMul}));
    b.Formula(1, 2, 15, Exp(1, 0));
    b.Formula(1, 3, 15, Exp(1, 0));  // D2 lies outside the group
  });
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(RowValues(read.Sheet(1), 2, 1, 5),
            (std::vector<std::string>{"n:10", "n:100", "n:14", "Null", "Null"}));
  EXPECT_EQ(ValueAt(read.Sheet(1), 3, 1), "Null");
}

TEST(FormulaCells, SharedFormulasBelongToTheirSheet) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"One", u"Two"});
  b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 3);
  b.Formula(1, 0, 15, Exp(1, 0)).ShrFmla({1, 2, 0, 0}, 2, Join({RefN8(-1, 0), Int(2), kMul}));
  b.Eof();
  b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 4);
  b.Formula(2, 0, 15, Exp(1, 0)).Eof();
  ReadOutcome read = ReadBuilt(b);
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(ValueAt(read.Sheet(1), 2, 1), "n:6");
  EXPECT_EQ(ValueAt(read.Sheet(2), 3, 1), "Null");
}

TEST(FormulaCells, CutSharedFormulaRecordsArePassedOver) {
  const std::vector<uint8_t> tokens = Join({RefN8(-1, 0), Int(2), kMul});
  const std::vector<uint8_t> full = ByteWriter()
                                        .U16(1)
                                        .U16(1)
                                        .U8(0)
                                        .U8(0)
                                        .U8(0)
                                        .U8(1)
                                        .U16(static_cast<uint16_t>(tokens.size()))
                                        .Raw(tokens)
                                        .Data();
  for (size_t size = 1; size <= full.size(); ++size) {
    SCOPED_TRACE(size);
    ReadOutcome read = ReadOneSheet([&](BiffBuilder& b) {
      b.Number(0, 0, 15, 21);
      b.Formula(1, 0, 15, Exp(1, 0));
      b.Record(biff::kShrFmla, std::vector<uint8_t>(full.begin(), full.begin() + size));
    });
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(ValueAt(read.Sheet(1), 2, 1), size == full.size() ? "n:42" : "Null");
  }
}

// A read moves the recalculation stamp: the formulas it brings compute from
// the cells it stored, not from anything cached before it, and a value set
// after it is seen by them.
TEST(FormulaCells, AReadMovesTheRecalculationStamp) {
  BiffBuilder b(biff::kBiff8);
  WriteGlobals(b, biff::kBiff8, {u"Sheet"});
  b.Bof(biff::kBiff8, biff::kWorksheet);
  b.Number(0, 0, 15, 20);
  b.Number(1, 0, 15, 1);
  b.Formula(0, 1, 15, Join({ByteWriter().U8(0x24).U16(0).U16(0).Data(), Int(2), kMul}));  // =A1*2
  b.Eof();

  TXLSRef<TXLSWorkbook> book = NewWorkbook();
  IXLSWorksheet* before = book->Worksheets().Add();
  before->Cells()->Item(1, 1)->SetValue(TXLSVariant::Double(7));
  before->Cells()->Item(1, 2)->SetValue(TXLSVariant::Wide(u"=A1*3"));
  EXPECT_EQ(ValueAt(*before, 1, 2), "n:21");
  const uint32_t stamp = book->RecalcStamp();

  int format = 0;
  ASSERT_EQ(ReadCodeNumber(ReadWorkbookBuffer(
                               *book, CfbWriter().AddStream("Workbook", b.Bytes()).Build(), format)
                               .Code()),
            1);
  EXPECT_NE(book->RecalcStamp(), stamp);
  IXLSWorksheet& sheet = *book->Sheets().Item(1);
  EXPECT_EQ(ValueAt(sheet, 1, 2), "n:40");
  sheet.Cells()->Item(1, 1)->SetValue(TXLSVariant::Double(4));
  EXPECT_EQ(ValueAt(sheet, 1, 2), "n:8");
}

}  // namespace
}  // namespace tarnwick::test
