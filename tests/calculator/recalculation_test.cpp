// The evaluation cache against RecalcStamp, circular references, long
// chains of formula cells, and folds over large sparse areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "calculator_test_support.h"
#include "model/cell_heap.h"
#include "model/cell_values.h"

namespace tarnwick {
namespace {

using test::CalcBook;
using test::N;
using test::S;
using test::ValueText;

// Changes a cell's value below the range interface, so the workbook's
// RecalcStamp does not move.
void SetQuietly(CalcBook& book, int row, int col, const TXLSVariant& value) {
  IXLSWorksheet& sheet = book.Sheet(1);
  SetCellValue(sheet.CellHeap().GetOrCreateCell(row, col), sheet, value);
}

TEST(RecalculationTest, AFormulaIsEvaluatedOnceUntilAValueIsStored) {
  CalcBook book;
  book.Set("A1", N(1));
  book.Set("B1", S("=A1+1"));
  EXPECT_EQ(ValueText(book.Get("B1")), "n:2");
  const uint32_t stamp = book.Book().RecalcStamp();

  // A change that does not pass through a range leaves the cache in place:
  // the second read is not evaluated again.
  SetQuietly(book, 0, 0, N(10));
  EXPECT_EQ(ValueText(book.Get("B1")), "n:2");
  EXPECT_EQ(book.Book().RecalcStamp(), stamp);

  // Storing any value through a range makes every cached value stale.
  book.Set("C5", N(0));
  EXPECT_NE(book.Book().RecalcStamp(), stamp);
  EXPECT_EQ(ValueText(book.Get("B1")), "n:11");
}

TEST(RecalculationTest, EvaluateCompiledUsesTheStampItIsGiven) {
  CalcBook book;
  book.Set("A1", N(1));
  auto formula = book.Calc().CompileFormula("A1*2");
  ASSERT_TRUE(formula);
  TXLSVariant value;
  ASSERT_EQ(book.Calc().EvaluateCompiled(1, *formula, 5, value), kCalcOk);
  EXPECT_EQ(ValueText(value), "n:2");
  EXPECT_EQ(formula->Stamp, 5u);
  EXPECT_EQ(ValueText(formula->CachedValue.Value()), "n:2");

  SetQuietly(book, 0, 0, N(4));
  ASSERT_EQ(book.Calc().EvaluateCompiled(1, *formula, 5, value), kCalcOk);
  EXPECT_EQ(ValueText(value), "n:2");
  ASSERT_EQ(book.Calc().EvaluateCompiled(1, *formula, 6, value), kCalcOk);
  EXPECT_EQ(ValueText(value), "n:8");

  // A failure leaves no cached value behind.
  SetQuietly(book, 0, 0, S("x"));
  EXPECT_EQ(book.Calc().EvaluateCompiled(1, *formula, 7, value), kCalcWrongValue);
  EXPECT_EQ(formula->Stamp, 0u);
  EXPECT_TRUE(formula->CachedValue.IsNull());
  EXPECT_FALSE(formula->Evaluating);

  // A formula being evaluated refuses a second evaluation and keeps its state.
  formula->Evaluating = true;
  formula->Stamp = 9;
  EXPECT_EQ(book.Calc().EvaluateCompiled(1, *formula, 9, value), kCalcCircular);
  EXPECT_TRUE(formula->Evaluating);
  EXPECT_EQ(formula->Stamp, 9u);
}

// The cache keeps a number inline and every other value as it came, and a
// cached value of one kind is replaced by one of any other.
TEST(RecalculationTest, TheCacheGivesBackEveryKindOfValue) {
  TXLSCachedValue cache;
  EXPECT_TRUE(cache.IsNull());
  EXPECT_EQ(ValueText(cache.Value()), "Null");
  const TXLSVariant values[] = {N(2.5),
                                S("text"),
                                TXLSVariant::Bool(true),
                                TXLSVariant::Date(45000.5),
                                N(0),
                                TXLSVariant::Ansi("ansi"),
                                TXLSVariant::Null(),
                                TXLSVariant::Int(VarType::Integer, 3),
                                N(std::numeric_limits<double>::quiet_NaN()),
                                N(-7)};
  for (const TXLSVariant& value : values) {
    cache = value;
    EXPECT_EQ(cache.IsNull(), value.IsNull()) << ValueText(value);
    const TXLSVariant back = cache.Value();
    EXPECT_EQ(back.Type(), value.Type()) << ValueText(value);
    EXPECT_EQ(ValueText(back), ValueText(value));
  }
  cache = S("kept");
  auto formula = std::make_unique<TXLSCompiledFormula>();
  formula->CachedValue = S("freed with the formula");
}

TEST(RecalculationTest, CircularReferencesReadAsNull) {
  CalcBook book;
  book.Set("A1", S("=B1+1"));
  book.Set("B1", S("=A1+1"));
  book.Set("C1", S("=C1"));
  book.Set("D1", S("=SUM(D2:D3)"));
  book.Set("D3", S("=D1*2"));
  for (const char* cell : {"A1", "B1", "C1", "D1", "D3"})
    EXPECT_EQ(ValueText(book.Get(cell)), "Null") << cell;

  auto formula = book.Calc().CompileFormula("A1");
  ASSERT_TRUE(formula);
  TXLSVariant value;
  EXPECT_EQ(book.Calc().EvaluateFormula(1, *formula, value), kCalcCircular);
  // Breaking the cycle through a range makes both cells readable.
  book.Set("B1", N(1));
  EXPECT_EQ(ValueText(book.Get("A1")), "n:2");
}

TEST(RecalculationTest, LongChainsFailFromTheFarEndAndWorkInOrder) {
  CalcBook book;
  const int length = 3000;
  book.Set("A1", N(1));
  for (int row = 2; row <= length; ++row)
    book.Set("A" + std::to_string(row), S("=A" + std::to_string(row - 1) + "+1"));

  // Read from its far end, the chain is deeper than the evaluation allows.
  auto far = book.Calc().CompileFormula("A" + std::to_string(length));
  ASSERT_TRUE(far);
  TXLSVariant value;
  EXPECT_EQ(book.Calc().EvaluateFormula(1, *far, value), kCalcTooDeep);
  EXPECT_EQ(ValueText(book.Get("A" + std::to_string(length))), "Null");

  // Read in order, each cell finds the one before it cached.
  for (int row = 2; row <= length; ++row)
    ASSERT_EQ(ValueText(book.Get("A" + std::to_string(row))), "n:" + std::to_string(row)) << row;
  EXPECT_EQ(book.Calc().EvaluateFormula(1, *far, value), kCalcOk);
  EXPECT_EQ(ValueText(value), "n:" + std::to_string(length));

  // Within the bound a chain evaluates from its far end at once.
  book.Set("B1", N(1));
  for (int row = 2; row < kMaxEvalDepth; ++row)
    book.Set("B" + std::to_string(row), S("=B" + std::to_string(row - 1) + "+1"));
  EXPECT_EQ(ValueText(book.Get("B" + std::to_string(kMaxEvalDepth - 1))),
            "n:" + std::to_string(kMaxEvalDepth - 1));
}

TEST(RecalculationTest, ChainsOfDeepFormulasFailWithoutExhaustingTheStack) {
  CalcBook book;
  // Each cell refers to the next through a formula nested as deep as trees
  // may be; the node budget ends the evaluation.
  const std::string open(kMaxTreeDepth - 2, '(');
  const std::string close(kMaxTreeDepth - 2, ')');
  for (int row = 1; row <= 40; ++row)
    book.Set("C" + std::to_string(row),
             S("=" + open + "C" + std::to_string(row + 1) + close + "+1"));
  book.Set("C41", N(0));
  EXPECT_EQ(ValueText(book.Get("C1")), "Null");
  EXPECT_EQ(ValueText(book.Get("C40")), "n:1");
  auto formula = book.Calc().CompileFormula("C1");
  ASSERT_TRUE(formula);
  TXLSVariant value;
  EXPECT_EQ(book.Calc().EvaluateFormula(1, *formula, value), kCalcTooDeep);
  for (int row = 39; row >= 1; --row) book.Get("C" + std::to_string(row));
  EXPECT_EQ(ValueText(book.Get("C1")), "n:40");
}

TEST(RecalculationTest, WholeSheetAreasCostWhatTheirCellsCost) {
  CalcBook book(4);
  book.Set("A1", N(1));
  book.Set("IU65535", N(2));
  book.Set("M300", S("x"));
  book.Set("C7", N(4), 2);
  book.Set("IU1", N(8), 3);
  // Many folds over nearly whole sheets: reading every position of every
  // area would take billions of cell reads.
  for (int row = 1; row <= 40; ++row) {
    const std::string cell = "B" + std::to_string(row);
    book.Set(cell,
             S("=SUM(Sheet1!A1:IU65535)+COUNT(Sheet1:Sheet3!A1:IU65535)*10+"
               "AVERAGE(Sheet1!A1:IU65535)*100+" +
               std::to_string(row)),
             4);
    // Each store makes the cached values stale, so every formula is new.
    EXPECT_EQ(ValueText(book.Get(cell, 4)), "n:" + std::to_string(3 + 40 + 150 + row)) << row;
  }
  int code = 0;
  EXPECT_EQ(ValueText(book.Eval("MAX(Sheet1:Sheet3!A1:IU65535)", code)), "n:8");
  EXPECT_EQ(ValueText(book.Eval("OR(A2:IU65534)", code)), "b:FALSE");  // the text in M300
  EXPECT_EQ(ValueText(book.Eval("OR(A2:L65534)", code)), "Null");
  EXPECT_EQ(ValueText(book.Eval("A1:IU65535", code)), "n:3");

  // The whole sheet, A1:IV65536, as a token array can hold it.
  book.Set("IV65536", N(16));
  std::vector<uint8_t> bytes(20, 0);
  for (uint8_t b : {9, 0, 0x25, 0, 0, 0xFF, 0xFF, 0, 0xC0, 0xFF, 0xC0}) bytes.push_back(b);
  auto record = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), record->Data());
  record->SetDataLength(static_cast<uint32_t>(bytes.size()));
  auto whole = book.Calc().CompileRecord(*record, 20, 0x600);
  ASSERT_TRUE(whole);
  EXPECT_EQ(book.Calc().GetFormulaText(*whole), "=SUM(A1:IV65536)");
  TXLSVariant value;
  ASSERT_EQ(book.Calc().EvaluateFormula(1, *whole, value), kCalcOk);
  EXPECT_EQ(ValueText(value), "n:19");
}

// Areas that a copy moved beyond the sheet fail with -1 where the reading
// order reaches the first cell outside; the cells before it are read.
TEST(RecalculationTest, AreasBeyondTheSheetFailWhereTheReadingReachesThem) {
  CalcBook book;
  auto reference = [](int firstRow, int firstCol, int lastRow, int lastCol) {
    auto ref = std::make_unique<TXLSSyntaxItem>(kNodeReference);
    ref->Reference = std::make_unique<TXLSRangeItem>();
    ref->Reference->RefKind = kRefArea;
    ref->Reference->FirstRow = firstRow;
    ref->Reference->FirstCol = firstCol;
    ref->Reference->LastRow = lastRow;
    ref->Reference->LastCol = lastCol;
    return ref;
  };
  auto area = [&reference](int firstRow, int firstCol, int lastRow, int lastCol) {
    auto sum = std::make_unique<TXLSSyntaxItem>(kNodeFunction);
    sum->Code = 4;
    sum->AddChild(reference(firstRow, firstCol, lastRow, lastCol));
    return sum;
  };
  struct Case {
    const char* failing;  // a cell holding =1/0, or nullptr
    int firstRow, firstCol, lastRow, lastCol;
    int code;
  };
  const Case cases[] = {
      {nullptr, 0, 0, 2, 256, kCalcBadReference},
      {"B1", 0, 0, 2, 256, kCalcDivisionFault},  // in the first row: read before
      {"B2", 0, 0, 2, 256, kCalcBadReference},   // in the second row: never read
      {"B2", 0, 0, 65536, 3, kCalcDivisionFault},
      {nullptr, 65530, 0, 65536, 3, kCalcBadReference},
      {"B1", -1, 0, 2, 3, kCalcBadReference},
      {"B1", 0, -1, 2, 3, kCalcBadReference},
      {"B1", 5, 0, 2, 3, kCalcOk},  // last row before the first: no cell
      {"B1", 0, 300, 2, 3, kCalcOk},
  };
  for (const Case& c : cases) {
    CalcBook fresh;
    if (c.failing) fresh.Set(c.failing, S("=1/0"));
    TXLSCompiledFormula sum(area(c.firstRow, c.firstCol, c.lastRow, c.lastCol));
    TXLSVariant value;
    EXPECT_EQ(fresh.Calc().EvaluateFormula(1, sum, value), c.code)
        << c.firstRow << "," << c.firstCol << ":" << c.lastRow << "," << c.lastCol;
    // The same area as a single value (not a function argument).
    TXLSCompiledFormula single(reference(c.firstRow, c.firstCol, c.lastRow, c.lastCol));
    EXPECT_EQ(fresh.Calc().EvaluateFormula(1, single, value), c.code);
  }
}

TEST(RecalculationTest, ASecondOpenLeavesTheCalculatorOnTheNewSheetTable) {
  CalcBook book;
  book.Set("A1", N(5), 2);
  int code = 0;
  EXPECT_EQ(ValueText(book.Eval("Sheet2!A1+Sheet3!A1", code)), "n:5");
  TXLSExternSheet* before = &book.Book().ExternSheets();

  book.Book().Reset();
  ASSERT_NE(&book.Book().ExternSheets(), before);
  book.Book().Worksheets().Add();
  book.Book().Worksheets().Add();
  book.Book().Worksheets().Item(2)->SetName(u"Other");
  book.Set("A1", N(7), 2);
  EXPECT_EQ(ValueText(book.Eval("Other!A1*2", code)), "n:14");
  int32_t first = 0, last = 0;
  EXPECT_EQ(book.Book().ExternSheets().GetSheetRange(1, first, last), 1);
  EXPECT_EQ(first, 2);
  EXPECT_FALSE(book.Calc().CompileFormula("Sheet3!A1"));  // no such sheet any more
  EXPECT_EQ(book.Calc().GetFormulaText(*book.Calc().CompileFormula("Other!A1")), "='Other'!A1");
}

}  // namespace
}  // namespace tarnwick
