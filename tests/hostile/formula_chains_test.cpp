// Formulas built to exhaust the reader or the calculator: token arrays
// nested as deep as a record body allows, circular references, and chains
// of formula cells thousands long.
#include <gtest/gtest.h>

#include <string>

#include "formula/compiled_formula.h"
#include "hostile_support.h"
#include "model/cell_heap.h"
#include "peak_heap.h"

namespace tarnwick::test {
namespace {

// ptgRefV to a 0-based cell, both coordinates relative.
void PutRef(std::vector<uint8_t>& tokens, uint16_t row, uint8_t col) {
  tokens.insert(tokens.end(),
                {0x44, static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8), col, 0xC0});
}

constexpr size_t kMaxTokens = 0xFFFF - 22;  // what a record body leaves for tokens

struct DeepCase {
  const char* name;
  std::vector<uint8_t> tokens;
  const char* value;  // of A1
};

std::vector<uint8_t> IntThen(uint8_t op, size_t count, size_t width = 1,
                             std::vector<uint8_t> operand = {}) {
  std::vector<uint8_t> tokens = {0x1E, 7, 0};
  for (size_t i = 0; i < count; ++i) {
    tokens.insert(tokens.end(), operand.begin(), operand.end());
    tokens.push_back(op);
    for (size_t k = 1; k < width; ++k) tokens.push_back(k == 1 ? 20 : 0);
  }
  return tokens;
}

const DeepCase kDeepCases[] = {
    // Negations filling the whole body: far deeper than any tree is kept.
    {"NegationsFillingTheBody", IntThen(0x13, kMaxTokens - 3), "Null"},
    {"ParenthesesFillingTheBody", IntThen(0x15, kMaxTokens - 3), "Null"},
    // SQRT of SQRT of ... (ptgFuncV with its 16-bit id): 3 bytes a level.
    {"FunctionCallsFillingTheBody", IntThen(0x41, (kMaxTokens - 3) / 3, 3), "Null"},
    // 7 + 7 + 7 ...: a left-leaning chain of additions.
    {"AdditionsFillingTheBody", IntThen(0x03, (kMaxTokens - 3) / 4, 1, {0x1E, 7, 0}), "Null"},
    // Just within the deepest tree that is kept: the value is computed.
    {"NegationsJustWithinTheLimit", IntThen(0x13, 998), "n:7"},
};

class DeepTokens : public ::testing::TestWithParam<DeepCase> {};

TEST_P(DeepTokens, TooDeepLeavesABlankCellAndTheReadGoesOn) {
  const std::vector<uint8_t> body = FormulaBody(0, 0, GetParam().tokens);
  ASSERT_LE(body.size(), 0xFFFFu);
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([&](BiffBuilder& b) {
    b.Record(biff::kFormula, body);
    b.Number(1, 0, 15, 2);
  }));
  ASSERT_EQ(outcome.result, 1);
  EXPECT_EQ(CellText(*outcome.book, 1, 1, 1), GetParam().value);
  EXPECT_EQ(CellText(*outcome.book, 1, 2, 1), "n:2");
}

INSTANTIATE_TEST_SUITE_P(Cases, DeepTokens, ::testing::ValuesIn(kDeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CircularFormulas, EveryCellOfACircleReadsAsNull) {
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([](BiffBuilder& b) {
    std::vector<uint8_t> self;
    PutRef(self, 0, 0);  // A1 = A1
    b.Record(biff::kFormula, FormulaBody(0, 0, self));
    std::vector<uint8_t> toC;  // B1 = C1 + 1, C1 = B1 + 1
    PutRef(toC, 0, 2);
    toC.insert(toC.end(), {0x1E, 1, 0, 0x03});
    b.Record(biff::kFormula, FormulaBody(0, 1, toC));
    std::vector<uint8_t> toB;
    PutRef(toB, 0, 1);
    toB.insert(toB.end(), {0x1E, 1, 0, 0x03});
    b.Record(biff::kFormula, FormulaBody(0, 2, toB));
    std::vector<uint8_t> sum = {0x25, 0, 0, 0xFF, 0xFF, 0, 0xC0, 0xFF, 0xC0};  // D1 = A1:IV65536
    b.Record(biff::kFormula, FormulaBody(0, 3, sum));
  }));
  ASSERT_EQ(outcome.result, 1);
  for (int col = 1; col <= 4; ++col) EXPECT_EQ(CellText(*outcome.book, 1, 1, col), "Null") << col;
}

// A(n) = A(n+1) + 1 down to A5000 = 1. Read from its far end, each cell
// finds the next one's value cached; read from its near end, the chain is
// deeper than evaluation goes, so A1 reads as Null until the cells below
// it have been read.
TEST(FormulaChains, ChainOfFiveThousandCellsReadsFromItsFarEnd) {
  constexpr uint16_t kLength = 5000;
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([](BiffBuilder& b) {
    for (uint16_t row = 0; row + 1 < kLength; ++row) {
      std::vector<uint8_t> tokens;
      PutRef(tokens, static_cast<uint16_t>(row + 1), 0);
      tokens.insert(tokens.end(), {0x1E, 1, 0, 0x03});
      b.Record(biff::kFormula, FormulaBody(row, 0, tokens));
    }
    b.Number(kLength - 1, 0, 15, 1);
  }));
  ASSERT_EQ(outcome.result, 1);
  EXPECT_EQ(CellText(*outcome.book, 1, 1, 1), "Null");
  for (int row = kLength; row >= 1; --row) {
    ASSERT_EQ(CellText(*outcome.book, 1, row, 1), "n:" + std::to_string(kLength - row + 1)) << row;
  }
}

// Two hundred formulas that each sum all of rows 3 to 65536: every sum
// costs the cells that exist there, not the 16 million the area names.
TEST(FormulaChains, WholeSheetSumsCostTheCellsPresent) {
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([](BiffBuilder& b) {
    b.Number(2, 0, 15, 2).Number(65535, 255, 15, 1);
    const std::vector<uint8_t> sum = {0x25, 2, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0x19, 0x10, 0, 0};
    for (uint16_t col = 0; col < 200; ++col) b.Record(biff::kFormula, FormulaBody(1, col, sum));
  }));
  ASSERT_EQ(outcome.result, 1);
  for (int col = 1; col <= 200; ++col) EXPECT_EQ(CellText(*outcome.book, 1, 2, col), "n:3") << col;
}

// A balanced sum of count ones as postfix tokens: ptgInt 1 for the leaves,
// ptgAdd for the inner nodes, so the tree stays shallow.

// Row 0 holds the first cell of a shared formula (its SHRFMLA covering the
// whole sheet follows it); the cells of rows 1.. each refer to it.
std::vector<uint8_t> SharedFile(const std::vector<uint8_t>& shared, int cells) {
  const std::vector<uint8_t> exp = {0x01, 0, 0, 0, 0};  // ptgExp to A1
  return OneSheetFile([&](BiffBuilder& b) {
    b.Record(biff::kFormula, FormulaBody(0, 0, exp));
    b.ShrFmla({0, 0xFFFF, 0, 0xFF}, 0, shared);
    for (int i = 1; i <= cells; ++i) {
      b.Record(biff::kFormula, FormulaBody(static_cast<uint16_t>(i), 0, exp));
    }
  });
}

// One shared token array of 8 KB named by hundreds of 27-byte FORMULA
// records: each cell would compile its own copy of the 4000-node tree.
// Every cell holds the group's one compiled form instead, so all of them
// get their formula and the read stays within its bound.
TEST(SharedFormulas, LongSharedTokensNamedByManyCellsShareOneForm) {
  std::vector<uint8_t> tokens;
  PutBalancedSum(tokens, 2000);
  ASSERT_LE(tokens.size(), kMaxTokens - 10);
  constexpr int kCells = 200;
  const std::vector<uint8_t> file = SharedFile(tokens, kCells);
  ResetPeakHeap();
  const size_t before = LiveHeapBytes();
  ReadOutcome outcome = ReadWorkbookBytes(file);
  ASSERT_EQ(outcome.result, 1);
  const TXLSCellHeap& heap = outcome.book->Worksheets().Item(1)->CellHeap();
  ASSERT_NE(heap.GetCell(1, 0)->Formula()->TokenArray(), nullptr);
  for (int row = 0; row <= kCells; ++row) {
    const TXLSCellRef* cell = heap.GetCell(row, 0);
    ASSERT_NE(cell, nullptr) << row;
    ASSERT_EQ(cell->Kind, ckFormula) << row;
    // The first cell, read before the SHRFMLA, compiles its own.
    if (row > 0) {
      ASSERT_EQ(cell->Formula()->TokenArray(), heap.GetCell(1, 0)->Formula()->TokenArray()) << row;
    }
  }
  for (int row = 1; row <= kCells + 1; ++row)
    ASSERT_EQ(CellText(*outcome.book, 1, row, 1), "n:2000") << row;
  EXPECT_LE(PeakHeapBytes() - before, ReadMemoryBound(file.size()));
}

// A sound sheet that fills a formula of 81 nodes (165 bytes) down 30 000
// rows, B1 = A1 + 1 + 1 ..., as one shared formula: every cell reads its
// own row, and the read is whole.
TEST(SharedFormulas, LongSharedFormulaFilledDownASoundSheetReadsWhole) {
  constexpr int kRows = 30000;
  constexpr int kOnes = 40;
  std::vector<uint8_t> tokens = {0x2C, 0, 0, 0xFF, 0xC0};  // ptgRefN: same row, one column left
  PutBalancedSum(tokens, kOnes);
  tokens.push_back(0x03);
  ASSERT_GT(tokens.size(), 150u);
  const std::vector<uint8_t> exp = {0x01, 0, 0, 1, 0};  // ptgExp to B1
  ReadOutcome outcome = ReadWorkbookBytes(OneSheetFile([&](BiffBuilder& b) {
    for (int row = 0; row < kRows; ++row) {
      b.Number(static_cast<uint16_t>(row), 0, 15, row);
      b.Record(biff::kFormula, FormulaBody(static_cast<uint16_t>(row), 1, exp));
      if (row == 0) b.ShrFmla({0, kRows - 1, 1, 1}, 0, tokens);
    }
  }));
  ASSERT_EQ(outcome.result, 1);
  for (int row = 1; row <= kRows; ++row)
    ASSERT_EQ(CellText(*outcome.book, 1, row, 2), "n:" + std::to_string(row - 1 + kOnes)) << row;
  const TXLSRef<IXLSRange> last = outcome.book->Worksheets().Item(1)->Cells()->Item(kRows, 2);
  EXPECT_EQ(ValueText(last->Formula()).rfind("a:=A30000+", 0), 0u) << ValueText(last->Formula());
}

// A sound file's shared formula, as long as its cells' own records or a
// little longer, gives every cell its formula however many there are.
TEST(SharedFormulas, ShortSharedTokensReachEveryCell) {
  std::vector<uint8_t> tokens;
  PutBalancedSum(tokens, 20);  // 79 bytes
  constexpr int kCells = 20000;
  ReadOutcome outcome = ReadWorkbookBytes(SharedFile(tokens, kCells));
  ASSERT_EQ(outcome.result, 1);
  const TXLSCellHeap& heap = outcome.book->Worksheets().Item(1)->CellHeap();
  for (int row = 0; row <= kCells; ++row) ASSERT_EQ(heap.GetCell(row, 0)->Kind, ckFormula) << row;
  EXPECT_EQ(CellText(*outcome.book, 1, kCells + 1, 1), "n:20");
}

}  // namespace
}  // namespace tarnwick::test
