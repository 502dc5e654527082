// Formulas kept as token arrays are evaluated from their tokens; the tree
// the same tokens read as must give the same result code and value, and
// the same text, for every operand kind and shared-formula cell.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../calculator/calculator_test_support.h"
#include "formula/compiled_formula.h"
#include "formula_test_support.h"
#include "model/cell_heap.h"

namespace tarnwick {
namespace {

using test::N;
using test::S;
using test::ValueText;
using Tokens = std::vector<uint8_t>;

constexpr int kBiff8 = 0x600;
constexpr int kBiff5 = 0x500;

Tokens operator+(Tokens a, const Tokens& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// BIFF8 operands: a cell (value class) and an area (reference class), both
// relative; an integer; a double.
Tokens Cell(int row, int col, uint8_t id = 0x44) {
  return {id, static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8), static_cast<uint8_t>(col),
          0xC0};
}
Tokens Area(int firstRow, int lastRow, int firstCol, int lastCol, uint8_t id = 0x25) {
  return {id,
          static_cast<uint8_t>(firstRow),
          static_cast<uint8_t>(firstRow >> 8),
          static_cast<uint8_t>(lastRow),
          static_cast<uint8_t>(lastRow >> 8),
          static_cast<uint8_t>(firstCol),
          0xC0,
          static_cast<uint8_t>(lastCol),
          0xC0};
}
Tokens Int(int value) {
  return {0x1E, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}
Tokens Num(double value) {
  Tokens t(9);
  t[0] = 0x1F;
  std::memcpy(t.data() + 1, &value, sizeof value);
  return t;
}
Tokens Fold(int count, int id) {
  return {0x42, static_cast<uint8_t>(count), static_cast<uint8_t>(id), 0};
}

// A BIFF8 reference with its flags: 0x80 row relative, 0x40 column.
Tokens FlaggedRef(int row, int col, uint8_t flags, uint8_t id = 0x44) {
  return {id, static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8), static_cast<uint8_t>(col),
          flags};
}
Tokens FlaggedArea(int firstRow, int lastRow, int firstCol, int lastCol, uint8_t firstFlags,
                   uint8_t lastFlags) {
  return {0x25,
          static_cast<uint8_t>(firstRow),
          static_cast<uint8_t>(firstRow >> 8),
          static_cast<uint8_t>(lastRow),
          static_cast<uint8_t>(lastRow >> 8),
          static_cast<uint8_t>(firstCol),
          firstFlags,
          static_cast<uint8_t>(lastCol),
          lastFlags};
}

// EvaluatePlainCell against EvaluateCell on a fresh stamp each: where the
// plain read gives a number, the general one gives that number (to the
// sign of a zero) and caches what it caches. Counts the plain reads.
void ExpectPlainAsGeneral(test::CalcBook& book, TXLSCompiledFormula& formula,
                          const std::string& what, int& plainReads) {
  book.Book().AdvanceRecalcStamp();
  TXLSVariant general;
  const int code = book.Calc().EvaluateCell(book.Sheet(), formula, general);
  const std::string cached = ValueText(formula.CachedValue.Value());
  book.Book().AdvanceRecalcStamp();
  double x = 0;
  if (!book.Calc().EvaluatePlainCell(book.Sheet(), formula, x)) return;
  ++plainReads;
  EXPECT_EQ(code, kCalcOk) << what;
  ASSERT_EQ(general.Type(), VarType::Double) << what;
  EXPECT_EQ(std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(general.AsDouble())) << what;
  EXPECT_EQ(ValueText(formula.CachedValue.Value()), cached) << what;
  EXPECT_EQ(formula.Stamp, book.Book().RecalcStamp()) << what;
}

class TokenEvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_.Set("A1", N(3));
    book_.Set("B1", S("12"));
    book_.Set("C1", S("abc"));
    // D1 holds nothing.
    book_.Set("E1", TXLSVariant::Date(45000.5));
    book_.Set("F1", S("=1/0"));
    book_.Set("G1", S("=\"x\""));
    book_.Set("H1", N(0));
    book_.Set("A2", N(1e308));
    book_.Set("B2", N(-2.5));
    book_.Set("C2", S(""));
    // I1 refers to itself through its tokens; J1 to I1.
    Place(0, 8, Cell(0, 8) + Int(1) + Tokens{0x03});
    Place(0, 9, Cell(0, 8) + Int(2) + Tokens{0x05});
    book_.Set("IV65536", N(7));
  }

  void Place(int row, int col, const Tokens& tokens) {
    auto formula = book_.Calc().CompileRecord(*test::FormulaRecord(tokens), 20, kBiff8);
    ASSERT_TRUE(formula && formula->HasTokens());
    book_.Sheet().SetCellFormula(row, col, std::move(formula));
  }

  // Evaluates both forms on sheet 1 after a fresh stamp each.
  static std::string Outcome(test::CalcBook& book, TXLSCompiledFormula& formula) {
    book.Book().AdvanceRecalcStamp();
    TXLSVariant value;
    const int code = book.Calc().EvaluateFormula(1, formula, value);
    return std::to_string(code) + " " + ValueText(value);
  }

  void ExpectSame(TXLSCompiledFormula& tokens, TXLSCompiledFormula& tree, const std::string& what) {
    EXPECT_EQ(Outcome(book_, tokens), Outcome(book_, tree)) << what;
    EXPECT_EQ(book_.Calc().GetFormulaText(tokens), book_.Calc().GetFormulaText(tree)) << what;
  }

  void ExpectSameForRecord(const Tokens& tokens, const std::string& what, int version = kBiff8) {
    auto record = test::FormulaRecord(tokens);
    auto fromTokens = book_.Calc().CompileRecord(*record, 20, version);
    auto tree = book_.Calc().Compiler().ReadTokens(*record, 20, version);
    ASSERT_EQ(fromTokens != nullptr, tree != nullptr) << what;
    if (!tree) return;
    EXPECT_TRUE(fromTokens->HasTokens()) << what;
    TXLSCompiledFormula treeFormula(std::move(tree));
    ExpectSame(*fromTokens, treeFormula, what);
    ExpectPlainAsGeneral(book_, *fromTokens, what, plain_reads_);
  }

  test::CalcBook book_{1};
  int plain_reads_ = 0;
};

std::string Hex(const Tokens& tokens) {
  std::string text;
  for (uint8_t b : tokens) text += std::to_string(b) + " ";
  return text;
}

std::vector<Tokens> Operands() {
  std::vector<Tokens> operands;
  for (int col = 0; col <= 9; ++col) operands.push_back(Cell(0, col));
  operands.push_back(Cell(1, 0));
  operands.push_back(Cell(1, 1));
  operands.push_back(Cell(1, 2));
  operands.push_back(Cell(0, 0, 0x24));
  operands.push_back(Cell(65535, 255));
  operands.push_back(Area(0, 0, 0, 7));
  operands.push_back(Area(0, 1, 0, 2, 0x45));
  operands.push_back(Area(0, 0, 0, 0));
  operands.push_back(Area(1, 0, 1, 0));  // last corner before the first
  operands.push_back(Area(0, 0, 5, 6));  // cells with nothing
  operands.push_back(Area(0, 65535, 0, 255));
  operands.push_back(Int(0));
  operands.push_back(Int(7));
  operands.push_back(Num(-0.5));
  operands.push_back(Num(1e300));
  return operands;
}

TEST_F(TokenEvaluationTest, OperandsAlone) {
  for (const Tokens& x : Operands()) {
    ExpectSameForRecord(x, Hex(x));
    ExpectSameForRecord(x + Tokens{0x15}, Hex(x) + "()");
    ExpectSameForRecord(x + Tokens{0x13}, Hex(x) + "neg");
    ExpectSameForRecord(x + Tokens{0x14}, Hex(x) + "%");
    ExpectSameForRecord(x + Tokens{0x19, 0x40, 0, 0}, Hex(x) + "space");
    for (int id : {0, 4, 5, 6, 7}) ExpectSameForRecord(x + Fold(1, id), Hex(x) + "fold");
  }
}

TEST_F(TokenEvaluationTest, OperatorsOverEveryPairOfOperands) {
  const std::vector<Tokens> operands = Operands();
  for (const Tokens& x : operands) {
    for (const Tokens& y : operands) {
      for (uint8_t op = 0x03; op <= 0x07; ++op)
        ExpectSameForRecord(x + y + Tokens{op}, Hex(x) + Hex(y) + std::to_string(op));
      ExpectSameForRecord(x + y + Fold(2, 4), Hex(x) + Hex(y) + "SUM");
      ExpectSameForRecord(x + y + Fold(2, 7), Hex(x) + Hex(y) + "MAX");
      ExpectSameForRecord(x + Tokens{0x15} + y + Fold(2, 0), Hex(x) + Hex(y) + "COUNT");
    }
  }
  // The pairs of plain cells and numbers are read the plain way.
  EXPECT_GT(plain_reads_, 0);
}

TEST_F(TokenEvaluationTest, NestedForms) {
  const Tokens a = Cell(0, 0);
  const Tokens c = Cell(0, 2);
  const Tokens f = Cell(0, 5);
  const Tokens row = Area(0, 0, 0, 7);
  const std::vector<Tokens> cases = {
      a + Int(2) + Tokens{0x05} + Cell(0, 7) + Tokens{0x03},
      a + c + Tokens{0x05, 0x15} + f + Tokens{0x04},
      row + Fold(1, 4) + Int(1) + Tokens{0x03},
      row + a + Int(3) + Tokens{0x06} + Fold(2, 5) + Tokens{0x13},
      Fold(0, 4),
      Fold(0, 6) + Int(1) + Tokens{0x04},
      a + c + f + Fold(3, 4),
      f + c + Tokens{0x03},
      Cell(0, 9) + Int(1) + Tokens{0x04},
      Num(1e308) + Cell(1, 0) + Tokens{0x03},
      Area(1, 1, 0, 0) + Fold(1, 4) + Int(1) + Tokens{0x04},
      a + Tokens{0x15, 0x15, 0x13, 0x14} + row + Tokens{0x15} + Fold(2, 6),
  };
  for (const Tokens& tokens : cases) ExpectSameForRecord(tokens, Hex(tokens));
}

// Arrays the tokens cannot be evaluated from keep the tree as before, and
// unreadable ones stay unreadable.
TEST_F(TokenEvaluationTest, OtherArraysKeepTheirTree) {
  auto record = test::FormulaRecord(Int(1), 1);  // the integer runs past the length
  auto formula = book_.Calc().CompileRecord(*record, 20, kBiff8);
  ASSERT_TRUE(formula);
  EXPECT_FALSE(formula->HasTokens());
  EXPECT_FALSE(book_.Calc().CompileRecord(*test::FormulaRecord(Tokens{0x03}), 20, kBiff8));
  EXPECT_FALSE(book_.Calc().CompileRecord(*test::FormulaRecord(Int(1) + Int(2)), 20, kBiff8));
  auto text = book_.Calc().CompileRecord(*test::FormulaRecord({0x17, 1, 0, 'x'}), 20, kBiff8);
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->HasTokens());
}

TEST_F(TokenEvaluationTest, BiffFiveLayouts) {
  const Tokens a5 = {0x44, 0, 0xC0, 0};
  const Tokens b5 = {0x44, 0, 0xC0, 1};
  const Tokens row5 = {0x25, 0, 0xC0, 0, 0xC0, 0, 7};
  ExpectSameForRecord(a5 + b5 + Tokens{0x03}, "A1+B1", kBiff5);
  ExpectSameForRecord(row5, "A1:H1", kBiff5);
  ExpectSameForRecord(row5 + a5 + Fold(2, 6), "MIN", kBiff5);
}

// A shared formula's cells, its N forms moving with them (wrapping at the
// sheet's edges) and its plain forms staying, in both layouts: the cells
// place the nodes their array decoded to once.
TEST_F(TokenEvaluationTest, SharedFormulaCells) {
  auto refN = [](int rowOffset, int colOffset) {
    return Tokens{0x4C, static_cast<uint8_t>(rowOffset), static_cast<uint8_t>(rowOffset >> 8),
                  static_cast<uint8_t>(colOffset), 0xC0};
  };
  const Tokens areaN = {0x2D, 0, 0, 0, 0, 0xF1, 0xC0, 0xF8, 0xC0};
  const std::vector<Tokens> arrays = {
      areaN + Tokens{0x19, 0x10, 0, 0},
      refN(0, -2) + refN(-1, 1) + Tokens{0x03},
      refN(0, 0xFF) + Int(2) + Tokens{0x05} + Cell(0, 0) + Tokens{0x04},
      refN(1, 0) + areaN + Fold(2, 4),
      areaN + Fold(1, 0),
  };
  // The BIFF5/7 forms: 14-bit signed row offsets under the two flags.
  auto refN5 = [](int rowOffset, int colOffset) {
    return Tokens{0x4C, static_cast<uint8_t>(rowOffset),
                  static_cast<uint8_t>(((rowOffset >> 8) & 0x3F) | 0xC0),
                  static_cast<uint8_t>(colOffset)};
  };
  const Tokens areaN5 = {0x2D, 0xFF, 0xFF, 0x02, 0xC0, 0xF1, 0x03};
  const Tokens cell5 = {0x44, 0, 0, 0};
  const std::vector<std::pair<Tokens, int>> arrays5 = {
      {refN5(0, -2) + refN5(-1, 1) + Tokens{0x03}, kBiff5},
      {refN5(0x1FFF, 0x7F) + refN5(-0x2000, 0x80) + Tokens{0x05}, kBiff5},
      {areaN5 + cell5 + Fold(2, 7), kBiff5},
      {areaN5 + Tokens{0x19, 0x10, 0, 0}, kBiff5},
  };
  std::vector<std::pair<Tokens, int>> all;
  for (const Tokens& tokens : arrays) all.emplace_back(tokens, kBiff8);
  all.insert(all.end(), arrays5.begin(), arrays5.end());
  const std::vector<std::pair<int, int>> cells = {{0, 0},       {0, 15},    {1, 2},     {5, 20},
                                                  {65535, 255}, {65535, 0}, {8191, 128}};
  for (const auto& [tokens, version] : all) {
    auto record = test::SharedRecord(tokens);
    TXLSTokenArrayHold shared = book_.Calc().ReadSharedTokens(*record, 8, version);
    ASSERT_TRUE(shared) << Hex(tokens);
    for (auto [row, col] : cells) {
      const std::string what =
          Hex(tokens) + "at " + std::to_string(row) + "," + std::to_string(col);
      auto fromTokens = book_.Calc().CompileSharedTokens(*shared, version, row, col);
      auto tree = book_.Calc().CompileSharedRecord(*record, 8, version, row, col);
      ASSERT_TRUE(fromTokens && tree) << what;
      EXPECT_TRUE(fromTokens->HasTokens());
      EXPECT_FALSE(tree->HasTokens());
      ExpectSame(*fromTokens, *tree, what);
      // A copy moves the tree the tokens read as.
      auto copied = CopyWithOffset(*fromTokens, 1, 1);
      auto copiedTree = CopyWithOffset(*tree, 1, 1);
      EXPECT_EQ(book_.Calc().GetFormulaText(*copied), book_.Calc().GetFormulaText(*copiedTree))
          << what;
    }
  }
}

// FORMULA records compiled for their cells: a cell whose tokens are an
// earlier cell's with the relative rows and columns moved by the distance
// holds that cell's array, and every cell (the first of a formula, one
// repeating it, one whose tokens only look alike) gives what its record's
// tree gives, in value, text and copies.
TEST_F(TokenEvaluationTest, CellRecordsRepeatingEarlierCells) {
  using TArray = std::function<Tokens(int row, int col)>;
  const std::vector<std::pair<std::string, TArray>> arrays = {
      {"left two added",
       [&](int r, int c) {
         return FlaggedRef(r, c - 2, 0xC0) + FlaggedRef(r, c - 1, 0xC0) + Tokens{0x03};
       }},
      {"A times 2 plus C",
       [&](int r, int) {
         return FlaggedRef(r, 0, 0x80) + Int(2) + Tokens{0x05} + FlaggedRef(r, 2, 0x80) +
                Tokens{0x03};
       }},
      {"row above, column fixed",
       [&](int r, int c) { return FlaggedRef(r - 1, c, 0x80) + Int(1) + Tokens{0x04}; }},
      {"absolute",
       [&](int, int) { return FlaggedRef(0, 0, 0x00) + FlaggedRef(1, 1, 0x00) + Tokens{0x06}; }},
      {"absolute at the cell", [&](int r, int c) { return FlaggedRef(r, c, 0x00) + Tokens{0x13}; }},
      {"mixed flags in one area",
       [&](int r, int c) { return FlaggedArea(r, 1, 0, c + 3, 0x80, 0x40) + Fold(1, 4); }},
      {"area moving whole",
       [&](int r, int c) { return FlaggedArea(r, r + 1, c - 3, c, 0xC0, 0xC0) + Fold(1, 7); }},
      {"area whose corners swap",
       [&](int r, int c) { return FlaggedArea(r + 2, r, c, c - 1, 0xC0, 0xC0) + Fold(1, 0); }},
      {"lone reference", [&](int r, int c) { return FlaggedRef(r, c + 1, 0xC0, 0x24); }},
      {"lone value reference", [&](int r, int c) { return FlaggedRef(r, c + 1, 0xC0); }},
      {"column flag bits kept",
       [&](int r, int c) {
         return FlaggedRef(r, c, 0xC5) + FlaggedRef(r + 1, c, 0xE0) + Tokens{0x07};
       }},
      {"numbers only",
       [&](int, int) {
         return Int(1) + Num(0.25) + Tokens{0x03, 0x14};
       }},
      {"space attribute",
       [&](int r, int c) {
         return FlaggedRef(r, c - 1, 0xC0) + Tokens{0x19, 0x40, 1, 0, 0x15};
       }},
      {"N form in a cell's record",
       [&](int, int) { return FlaggedRef(0, 1, 0xC0, 0x4C) + Int(1) + Tokens{0x03}; }},
      {"longer than kept",
       [&](int r, int c) {
         Tokens t = FlaggedRef(r, c, 0xC0);
         for (int i = 0; i < 7; ++i) t = t + Num(i) + Tokens{0x03};
         return t;
       }},
      {"not from tokens",
       [&](int, int) {
         return Tokens{0x17, 1, 0, 'x'};
       }},
      {"unreadable", [&](int, int) { return Tokens{0x03}; }},
  };
  const std::vector<std::pair<int, int>> cells = {
      {0, 0},   {1, 2},   {2, 3},      {3, 3},       {5, 20},    {5, 20},
      {0, 255}, {4, 254}, {8191, 128}, {65535, 255}, {65535, 0}, {65534, 1}};
  for (int version : {kBiff8, kBiff5}) {
    for (const auto& [name, array] : arrays) {
      const TXLSTokenArray* last = nullptr;
      int lastCol = -1;
      for (auto [row, col] : cells) {
        const Tokens tokens = array(row, col);
        const std::string what = name + " at " + std::to_string(row) + "," + std::to_string(col) +
                                 " v" + std::to_string(version);
        auto record = test::FormulaRecord(tokens);
        auto fromCell = book_.Calc().CompileCellRecord(*record, version, row, col);
        auto fromRecord = book_.Calc().CompileRecord(*record, 20, version);
        auto tree = book_.Calc().Compiler().ReadTokens(*record, 20, version);
        ASSERT_EQ(fromCell != nullptr, tree != nullptr) << what;
        ASSERT_EQ(fromRecord != nullptr, tree != nullptr) << what;
        if (!tree) continue;
        EXPECT_EQ(fromCell->HasTokens(), fromRecord->HasTokens()) << what;
        TXLSCompiledFormula treeFormula(std::move(tree));
        ExpectSame(*fromCell, treeFormula, what);
        ExpectSame(*fromRecord, treeFormula, what);
        auto copied = CopyWithOffset(*fromCell, 3, -1);
        auto copiedTree = CopyWithOffset(treeFormula, 3, -1);
        EXPECT_EQ(book_.Calc().GetFormulaText(*copied), book_.Calc().GetFormulaText(*copiedTree))
            << what;
        std::unique_ptr<TXLSBlob> written;
        std::unique_ptr<TXLSBlob> writtenTree;
        ASSERT_EQ(book_.Calc().WriteTokens(*fromCell, written),
                  book_.Calc().WriteTokens(treeFormula, writtenTree))
            << what;
        ASSERT_EQ(written != nullptr, writtenTree != nullptr) << what;
        if (written) {
          ASSERT_EQ(written->DataLength(), writtenTree->DataLength()) << what;
          EXPECT_EQ(0, std::memcmp(written->Data(), writtenTree->Data(), written->DataLength()))
              << what;
        }
        // The cells of a formula moving whole hold the first one's array.
        if (version == kBiff8 && (name == "left two added" || name == "A times 2 plus C") &&
            col == lastCol) {
          EXPECT_EQ(fromCell->TokenArray(), last) << what;
        }
        last = fromCell->TokenArray();
        lastCol = col;
      }
    }
  }
}

// Chains of cells, each an arithmetic of the next one nested in
// parentheses, read from their near end: the node depths the evaluations
// reach on the way down (and where they run out) are those of the trees
// the same tokens read as, whichever operand leads to the next cell.
TEST_F(TokenEvaluationTest, ChainsReachTheDepthsOfTheirTrees) {
  for (int cells : {100, 200, 300}) {
    for (int parentheses : {0, 1, 6, 12}) {
      for (bool left : {true, false}) {
        test::CalcBook tokens{1};
        test::CalcBook trees{1};
        for (int row = 0; row < cells; ++row) {
          Tokens next = row + 1 < cells ? Cell(row + 1, 0) : Int(1);
          for (int i = 0; i < parentheses; ++i) next = next + Tokens{0x15};
          const Tokens array =
              left ? next + Int(2) + Tokens{0x03, 0x13} : Num(0.5) + next + Tokens{0x05, 0x14};
          auto record = test::FormulaRecord(array);
          auto fromTokens = tokens.Calc().CompileRecord(*record, 20, kBiff8);
          ASSERT_TRUE(fromTokens && fromTokens->HasTokens()) << Hex(array);
          tokens.Sheet().SetCellFormula(row, 0, std::move(fromTokens));
          auto tree = trees.Calc().Compiler().ReadTokens(*record, 20, kBiff8);
          ASSERT_TRUE(tree) << Hex(array);
          trees.Sheet().SetCellFormula(row, 0,
                                       std::make_unique<TXLSCompiledFormula>(std::move(tree)));
        }
        const std::string what = std::to_string(cells) + " cells, " + std::to_string(parentheses) +
                                 (left ? " left" : " right");
        TXLSVariant a;
        TXLSVariant b;
        const int codeA = tokens.Calc().EvaluateFormula(
            1, *tokens.Sheet().CellHeap().GetCell(0, 0)->Formula(), a);
        const int codeB =
            trees.Calc().EvaluateFormula(1, *trees.Sheet().CellHeap().GetCell(0, 0)->Formula(), b);
        EXPECT_EQ(codeA, codeB) << what;
        EXPECT_EQ(ValueText(a), ValueText(b)) << what;
      }
    }
  }
}

// A cell of the sums below by a short name: a number ("3", "-0", "inf",
// "nan"), "t5" a text, "blank" a formatted blank, "d4" a date, "=..." a
// formula, "M3" the first cell of a merged area holding 3, "N3" another
// merged cell still holding 3 (the cells flagged, the sheet given a merged
// area); "" no cell.
void PutCell(test::CalcBook& book, int row, int col, const std::string& what) {
  TXLSCellHeap& heap = book.Sheet().CellHeap();
  if (what.empty()) return;
  if (what == "blank") {
    heap.GetOrCreateCell(row, col);
  } else if (what[0] == 't') {
    book.Sheet().Cells()->Item(row + 1, col + 1)->SetValue(S(what.substr(1)));
  } else if (what[0] == 'd') {
    book.Sheet()
        .Cells()
        ->Item(row + 1, col + 1)
        ->SetValue(TXLSVariant::Date(std::stod(what.substr(1))));
  } else if (what[0] == '=') {
    book.Sheet().Cells()->Item(row + 1, col + 1)->SetValue(S(what));
  } else if (what[0] == 'M' || what[0] == 'N') {
    TXLSCellRef& cell = heap.GetOrCreateCell(row, col);
    cell.Kind = ckNumber;
    cell.Number = std::stod(what.substr(1));
    cell.Merged = true;
    cell.MergeMaster = what[0] == 'M';
    // A sheet with merged cells has merged areas: one far off, so that the
    // sheet's reads heed the flags.
    if (heap.MergedAreas().Empty()) heap.MergedAreas().Add({MaxRow - 1, MaxCol, MaxRow, MaxCol});
  } else {
    book.Sheet().Cells()->Item(row + 1, col + 1)->SetValue(N(std::stod(what)));
  }
}

// SUM of an area adds its number cells up in runs; it gives what adding its
// cells one at a time gives (SUM of them listed one by one): the same code,
// value and sign of a zero, whatever lies between the numbers and wherever
// a sum leaves the finite doubles. Over one row and over two, at the root
// and inside parentheses or a wider formula.
TEST(TokenEvaluationSumTest, AreasAddUpAsTheirCellsOneAtATime) {
  struct Row {
    std::vector<std::string> cells;
    std::string outcome;  // what the sums give, where the case pins it
  };
  const std::vector<Row> rows = {
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, "1 n:36"},
      {{"-0"}, "1 n:-0 negative"},
      {{"-0", "-0"}, "1 n:0"},
      {{"-0", "", "-0", "-0"}, "1 n:0"},
      {{"", "0", "-0"}, "1 n:0"},
      {{"1e308", "1e308", "=1/0"}, "8 Null"},
      {{"inf", "=1/0"}, "7 Null"},
      {{"1", "inf", "=1/0"}, "8 Null"},
      {{"nan", "t5"}, "8 Null"},
      {{"nan"}, "8 Null"},
      {{"-1e308", "1e308", "1e308", "-1e308"}, "1 n:0"},
      {{"t5", "blank", "d4", "=2", "1.5", "=TRUE()", "=\"x\"", "-0"}, "1 n:3.5"},
      {{"=COUNT(1)", "2", "3"}, "1 n:6"},
      {{"=COUNT(1)"}, "1 i:1"},
      {{"=COUNT(1)", "-0"}, "1 n:1"},
      {{"M3", "N4", "5", "N6"}, "1 n:8"},
      {{"N4", "-0"}, "1 n:-0 negative"},
      {{"M-0"}, "1 n:-0 negative"},
      {{"2", "=1/0", "3"}, "7 Null"},
      {{"0.1", "0.2", "0.3", "=A1+1", "1e-17", "1e17", "-1e17", "1e-17"}, ""},
      {{}, "1 n:0"},
  };
  int plainReads = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    test::CalcBook book{1};
    const int r = 3;
    const std::vector<std::string>& cells = rows[i].cells;
    // The same cells again one row down, for the areas over two rows.
    for (int row : {r, r + 1})
      for (size_t c = 0; c < cells.size(); ++c) PutCell(book, row, static_cast<int>(c), cells[c]);
    auto outcome = [&](const Tokens& tokens) {
      auto formula = book.Calc().CompileRecord(*test::FormulaRecord(tokens), 20, kBiff8);
      EXPECT_TRUE(formula && formula->HasTokens()) << Hex(tokens);
      if (!formula) return std::string();
      auto show = [](int code, const TXLSVariant& value) {
        return std::to_string(code) + " " + ValueText(value) +
               (value.Type() == VarType::Double && std::signbit(value.AsDouble()) ? " negative"
                                                                                  : "");
      };
      book.Book().AdvanceRecalcStamp();
      TXLSVariant value;
      const std::string byIndex = show(book.Calc().EvaluateFormula(1, *formula, value), value);
      // A cell's read gives the sheet itself.
      book.Book().AdvanceRecalcStamp();
      EXPECT_EQ(show(book.Calc().EvaluateCell(book.Sheet(), *formula, value), value), byIndex)
          << Hex(tokens);
      return byIndex;
    };
    Tokens oneByOne;
    Tokens twoRowsOneByOne;
    // A SUM of the row's area read the plain way (where it is) as the
    // general way.
    auto sumOfRow =
        book.Calc().CompileRecord(*test::FormulaRecord(Area(r, r, 0, 7) + Fold(1, 4)), 20, kBiff8);
    ASSERT_TRUE(sumOfRow);
    ExpectPlainAsGeneral(book, *sumOfRow, "plain row " + std::to_string(i), plainReads);
    for (int c = 0; c < 8; ++c) oneByOne = oneByOne + Cell(r, c);
    for (int row : {r, r + 1})
      for (int c = 0; c < 4; ++c) twoRowsOneByOne = twoRowsOneByOne + Cell(row, c);
    const std::string expected = outcome(oneByOne + Fold(8, 4));
    const std::string what = "row " + std::to_string(i);
    if (!rows[i].outcome.empty()) {
      EXPECT_EQ(expected, rows[i].outcome) << what;
    }
    EXPECT_EQ(outcome(Area(r, r, 0, 7) + Fold(1, 4)), expected) << what;
    EXPECT_EQ(outcome(Area(r, r, 0, 7) + Tokens{0x15} + Fold(1, 4)), expected) << what;
    EXPECT_EQ(outcome(Area(r, r, 0, 7) + Tokens{0x15, 0x15} + Fold(1, 4)), expected) << what;
    EXPECT_EQ(outcome(Area(r, r, 0, 7) + Fold(1, 4) + Int(1) + Tokens{0x05}),
              outcome(oneByOne + Fold(8, 4) + Int(1) + Tokens{0x05}))
        << what;
    EXPECT_EQ(outcome(Area(r, r + 1, 0, 3) + Fold(1, 4)), outcome(twoRowsOneByOne + Fold(8, 4)))
        << what;
    EXPECT_EQ(outcome(Area(r, r, 0, 3) + Area(r, r, 4, 7) + Fold(2, 4)), expected) << what;
  }
  // The rows of numbers alone.
  EXPECT_GE(plainReads, 7);
}

// A one-row SUM whose cells all exist in one column block reads them in
// place; any other area goes through the visit. Both give what the general
// evaluation gives, and the plain read is taken or left as the cells say.
TEST(TokenEvaluationSumTest, OneRowSumInPlaceAsTheVisit) {
  struct Case {
    std::vector<std::string> cells;  // from column 0 of the row
    int firstCol;
    int lastCol;
    bool plain;  // whether the plain read gives a number
  };
  const std::vector<std::string> numbers = {"1",   "2.5", "-3", "4",    "1e300", "6",  "7",  "8",
                                            "0.1", "0.2", "11", "-0",   "13",    "14", "15", "16",
                                            "17",  "18",  "19", "1e-9", "21",    "22", "23", "24"};
  std::vector<std::string> gap = numbers;
  gap[5].clear();
  std::vector<std::string> text = numbers;
  text[5] = "tx";
  std::vector<std::string> merged = numbers;
  merged[5] = "M5";
  std::vector<std::string> negativeZeros(16, "-0");
  const std::vector<Case> cases = {
      {numbers, 0, 7, true},
      {numbers, 0, 15, true},
      {numbers, 0, 0, true},
      {numbers, 15, 15, true},
      {numbers, 3, 9, true},
      {numbers, 12, 19, true},
      {numbers, 16, 23, true},
      {numbers, 0, 23, true},
      {numbers, 20, 30, true},
      {numbers, 40, 50, true},
      {gap, 0, 7, true},
      {gap, 5, 5, true},
      {gap, 4, 6, true},
      {text, 0, 7, false},
      {text, 6, 9, true},
      {merged, 0, 7, false},
      {merged, 2, 20, false},
      {negativeZeros, 0, 0, true},
      {negativeZeros, 0, 15, true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    test::CalcBook book{1};
    const int r = 3;
    for (size_t col = 0; col < c.cells.size(); ++col)
      PutCell(book, r, static_cast<int>(col), c.cells[col]);
    auto sum = book.Calc().CompileRecord(
        *test::FormulaRecord(Area(r, r, c.firstCol, c.lastCol) + Fold(1, 4)), 20, kBiff8);
    ASSERT_TRUE(sum);
    int plainReads = 0;
    ExpectPlainAsGeneral(book, *sum, "case " + std::to_string(i), plainReads);
    EXPECT_EQ(plainReads, c.plain ? 1 : 0) << "case " << i;
  }
}

// A row's plain SUM and a plain cell operand heed the cells' merge flags
// while the sheet has merged areas and read as the general evaluation once
// the last area is gone: merged through the range (a merged cell other than
// the master reads as nothing), then unmerged and the row's numbers put
// back.
TEST(TokenEvaluationSumTest, MergedAreasComingAndGoingReadAsTheGeneral) {
  struct Case {
    std::string what;
    bool unmerge;
    int plainReads;  // of the sum and the addition
  };
  const std::vector<Case> cases = {{"merged", false, 1}, {"unmerged", true, 2}};
  for (const Case& c : cases) {
    test::CalcBook book{1};
    const int r = 3;
    auto putRow = [&book] {
      for (int col = 0; col < 8; ++col) PutCell(book, r, col, std::to_string(col + 1));
    };
    putRow();
    // C4:D5, over two cells of the row and two below it.
    book.Sheet().GetRange(r + 1, 3, r + 2, 4)->MergeWhole();
    if (c.unmerge) {
      book.Sheet().GetRange(r + 1, 3, r + 1, 3)->UnMerge();
      putRow();
    }
    int plainReads = 0;
    for (const Tokens& tokens :
         {Area(r, r, 0, 7) + Fold(1, 4), Cell(r, 3) + Cell(r, 1) + Tokens{0x03}}) {
      auto formula = book.Calc().CompileRecord(*test::FormulaRecord(tokens), 20, kBiff8);
      ASSERT_TRUE(formula && formula->HasTokens()) << c.what;
      ExpectPlainAsGeneral(book, *formula, c.what, plainReads);
    }
    EXPECT_EQ(plainReads, c.plainReads) << c.what;
  }
}

// A cell record holds the array kept from an earlier cell exactly when its
// tokens are that cell's with the relative rows and columns moved by the
// two cells' distance: every byte counts (flags, absolute fields, the last
// bytes of any length) but those in front of the tokens, the record's
// cached result. The two records of each case fall in one slot (same
// column, length and end bytes), and the second gives what its own
// record's tree gives.
TEST(TokenEvaluationCellRecordTest, AnEarlierArrayIsHeldOnlyWhereItRepeats) {
  const Tokens add{0x03};
  const Tokens sum = Fold(1, 4);
  auto moving = [](int r) { return FlaggedRef(r, 0, 0xC0) + FlaggedRef(r, 1, 0xC0); };
  struct Case {
    std::string what;
    Tokens first;  // at row 4 (row 0 where the second is at row 1)
    Tokens second;
    int secondRow;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"moved down", moving(4) + add, moving(5) + add, 5, true},
      {"moved far down", moving(4) + add, moving(40004) + add, 40004, true},
      {"row above wrapping", FlaggedRef(65535, 3, 0x80) + Int(1) + Tokens{0x04},
       FlaggedRef(0, 3, 0x80) + Int(1) + Tokens{0x04}, 1, true},
      {"relative row off by one", moving(4) + add,
       FlaggedRef(6, 0, 0xC0) + FlaggedRef(5, 1, 0xC0) + add, 5, false},
      {"relative row off in its high byte", moving(4) + add,
       FlaggedRef(5 + 256, 0, 0xC0) + FlaggedRef(5, 1, 0xC0) + add, 5, false},
      {"absolute column differs", FlaggedRef(4, 0, 0x80) + FlaggedRef(4, 2, 0x80) + add,
       FlaggedRef(5, 1, 0x80) + FlaggedRef(5, 2, 0x80) + add, 5, false},
      {"absolute row differs", FlaggedRef(1, 3, 0x40) + FlaggedRef(4, 4, 0xC0) + add,
       FlaggedRef(2, 3, 0x40) + FlaggedRef(5, 4, 0xC0) + add, 5, false},
      {"absolute row kept", FlaggedRef(1, 3, 0x40) + FlaggedRef(4, 4, 0xC0) + add,
       FlaggedRef(1, 3, 0x40) + FlaggedRef(5, 4, 0xC0) + add, 5, true},
      {"column flags differ", moving(4) + add,
       FlaggedRef(5, 0, 0xC1) + FlaggedRef(5, 1, 0xC0) + add, 5, false},
      {"six bytes", FlaggedRef(4, 7, 0xC0) + Tokens{0x13}, FlaggedRef(5, 7, 0xC0) + Tokens{0x13}, 5,
       true},
      {"eight bytes", FlaggedRef(4, 7, 0xC0) + Tokens{0x15, 0x13, 0x15},
       FlaggedRef(5, 7, 0xC0) + Tokens{0x15, 0x13, 0x15}, 5, true},
      {"eight bytes, a middle one differs", FlaggedRef(4, 7, 0xC0) + Tokens{0x15, 0x13, 0x15},
       FlaggedRef(5, 7, 0xC0) + Tokens{0x13, 0x15, 0x15}, 5, false},
      {"a constant's last byte differs", moving(4) + Num(0.5) + Tokens{0x05, 0x03},
       moving(5) + Num(std::nextafter(0.5, 1.0)) + Tokens{0x05, 0x03}, 5, false},
      {"seventeen bytes", moving(4) + FlaggedRef(4, 2, 0xC0) + Tokens{0x03, 0x03},
       moving(5) + FlaggedRef(5, 2, 0xC0) + Tokens{0x03, 0x03}, 5, true},
      {"seventeen bytes, the last flags differ",
       moving(4) + FlaggedRef(4, 2, 0xC0) + Tokens{0x03, 0x03},
       moving(5) + FlaggedRef(5, 2, 0x80) + Tokens{0x03, 0x03}, 5, false},
      {"area moving whole", FlaggedArea(4, 5, 0, 3, 0xC0, 0xC0) + sum,
       FlaggedArea(5, 6, 0, 3, 0xC0, 0xC0) + sum, 5, true},
      {"area with its last row fixed", FlaggedArea(4, 9, 0, 3, 0xC0, 0x40) + sum,
       FlaggedArea(5, 9, 0, 3, 0xC0, 0x40) + sum, 5, true},
      {"area whose fixed last row moved", FlaggedArea(4, 9, 0, 3, 0xC0, 0x40) + sum,
       FlaggedArea(5, 10, 0, 3, 0xC0, 0x40) + sum, 5, false},
      {"area whose relative last column differs", FlaggedArea(4, 4, 0, 3, 0xC0, 0xC0) + sum,
       FlaggedArea(5, 5, 0, 4, 0xC0, 0xC0) + sum, 5, false},
  };
  const int col = 6;
  for (const Case& c : cases) {
    test::CalcBook book{1};
    for (int row : {4, 5, 6})
      for (int k = 0; k < 8; ++k) PutCell(book, row, k, std::to_string(row * 10 + k));
    const int firstRow = c.secondRow == 1 ? 0 : 4;
    auto firstRecord = test::FormulaRecord(c.first);
    auto secondRecord = test::FormulaRecord(c.second);
    for (int i = 14; i < 20; ++i) {
      firstRecord->Data()[i] = static_cast<uint8_t>(i);
      secondRecord->Data()[i] = static_cast<uint8_t>(0xF0 | i);
    }
    auto first = book.Calc().CompileCellRecord(*firstRecord, kBiff8, firstRow, col);
    auto second = book.Calc().CompileCellRecord(*secondRecord, kBiff8, c.secondRow, col);
    ASSERT_TRUE(first && first->HasTokens() && second && second->HasTokens()) << c.what;
    EXPECT_EQ(second->TokenArray() == first->TokenArray(), c.holds) << c.what;
    auto tree = book.Calc().Compiler().ReadTokens(*secondRecord, 20, kBiff8);
    ASSERT_TRUE(tree) << c.what;
    TXLSCompiledFormula treeFormula(std::move(tree));
    book.Book().AdvanceRecalcStamp();
    TXLSVariant a;
    TXLSVariant b;
    const int codeA = book.Calc().EvaluateFormula(1, *second, a);
    const int codeB = book.Calc().EvaluateFormula(1, treeFormula, b);
    EXPECT_EQ(codeA, codeB) << c.what;
    EXPECT_EQ(ValueText(a), ValueText(b)) << c.what;
    EXPECT_EQ(book.Calc().GetFormulaText(*second), book.Calc().GetFormulaText(treeFormula))
        << c.what;
  }
}

// A cell read as an operand of plain arithmetic gives what the general
// evaluation reads for it, for every kind of cell; the plain read is taken
// for numbers, dates, blanks, absent and merged cells (a number outside
// merged areas told by one test of its flags) and left for the others.
TEST(TokenEvaluationPlainTest, CellOperandsAsTheGeneralRead) {
  const std::vector<std::pair<std::string, bool>> cells = {
      {"3", true},     {"-0", true},  {"-2.5", true}, {"1e308", true}, {"d4", true},
      {"blank", true}, {"", true},    {"t5", false},  {"=2", false},   {"M3", true},
      {"N4", true},    {"M-0", true}, {"N-0", true},  {"=1/0", false},
  };
  for (const auto& [what, plain] : cells) {
    for (int col : {0, 15, 17, 255}) {
      test::CalcBook book{1};
      PutCell(book, 3, col, what);
      PutCell(book, 3, 1, "1e308");
      const std::string where = what + " at column " + std::to_string(col);
      int plainReads = 0;
      for (const Tokens& tokens :
           {Cell(3, col) + Int(1) + Tokens{0x03}, Num(-0.0) + Cell(3, col) + Tokens{0x05},
            Cell(3, col) + Cell(3, col) + Tokens{0x04, 0x13}}) {
        auto formula = book.Calc().CompileRecord(*test::FormulaRecord(tokens), 20, kBiff8);
        ASSERT_TRUE(formula && formula->HasTokens()) << where;
        ExpectPlainAsGeneral(book, *formula, where, plainReads);
      }
      EXPECT_EQ(plainReads, plain ? 3 : 0) << where;
    }
  }
}

// A SUM, AVERAGE, MIN or MAX over one row, held by cells of one formula at
// other places: it is read in place wherever its rows stay one row (both
// moving with the cell, or both fixed), and the general way where they move
// apart, even at a cell where they meet. Either gives what the general
// evaluation gives.
TEST(TokenEvaluationSumTest, PlacedRowSumsAsTheGeneralRead) {
  struct Case {
    uint8_t firstFlags;
    uint8_t lastFlags;
    bool plain;
  };
  const std::vector<Case> cases = {
      {0xC0, 0xC0, true}, {0x40, 0x40, true},  {0x80, 0x80, true},
      {0x00, 0x00, true}, {0xC0, 0x40, false}, {0x40, 0xC0, false},
  };
  const std::vector<std::pair<int, int>> places = {{4, 15},     {5, 15},  {6, 20}, {0, 15},
                                                   {65535, 15}, {5, 251}, {4, 0}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    test::CalcBook book{1};
    for (int row : {0, 4, 5, 6, 65535})
      for (int col = 0; col < 24; ++col) PutCell(book, row, col, std::to_string(row + col * 0.5));
    for (auto [row, col] : places) {
      // The area A:H of the row of the cell, or of row 5 where the rows are
      // fixed; the columns as the flags say, from where the cell is.
      const int areaRow = (c.firstFlags & 0x80) ? row : 5;
      const int lastRow = (c.lastFlags & 0x80) ? row : 5;
      const int firstCol = (c.firstFlags & 0x40) ? col - 15 : 0;
      const int lastCol = (c.lastFlags & 0x40) ? col - 8 : 7;
      // SUM, AVERAGE, MIN and MAX.
      for (int function : {4, 5, 6, 7}) {
        auto record = test::FormulaRecord(FlaggedArea(areaRow, lastRow, firstCol & 0xFF,
                                                      lastCol & 0xFF, c.firstFlags, c.lastFlags) +
                                          Fold(1, function));
        auto formula = book.Calc().CompileCellRecord(*record, kBiff8, row, col);
        ASSERT_TRUE(formula && formula->HasTokens());
        const std::string what = "case " + std::to_string(i) + " at " + std::to_string(row) + "," +
                                 std::to_string(col) + " of " + std::to_string(function);
        int plainReads = 0;
        ExpectPlainAsGeneral(book, *formula, what, plainReads);
        EXPECT_EQ(plainReads, c.plain ? 1 : 0) << what;
      }
    }
  }
}

// The cache and the circular-reference guard work as for trees.
TEST_F(TokenEvaluationTest, CacheAndCircularReferences) {
  auto formula = book_.Calc().CompileRecord(
      *test::FormulaRecord(Cell(0, 0) + Int(1) + Tokens{0x03}), 20, kBiff8);
  ASSERT_TRUE(formula && formula->HasTokens());
  TXLSVariant value;
  ASSERT_EQ(book_.Calc().EvaluateFormula(1, *formula, value), kCalcOk);
  EXPECT_EQ(ValueText(formula->CachedValue.Value()), "n:4");
  EXPECT_EQ(formula->Stamp, book_.Book().RecalcStamp());
  // The plain read leaves a cached result and a formula being evaluated
  // to EvaluateCell.
  double x = 0;
  EXPECT_FALSE(book_.Calc().EvaluatePlainCell(book_.Sheet(), *formula, x));
  formula->Evaluating = true;
  book_.Book().AdvanceRecalcStamp();
  EXPECT_FALSE(book_.Calc().EvaluatePlainCell(book_.Sheet(), *formula, x));
  EXPECT_EQ(book_.Calc().EvaluateFormula(1, *formula, value), kCalcCircular);
  formula->Evaluating = false;
  EXPECT_EQ(ValueText(book_.Get("I1")), "Null");
  EXPECT_EQ(ValueText(book_.Get("J1")), "Null");
}

// A call through a NAME record's name (ptgName first, then the variable
// call of id 255): a built-in function of the name, after the prefix of
// newer functions, reads and evaluates as a call of it; any other name
// keeps its text and is not evaluated; a name anywhere else does not read.
TEST_F(TokenEvaluationTest, CallsThroughANameReadAsTheFunctionNamed) {
  TXLSExternSheet& table = book_.Book().ExternSheets();
  for (const char* name : {"_xlfn.CEILING.MATH", "_xlfn.FLOOR.MATH", "MyAddIn", "_xlfn.ROUND"})
    table.AddName(name);
  const auto name = [](int number) { return Tokens{0x43, static_cast<uint8_t>(number), 0, 0, 0}; };
  const auto call = [](int count) { return Tokens{0x42, static_cast<uint8_t>(count), 0xFF, 0}; };
  struct TCase {
    Tokens tokens;
    const char* text;  // nullptr: the tokens do not read
    const char* outcome;
  };
  const std::vector<TCase> cases = {
      {name(1) + Num(12.345) + Num(0.5) + call(3), "=CEILING.MATH(12.345;0.5)", "1 n:12.5"},
      {name(1) + Num(-2.5) + Int(1) + call(3), "=CEILING.MATH(-2.5;1)", "1 n:-2"},
      {name(1) + Num(-2.5) + Int(1) + Int(1) + call(4), "=CEILING.MATH(-2.5;1;1)", "1 n:-3"},
      {name(1) + Num(2.1) + call(2), "=CEILING.MATH(2.1)", "1 n:3"},
      {name(1) + Num(2.5) + Int(0) + call(3), "=CEILING.MATH(2.5;0)", "1 n:0"},
      {name(2) + Num(-2.5) + Num(-1) + call(3), "=FLOOR.MATH(-2.5;-1)", "1 n:-3"},
      {name(2) + Num(-2.5) + Int(1) + Int(1) + call(4), "=FLOOR.MATH(-2.5;1;1)", "1 n:-2"},
      {name(2) + Cell(0, 0) + Int(2) + call(3), "=FLOOR.MATH(A1;2)", "1 n:2"},
      {name(2) + Int(1) + Int(1) + Int(1) + Int(1) + call(5), "=FLOOR.MATH(1;1;1;1)", "15 Null"},
      {name(3) + Cell(0, 0) + Int(2) + call(3), "=MyAddIn(A1;2)", "-100 Null"},
      // ROUND takes two arguments: with one it is no call of ROUND.
      {name(4) + Num(1.5) + call(2), "=_xlfn.ROUND(1.5)", "-100 Null"},
      {name(4) + Num(1.5) + Int(0) + call(3), "=ROUND(1.5;0)", "1 n:2"},
      {name(1) + Int(1) + Tokens{0x03}, nullptr, ""},
      {name(1), nullptr, ""},
      {Int(1) + name(1) + call(2), nullptr, ""},
      {name(5) + Int(1) + call(2), nullptr, ""},
      {name(1) + Int(1) + Fold(2, 4), nullptr, ""},
  };
  for (const TCase& c : cases) {
    auto formula = book_.Calc().CompileRecord(*test::FormulaRecord(c.tokens), 20, kBiff8);
    if (!c.text) {
      EXPECT_FALSE(formula) << Hex(c.tokens);
      continue;
    }
    ASSERT_TRUE(formula) << Hex(c.tokens);
    EXPECT_EQ(book_.Calc().GetFormulaText(*formula), c.text) << Hex(c.tokens);
    EXPECT_EQ(Outcome(book_, *formula), c.outcome) << Hex(c.tokens);
  }
}

}  // namespace
}  // namespace tarnwick
