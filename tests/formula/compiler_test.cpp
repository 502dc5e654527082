// Formula text: the lexer's tokens, the parser's precedence, references,
// sheet names, and the text form of trees.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "formula/formula.h"
#include "formula/function_table.h"
#include "formula/lexer.h"
#include "formula_test_support.h"

namespace tarnwick {
namespace {

using test::FakeSheets;

// Binds a compiler to a table over four fake sheets at positions 1 to 4, so sheet names in formula
// text resolve without a workbook. The member order matters: the table calls back into sheets_ and
// compiler_ is built from the table's raw pointer, so each must be declared after what it uses.
// GoogleTest builds a new fixture for each test, so table entries do not carry over from one to
// the next.
class CompilerTest : public ::testing::Test {
 protected:
  CompilerTest()
      : sheets_({u"Sheet1", u"Sheet2", u"Sheet3", u"My Sheet"}), table_(sheets_.Table()) {}

  // The text form of compiled text, or "<fails>".
  std::string RoundText(const std::string& text) {
    auto tree = compiler_.CompileText(text);
    if (!tree) return "<fails>";
    std::string out;
    // The two markers differ so that a failing test tells text that did not compile from a tree
    // that could not be written.
    return compiler_.FormulaTextAnsi(*tree, out) == 1 ? out : "<no text>";
  }

  // The tree's shape: kinds in prefix order with children in brackets,
  // numbers and references by their text.
  static std::string Shape(const TXLSSyntaxItem& node) {
    // Only nodes other than numbers, references and strings reach the brackets, so 1+2*3 gives
    // 1004[1,1002[2,3]]. Numbers are cut to integers and a function shows its kind but not its
    // name, so cases that differ only there look alike.
    std::string s;
    switch (node.Kind) {
      case kNodeNumber:
        return std::to_string(static_cast<int>(node.Number));
      case kNodeReference:
        return "ref";
      case kNodeString:
        return "'" + node.Text + "'";
      default:
        s = std::to_string(node.Kind);
    }
    s += "[";
    for (int32_t i = 0; i < node.Count(); ++i) s += (i ? "," : "") + Shape(node.Child(i));
    return s + "]";
  }

  FakeSheets sheets_;
  std::unique_ptr<TXLSExternSheet> table_;
  TXLSFormula compiler_{table_.get()};
};

// Every function is found by its id and by its name, the two agree, and
// names are matched exactly (upper case, whole name).
TEST(FunctionTableTest, IdsAndNamesFindTheSameEntries) {
  const THashFunc& table = THashFunc::Builtin();
  int found = 0;
  // The range starts below zero and includes ids without an entry; those must still answer with an
  // empty name and kUnknownFunction.
  for (int32_t id = -1; id < 1100; ++id) {
    const THashFuncEntry* entry = table.FunctionById(id);
    if (!entry) {
      EXPECT_EQ(table.FunctionName(id), "") << id;
      EXPECT_EQ(table.FunctionArgCount(id), kUnknownFunction) << id;
      continue;
    }
    ++found;
    EXPECT_EQ(entry->Id, id);
    EXPECT_EQ(table.FunctionName(id), entry->Name);
    EXPECT_EQ(table.FunctionArgCount(id), entry->ArgCount);
    EXPECT_EQ(table.FindFunction(entry->Name), entry) << entry->Name;
    std::string lower = entry->Name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(table.FindFunction(lower), nullptr) << lower;
    EXPECT_EQ(table.FindFunction(entry->Name + "X"), nullptr) << entry->Name;
    // A name without its last letter may be another function's name, so a hit is allowed. Its
    // length must then be exactly one less, which rules out a lookup that settles for a near
    // match.
    const THashFuncEntry* shorter =
        table.FindFunction(std::string_view(entry->Name).substr(0, entry->Name.size() - 1));
    EXPECT_TRUE(!shorter || shorter->Name.size() + 1 == entry->Name.size()) << entry->Name;
  }
  EXPECT_EQ(found, 229);
  EXPECT_EQ(&THashFunc::Builtin(), &table);
  EXPECT_EQ(table.FindFunction(""), nullptr);
  ASSERT_NE(table.FindFunction("SUM"), nullptr);
  EXPECT_EQ(table.FindFunction("SUM")->Id, 4);
  EXPECT_EQ(table.FindFunction("ERROR.TYPE")->Id, 261);
  EXPECT_EQ(table.FindFunction("MODE")->ArgClass, kClassArray);
}

TEST(LexerTest, TokenKinds) {
  struct Case {
    const char* text;
    std::vector<std::pair<int32_t, std::string>> tokens;
  };
  // A cell without a dollar sign or colon, like the A1 in SUM(A1), stays an identifier, so the
  // parser has to recognise it as a reference. Token text is already unquoted: sheet names lose
  // their quotes and a doubled quote in a string becomes one.
  const Case cases[] = {
      {"abc_1", {{kTokenIdentifier, "abc_1"}}},
      {"12.5", {{kTokenNumber, "12.5"}}},
      {"\"a\"\"b\"", {{kTokenString, "a\"b"}}},
      {"A1:B2", {{kTokenReference, "A1:B2"}}},
      {"$A$1", {{kTokenReference, "$A$1"}}},
      {"A$1", {{kTokenReference, "A$1"}}},
      {"Sheet1!A1", {{kTokenSheetReference, "Sheet1!A1"}}},
      {"'My Sheet'!B2", {{kTokenSheetReference, "My Sheet!B2"}}},
      {"'S1':'S2'!A1", {{kTokenSheetReference, "S1:S2!A1"}}},
      {" ( ) ; + - * / & ^ % ",
       {{kTokenOpen, "("},
        {kTokenClose, ")"},
        {kTokenSeparator, ";"},
        {kTokenPlus, "+"},
        {kTokenMinus, "-"},
        {kTokenMultiply, "*"},
        {kTokenDivide, "/"},
        {kTokenConcat, "&"},
        {kTokenPower, "^"},
        {kTokenPercent, "%"}}},
      {"= <> < >= <= >",
       {{kTokenEqual, "="},
        {kTokenNotEqual, "<>"},
        {kTokenLess, "<"},
        {kTokenGreaterEqual, ">="},
        {kTokenLessEqual, "<="},
        {kTokenGreater, ">"}}},
      {"SUM(A1)",
       {{kTokenIdentifier, "SUM"},
        {kTokenOpen, "("},
        {kTokenIdentifier, "A1"},
        {kTokenClose, ")"}}},
      {"2A", {{kTokenNumber, "2"}, {kTokenIdentifier, "A"}}},
  };
  for (const Case& c : cases) {
    TXLSTokens tokens;
    ASSERT_TRUE(TXLSLexer(c.text).Run(tokens)) << c.text;
    ASSERT_EQ(tokens.Count(), static_cast<int32_t>(c.tokens.size())) << c.text;
    for (const auto& [kind, text] : c.tokens) {
      EXPECT_EQ(tokens.Kind(), kind) << c.text;
      EXPECT_EQ(tokens.Text(), text) << c.text;
      tokens.Advance();
    }
    EXPECT_TRUE(tokens.AtEnd());
    EXPECT_EQ(tokens.Kind(), -1);
  }
  // One character the lexer does not know, or a quote left open, fails the whole run; the comma is
  // such a character, since arguments are separated by semicolons.
  for (const char* bad : {"A1,B2", "\"open", "'Sheet", "#", "1 ~ 2", "{1}"}) {
    TXLSTokens tokens;
    EXPECT_FALSE(TXLSLexer(bad).Run(tokens)) << bad;
  }
}

TEST(LexerTest, TokenListMovesAndPeeks) {
  TXLSTokens tokens;
  ASSERT_TRUE(TXLSLexer("1+2").Run(tokens));
  // Peek counts from the current token and gives -1 outside the list on either side, so callers
  // need no bounds check.
  EXPECT_EQ(tokens.Peek(1), kTokenPlus);
  EXPECT_EQ(tokens.Peek(-1), -1);
  tokens.Advance();
  tokens.Advance();
  EXPECT_EQ(tokens.Peek(-2), kTokenNumber);
  EXPECT_EQ(tokens.Peek(1), -1);
  tokens.Advance();
  EXPECT_TRUE(tokens.AtEnd());
  tokens.StepBack();
  EXPECT_EQ(tokens.Text(), "2");
  tokens.Rewind();
  // Stepping back from the first token leaves the list, which AtEnd also reports as true; Rewind
  // makes it usable again.
  tokens.StepBack();
  EXPECT_TRUE(tokens.AtEnd());
  tokens.Rewind();
  EXPECT_EQ(tokens.Text(), "1");
}

TEST_F(CompilerTest, SumWithSemicolonsCompilesAndCommasFail) {
  auto tree = compiler_.CompileText("sum(A1;$B$2)");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->Kind, kNodeFunction);
  EXPECT_EQ(tree->Code, 4);
  EXPECT_EQ(tree->Text, "SUM");
  ASSERT_EQ(tree->Count(), 2);
  // Coordinates are zero-based, so $B$2 is row 1, column 1, and each dollar sign sets its own
  // flag.
  const TXLSRangeItem& b2 = *tree->Child(1).Reference;
  EXPECT_EQ(b2.RefKind, kRefCell);
  EXPECT_EQ(b2.FirstRow, 1);
  EXPECT_EQ(b2.FirstCol, 1);
  EXPECT_TRUE(b2.FirstRowAbsolute);
  EXPECT_TRUE(b2.FirstColAbsolute);
  EXPECT_EQ(tree->Child(0).Code, 0);
  EXPECT_FALSE(tree->Child(0).Reference->FirstColAbsolute);
  EXPECT_FALSE(compiler_.CompileText("SUM(A1,B2)"));
}

TEST_F(CompilerTest, PrecedenceAndGrouping) {
  struct Case {
    const char* text;
    const char* shape;
  };
  // The cases use 1000 and 1001 for the signs, 1002 for "*", 1004 to 1006 for "+", "-" and "&",
  // 1013 for "^", 1014 for "%" and 5 for parentheses, which keep a node of their own. Hence -2^2
  // is (-2)^2 and 2^3^2 is (2^3)^2, or 64.
  const Case cases[] = {
      {"-2^2", "1013[1000[2],2]"},     // the sign binds to the primary
      {"1&2+3", "1004[1006[1,2],3]"},  // "&", "+" and "-" share a level
      {"1+2&3", "1006[1004[1,2],3]"},
      {"1-2-3", "1005[1005[1,2],3]"},
      {"1+2*3", "1004[1,1002[2,3]]"},
      {"2^3^2", "1013[1013[2,3],2]"},
      {"2*3^2", "1002[2,1013[3,2]]"},
      {"1=2=3", "1007[1,1007[2,3]]"},  // comparisons group from the right
      {"1<2+3", "1010[1,1004[2,3]]"},
      {"5%%", "1014[1014[5]]"},
      {"-5%", "1014[1000[5]]"},
      {"(1+2)*3", "1002[5[1004[1,2]],3]"},
      {"+-1", "1001[1000[1]]"},
      {"IF(A1>=0;\"a\";2)", "2000[1011[ref,0],'a',2]"},
      {"PI()", "2000[]"},
  };
  for (const Case& c : cases) {
    auto tree = compiler_.CompileText(c.text);
    ASSERT_TRUE(tree) << c.text;
    EXPECT_EQ(Shape(*tree), c.shape) << c.text;
  }
}

TEST_F(CompilerTest, CellBounds) {
  struct Case {
    const char* text;
    bool compiles;
  };
  // Formula text stops one row and one column short of what ParseA1Reference accepts: the last
  // cell is IU65535, where IU is 9 * 26 + 21 = 255, zero-based column 254.
  const Case cases[] = {
      {"A65535", true},    {"A65536", false}, {"IU1", true},   {"IV1", false},
      {"A0", false},       {"ZZ1", false},    {"AAA1", false}, {"a1", true},
      {"$iu$65535", true}, {"A", false},      {"1A", false},   {"A1:B", false},
      {"A1:B2:C3", false}, {"$A", false},     {"A$", false},   {"A99999999999", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(compiler_.CompileText(c.text) != nullptr, c.compiles) << c.text;
  auto tree = compiler_.CompileText("$iu$65535");
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->Reference->FirstCol, 254);
  EXPECT_EQ(tree->Reference->FirstRow, 65534);
}

TEST_F(CompilerTest, SheetNamesBecomeExternalSheetEntries) {
  auto tree = compiler_.CompileText("'My Sheet'!B2");
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->Kind, kNodeReference);
  const TXLSRangeItem& ref = *tree->Reference;
  EXPECT_EQ(ref.RefKind, kRef3dCell);
  EXPECT_EQ(ref.FirstRow, 1);
  EXPECT_EQ(ref.FirstCol, 1);
  int32_t first = 0, last = 0;
  // ExternIndex is an entry number in the table, not a sheet position; the table turns it into
  // one-based positions, here 4 for My Sheet.
  ASSERT_EQ(table_->GetSheetRange(ref.ExternIndex, first, last), 1);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 4);

  auto range = compiler_.CompileText("Sheet3:Sheet1!A1:B2");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->Reference->RefKind, kRef3dArea);
  ASSERT_EQ(table_->GetSheetRange(range->Reference->ExternIndex, first, last), 1);
  // The sheets were named in reverse, yet the entry holds them in ascending order.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  // The same range by quoted names reuses the entry.
  auto again = compiler_.CompileText("'Sheet1':'Sheet3'!C3");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Reference->ExternIndex, range->Reference->ExternIndex);

  // Sheet1!IV1 names a real sheet and fails only on its column.
  for (const char* bad : {"Nope!A1", "!A1", "Sheet1:Nope!A1", "Sheet1!IV1", "'My Sheet'B2"})
    EXPECT_FALSE(compiler_.CompileText(bad)) << bad;
  // A failed cell part registers no entry.
  EXPECT_EQ(table_->HighestNumber(), 2);
  // Without a table a sheet name cannot be resolved, so compiling must fail rather than use the
  // null pointer.
  TXLSFormula unbound(nullptr);
  EXPECT_FALSE(unbound.CompileText("Sheet1!A1"));
}

TEST_F(CompilerTest, MalformedTextFails) {
  for (const char* bad :
       {"",   " ",   "1+",   "*1", "SUM(",  "SUM(1;", "SUM(;1)",     "FOO(1)",    "(1",
        "1)", "1 2", "1..2", ".",  "A1 B1", "1;2",    "\"a\" \"b\"", "SUM(1)(2)", "ERROR.TYPE(1)",
        "1<", "=1"})
    EXPECT_EQ(RoundText(bad), "<fails>") << bad;
}

TEST_F(CompilerTest, TextFormRoundTrips) {
  // Grouping survives because parentheses are nodes in the tree, and sheet names are written in
  // quotes, so the texts here already use them.
  const char* texts[] = {
      "A1+B1",
      "SUM(A1:B3)",
      "$A$1*2",
      "\"a\"\"b\"&C3",
      "IF(A1>0;1;2)",
      "-A1%",
      "(1+2)*3",
      "A1<>B1",
      "A1<=B1",
      "A1>=$B1",
      "'Sheet1':'Sheet3'!A1:B2",
      "'My Sheet'!B2",
      "2^3^2",
      "1=2=3",
      "+A1",
      "0.5",
      "AVERAGE()",
      "PI()",
      "TRUE()",
      "AND(TRUE();FALSE())",
      "SUM(Z1;AA1;IU65535)",
      "\"\"",
      "CONCATENATE(\"x\";1.25)",
  };
  for (const char* text : texts) EXPECT_EQ(RoundText(text), text);
  // Letter case, spaces and sheet names in another order are normalised.
  EXPECT_EQ(RoundText(" sum( a1 ; $b$2 ) "), "SUM(A1;$B$2)");
  EXPECT_EQ(RoundText("Sheet3:Sheet1!a1"), "'Sheet1':'Sheet3'!A1");
  // The tree keeps the number's value, not its spelling.
  EXPECT_EQ(RoundText("1.50"), "1.5");
  EXPECT_EQ(RoundText(".5"), "0.5");
}

TEST_F(CompilerTest, TextFormOfReadOnlyTrees) {
  // Cells beyond the sheet, as a copy may produce, are written #REF!.
  TXLSSyntaxItem ref(kNodeReference);
  // Built by hand, because CompileText rejects coordinates out of bounds.
  ref.Reference = std::make_unique<TXLSRangeItem>();
  ref.Reference->RefKind = kRefArea;
  ref.Reference->LastRow = 70000;
  std::string text;
  ASSERT_EQ(compiler_.FormulaTextAnsi(ref, text), 1);
  EXPECT_EQ(text, "#REF!");
  // LastRow is still 70000, but a single cell is written from its first corner alone.
  ref.Reference->RefKind = kRefCell;
  ref.Reference->FirstCol = 255;
  ref.Reference->FirstRow = 65535;
  ASSERT_EQ(compiler_.FormulaTextAnsi(ref, text), 1);
  EXPECT_EQ(text, "IV65536");
  ref.Reference->FirstCol = -1;
  ASSERT_EQ(compiler_.FormulaTextAnsi(ref, text), 1);
  EXPECT_EQ(text, "#REF!");

  // A 3-D reference whose sheet is gone has no text at all.
  auto gone = compiler_.CompileText("Sheet2!A1+1");
  ASSERT_TRUE(gone);
  // The table looks sheets up by id, and the id of a deleted sheet has no position any more. That
  // leaves the whole formula without text, including the "+1".
  sheets_.Delete(2);
  EXPECT_EQ(compiler_.FormulaTextAnsi(*gone, text), -1);

  TXLSSyntaxItem unknown(4);
  EXPECT_EQ(compiler_.FormulaTextAnsi(unknown, text), -1);
  std::u16string wide;
  auto s = compiler_.CompileText("\"caf\xE9\"");
  ASSERT_TRUE(s);
  ASSERT_EQ(compiler_.FormulaText(*s, wide), 1);
  EXPECT_EQ(wide, u"\"caf\u00E9\"");
}

TEST_F(CompilerTest, DeepTextFailsWithoutExhaustingTheStack) {
  // Parentheses, signs, calls and right-grouped comparisons nest ever deeper, while a long sum
  // grows a tree that leans to the left; each shape has to hit the depth limit.
  const int n = 50000;
  const std::string parens = std::string(n, '(') + "1" + std::string(n, ')');
  EXPECT_FALSE(compiler_.CompileText(parens));
  EXPECT_FALSE(compiler_.CompileText(std::string(n, '-') + "1"));
  std::string comparisons = "1";
  for (int i = 0; i < n; ++i) comparisons += "=1";
  EXPECT_FALSE(compiler_.CompileText(comparisons));
  std::string sums = "1";
  for (int i = 0; i < n; ++i) sums += "+1";
  EXPECT_FALSE(compiler_.CompileText(sums));
  std::string calls;
  for (int i = 0; i < n; ++i) calls += "ABS(";
  calls += "1" + std::string(n, ')');
  EXPECT_FALSE(compiler_.CompileText(calls));

  // Within the limit the same shapes compile.
  std::string shallow = "1";
  // Each "+1" puts one level above the first number, so this tree is exactly kMaxTreeDepth levels
  // deep.
  for (int i = 0; i < kMaxTreeDepth - 1; ++i) shallow += "+1";
  EXPECT_TRUE(compiler_.CompileText(shallow));
  // With a node for each pair of parentheses plus the number, this tree has kMaxTreeDepth / 2
  // levels.
  const int inner = kMaxTreeDepth / 2 - 1;
  EXPECT_TRUE(compiler_.CompileText(std::string(inner, '(') + "1" + std::string(inner, ')')));
}

}  // namespace
}  // namespace tarnwick
