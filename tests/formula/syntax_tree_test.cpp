// Syntax trees: destruction of deep trees and copies moved to another cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/compiled_formula.h"
#include "formula/formula.h"
#include "formula_test_support.h"

namespace tarnwick {
namespace {

TEST(SyntaxTreeTest, DeepChainsAreDestroyedAndCopiedWithoutRecursion) {
  const int depth = 30000;
  auto formula =
      std::make_unique<TXLSCompiledFormula>(std::make_unique<TXLSSyntaxItem>(kNodeNumber));
  for (int i = 0; i < depth; ++i) {
    auto node = std::make_unique<TXLSSyntaxItem>(kNodeNegate);
    node->AddChild(std::move(formula->Tree));
    formula->Tree = std::move(node);
  }
  EXPECT_FALSE(TreeDepthWithin(*formula->Tree, depth));
  EXPECT_TRUE(TreeDepthWithin(*formula->Tree, depth + 1));
  auto copy = CopyWithOffset(*formula, 1, 1);
  ASSERT_TRUE(copy->Tree);
  EXPECT_TRUE(TreeDepthWithin(*copy->Tree, depth + 1));
  EXPECT_FALSE(TreeDepthWithin(*copy->Tree, depth));
  formula.reset();
  copy.reset();
}

// Every object of a tree a compiler reads may be replaced, moved into
// another tree and outlive the tree, the compiled formula and the compiler
// it came from (the sanitizers see any object used after it was freed, and
// any object never freed).
TEST(SyntaxTreeTest, ObjectsOutliveTheirTreeAndCompiler) {
  test::FakeSheets sheets({u"Sheet1"});
  auto table = sheets.Table();
  auto compiler = std::make_unique<TXLSFormula>(table.get());
  // ptgRefV A1, ptgRefV B1, ptgAdd.
  const std::vector<uint8_t> tokens{0x44, 0, 0, 0, 0xC0, 0x44, 0, 0, 1, 0xC0, 0x03};
  auto first =
      TXLSCompiledFormula::New(compiler->ReadTokens(*test::FormulaRecord(tokens), 20, 0x600));
  auto second = compiler->ReadTokens(*test::FormulaRecord(tokens), 20, 0x600);
  ASSERT_TRUE(first->Tree);
  ASSERT_TRUE(second);
  compiler.reset();

  // A third child beyond the room the reader gave, and a reference item
  // replaced by one from the heap.
  first->Tree->AddChild(std::make_unique<TXLSSyntaxItem>(kNodeNumber));
  first->Tree->Child(0).Reference = std::make_unique<TXLSRangeItem>();
  first->Tree->Child(0).Reference->FirstCol = 5;
  ASSERT_EQ(first->Tree->Count(), 3);

  auto holder = std::make_unique<TXLSSyntaxItem>(kNodeNegate);
  holder->AddChild(std::move(first->Tree));
  first.reset();
  second.reset();
  const TXLSSyntaxItem& sum = holder->Child(0);
  EXPECT_EQ(sum.Kind, kNodeAdd);
  EXPECT_EQ(sum.Child(0).Reference->FirstCol, 5);
  EXPECT_EQ(sum.Child(1).Reference->FirstCol, 1);
  EXPECT_EQ(sum.Child(2).Kind, kNodeNumber);
  EXPECT_EQ(sum.Parent, holder.get());
  holder.reset();
}

TEST(SyntaxTreeTest, CopyWithOffsetMovesRelativeCoordinatesOnly) {
  test::FakeSheets sheets({u"Sheet1", u"Sheet2"});
  auto table = sheets.Table();
  TXLSFormula compiler(table.get());
  struct Case {
    const char* text;
    int32_t rows;
    int32_t cols;
    const char* moved;
  };
  const Case cases[] = {
      {"A1+$B$2", 2, 3, "D3+$B$2"},
      {"A$1+$A1", 2, 3, "D$1+$A3"},
      {"SUM(B2:C5)", -1, -1, "SUM(A1:B4)"},
      {"SUM(B2:$C$5)", 5, 5, "SUM($C$5:G7)"},  // the moved corner passes the fixed one
      {"Sheet2!C3*2", 0, 0, "'Sheet2'!C3*2"},
      {"Sheet2!C3:D4", 1, 0, "'Sheet2'!C4:D5"},
      {"A1", -1, 0, "#REF!"},  // not clamped: row -1 has no text
      {"IF(A1;\"x\";PI())", 0, 1, "IF(B1;\"x\";PI())"},
  };
  for (const Case& c : cases) {
    auto tree = compiler.CompileText(c.text);
    ASSERT_TRUE(tree) << c.text;
    TXLSCompiledFormula formula(std::move(tree));
    formula.Stamp = 7;
    formula.CachedValue = TXLSVariant::Double(1);
    auto copy = CopyWithOffset(formula, c.rows, c.cols);
    EXPECT_EQ(copy->Stamp, 0u);
    EXPECT_TRUE(copy->CachedValue.IsNull());
    EXPECT_FALSE(copy->Evaluating);
    std::string text;
    ASSERT_EQ(compiler.FormulaTextAnsi(*copy->Tree, text), 1) << c.text;
    EXPECT_EQ(text, c.moved) << c.text;
    // The source is left as it was.
    ASSERT_EQ(compiler.FormulaTextAnsi(*formula.Tree, text), 1);
    EXPECT_NE(text, "");
  }
}

TEST(SyntaxTreeTest, CopiedCellsTakeTheirLastCornerFromTheFirst) {
  test::FakeSheets sheets({u"Sheet1"});
  auto table = sheets.Table();
  TXLSFormula compiler(table.get());
  auto tree = compiler.CompileText("B2");
  ASSERT_TRUE(tree);
  TXLSCompiledFormula formula(std::move(tree));
  auto copy = CopyWithOffset(formula, 1, 2);
  const TXLSRangeItem& ref = *copy->Tree->Reference;
  EXPECT_EQ(ref.FirstRow, 2);
  EXPECT_EQ(ref.LastRow, 2);
  EXPECT_EQ(ref.FirstCol, 3);
  EXPECT_EQ(ref.LastCol, 3);
  EXPECT_EQ(copy->Tree->Parent, nullptr);
  auto sum = compiler.CompileText("SUM(A1;2)");
  TXLSCompiledFormula f2(std::move(sum));
  auto c2 = CopyWithOffset(f2, 0, 0);
  ASSERT_EQ(c2->Tree->Count(), 2);
  EXPECT_EQ(c2->Tree->Child(1).Parent, c2->Tree.get());
  EXPECT_EQ(c2->Tree->Text, "SUM");
  EXPECT_EQ(c2->Tree->Code, 4);
  EXPECT_EQ(c2->Tree->Child(1).Number, 2);
}

}  // namespace
}  // namespace tarnwick
