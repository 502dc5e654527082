// The formula grammars of the XML workbook formats: texts compiled,
// written back as the text form the formula dump prints, written as tokens
// and read back, and evaluated in a small workbook; the formulas that read
// as Null; the texts that are no formula.
#include "formula/formula_grammars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/blob.h"
#include "base/host_conversions.h"
#include "calculator/calculator_test_support.h"
#include "formula/syntax_item.h"

namespace tarnwick {
namespace {

using test::CalcBook;
using test::N;
using test::S;
using test::ValueText;

using TCompile = std::unique_ptr<TXLSCompiledFormula> (*)(TXLSCalculator&, std::string_view, int,
                                                          int);

// Sheets "Sheet1", "Bob's data" and "Sheet3"; the formulas stand on the
// first, in E10.
class GrammarBook {
 public:
  // The three A1 cells hold 1, 100 and 1000, so a sum across sheets shows by its digits which
  // sheets it took in: SUM(Sheet1:Sheet3!A1) must give 1101. B3 holds text, which sums pass over,
  // and C1 makes row 1 add up to 11.5. The expected values in the tables below rest on these
  // numbers, so changing a cell here changes many rows there.
  GrammarBook() {
    book_.Sheet(2).SetName(u"Bob's data");
    book_.Set("A1", N(1));
    book_.Set("A2", N(2));
    book_.Set("A3", N(3));
    book_.Set("B1", N(10));
    book_.Set("B2", N(20));
    book_.Set("B3", S("x"));
    book_.Set("C1", N(0.5));
    book_.Set("A1", N(100), 2);
    book_.Set("A1", N(1000), 3);
  }

  TXLSCalculator& Calc() { return book_.Calc(); }

  // Row and column count from zero, so 9 and 4 are E10. That cell is empty and lies outside the
  // small ranges the cases read. A refused text comes back as a null pointer, which callers must
  // test before they use the formula.
  std::unique_ptr<TXLSCompiledFormula> Compile(TCompile compile, const std::string& text) {
    return compile(Calc(), text, 9, 4);
  }

  // The value of formula on Sheet1, as ValueText gives it.
  std::string Value(TXLSCompiledFormula& formula) {
    // The formula is evaluated directly and never stored in a cell, so one case leaves no result
    // in the sheet for the next to read.
    TXLSVariant value;
    Calc().EvaluateFormula(1, formula, value);
    return ValueText(value);
  }

  // The text the dump prints without its "=", or "-" for none.
  std::string Text(const TXLSCompiledFormula& formula) {
    // A formula without a text form gives an empty string here. It has to be caught before
    // substr(1), which throws std::out_of_range on an empty string.
    const std::string text = Calc().GetFormulaText(formula);
    return text.empty() ? "-" : text.substr(1);
  }

  // The text of the formula the BIFF8 tokens of formula read as, or "-"
  // when formula has no token form.
  std::string TokensText(const TXLSCompiledFormula& formula) {
    // References to other sheets go into BIFF8 tokens through the workbook's extern sheet table,
    // so the table is made ready before the tokens are written.
    book_.Book().ExternSheets().PrepareSave();
    Calc().SetTokenFormat(kTokensBiff8);
    std::unique_ptr<TXLSBlob> tokens;
    // A formula that cannot be written gives the same "-" as Text gives for one without a text
    // form, so a single expected string can serve both checks in ExpectCases. Tokens that were
    // written but cannot be read back give "unreadable" instead, which keeps the two failures
    // apart in the test output.
    if (Calc().WriteTokens(formula, tokens) != 1) return "-";
    std::unique_ptr<TXLSCompiledFormula> read = Calc().CompileRecord(*tokens, 0, 0x600);
    if (!read) return "unreadable";
    return Text(*read);
  }

 private:
  CalcBook book_;
};

// One row of a grammar table. The value carries the type prefix of ValueText: "n:" for a number,
// "a:" for 8-bit text, "b:" for a boolean, and plain "Null" for no value.
struct TCase {
  std::string source;
  std::string text;  // "-": no text form
  std::string value;
  // A reference beyond the last row or column that token arrays hold is
  // written as an error token, which the token reader does not read.
  bool tokensReadBack = true;
};

// Runs each row through one shared workbook. The same expected text is compared twice, with the
// compiled formula and with the one read back from its tokens, so a token form that loses a
// parenthesis or a $ shows up as a changed text.
void ExpectCases(TCompile compile, const std::vector<TCase>& cases) {
  GrammarBook book;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.source);
    std::unique_ptr<TXLSCompiledFormula> formula = book.Compile(compile, c.source);
    // Leaves the helper at the first text that does not compile, since the formula is dereferenced
    // below; the rows after it are then not run.
    ASSERT_TRUE(formula);
    EXPECT_EQ(book.Text(*formula), c.text);
    if (c.tokensReadBack) {
      EXPECT_EQ(book.TokensText(*formula), c.text);
    }
    // The value comes from the formula compiled from the source, not from the one read back, so
    // the token form is checked by its text alone.
    EXPECT_EQ(book.Value(*formula), c.value);
  }
}

// Several rows fix precedence and grouping. Powers group from the left, so 2^3^2 is 8^2 = 64, and
// a leading minus binds tighter than the power, so -2^2 is 4. The text form separates arguments
// with semicolons, prints numbers afresh (1E5 becomes 100000) and drops the _xlfn. prefix of
// functions the calculator knows.
TEST(OoxmlFormulaTest, CompilesEvaluatesAndWritesBack) {
  // Whole columns and rows become ranges that end at row 65535 and column IU, with the added
  // bounds absolute: A:A reads as A$1:A$65535. A range end beyond that is cut back, as in
  // A1:A1048576, while the single cell XFD1 turns into #REF!. Reversed corners are put in order,
  // so B2:A1 is A1:B2 and sums to 1+10+2+20 = 33.
  ExpectCases(
      CompileOoxmlFormula,
      {
          {"1+2*3", "1+2*3", "n:7"},
          {"(1+2)*3", "(1+2)*3", "n:9"},
          {"2^3^2", "2^3^2", "n:64"},
          {"1-1-1", "1-1-1", "n:-1"},
          {"8/4/2", "8/4/2", "n:1"},
          {"\"a\"&1+1", "\"a\"&1+1", "a:a2"},
          {"--1", "--1", "n:1"},
          {"A1%%", "A1%%", "n:0.0001"},
          {"SUM(A1:A3)%", "SUM(A1:A3)%", "n:0.06"},
          {"-2^2", "-2^2", "n:4"},
          {"2*-A2", "2*-A2", "n:-4"},
          {"+A1", "+A1", "n:1"},
          {"1E-5*1E5", "1E-5*100000", "n:1"},
          {"1.5e+2+.5", "150+0.5", "n:150.5"},
          {"50%", "50%", "n:0.5"},
          {" A1 +\n A2 ", "A1+A2", "n:3"},
          {"SUM(A1:A3)", "SUM(A1:A3)", "n:6"},
          {"IFERROR(1/0,\"none\")", "IFERROR(1/0;\"none\")", "a:none"},
          {"_xlfn.IFERROR(A1,0)", "IFERROR(A1;0)", "n:1"},
          {"AVERAGEIF(A1:A3,\">1\")", "AVERAGEIF(A1:A3;\">1\")", "n:2.5"},
          {"sum(a1,a2,$A$3)", "SUM(A1;A2;$A$3)", "n:6"},
          {"SUM($A1:B$2)", "SUM($A1:B$2)", "n:33"},
          {"SUM(B2:A1)", "SUM(A1:B2)", "n:33"},
          {"SUM(A:A)", "SUM(A$1:A$65535)", "n:6"},
          {"SUM($A:B)", "SUM($A$1:B$65535)", "n:36"},
          {"SUM(1:1)", "SUM($A1:$IU1)", "n:11.5"},
          {"SUM(A1:A1048576)", "SUM(A1:A65535)", "n:6"},
          {"Sheet3!A1*2", "'Sheet3'!A1*2", "n:2000"},
          {"'Bob''s data'!A1+1", "'Bob's data'!A1+1", "n:101"},
          {"SUM(Sheet1:Sheet3!A1)", "SUM('Sheet1':'Sheet3'!A1)", "n:1101"},
          {"SUM('Sheet1:Sheet3'!A1:A2)", "SUM('Sheet1':'Sheet3'!A1:A2)", "n:1103"},
          {"Sheet1!B1", "'Sheet1'!B1", "n:10"},
          {"TRUE", "TRUE()", "b:TRUE"},
          {"NOT(false)", "NOT(FALSE())", "b:TRUE"},
          {"IF(A1>0,\"yes\",\"no\")", "IF(A1>0;\"yes\";\"no\")", "a:yes"},
          {"\"a\"\"b\"&B3", "\"a\"\"b\"&B3", "a:a\"bx"},
          {"A1<>A2", "A1<>A2", "b:TRUE"},
          {"A1>=1", "A1>=1", "b:TRUE"},
          {"A1<=0", "A1<=0", "b:FALSE"},
          {"A1<A2", "A1<A2", "b:TRUE"},
          {"1+1=2", "1+1=2", "b:TRUE"},
          {"LOG10(100)", "LOG10(100)", "n:2"},
          {"_xlfn.ABS(-2)", "ABS(-2)", "n:2"},
          {"MOD(7,B1)", "MOD(7;B1)", "n:7"},
          {"IF(TRUE,1,VLOOKUP(1,A1:B3,2,FALSE))", "IF(TRUE();1;VLOOKUP(1;A1:B3;2;FALSE()))", "n:1"},
          {"VLOOKUP(1,A1:B3,2,FALSE)", "VLOOKUP(1;A1:B3;2;FALSE())", "n:10"},
          {"-(-A1)", "-(-A1)", "n:1"},
          {"XFD1", "#REF!", "Null", false},
          {"A65536+1", "A65536+1", "n:1", false},
      });
}

// The prefix picks the syntax: "of:=", "oooc:=", a bare "=" and no prefix at all read bracketed
// references and semicolons, while "msoxl:=" switches to commas and Sheet3!A1. Both grammars share
// one text form, so the expected texts look like those of the OOXML table. A minus before a power
// behaves alike too: -2^2+50% is 4+0.5.
TEST(OpenFormulaTest, CompilesEvaluatesAndWritesBack) {
  ExpectCases(CompileOpenFormula,
              {
                  {"of:=SUM([.A1:.A3])", "SUM(A1:A3)", "n:6"},
                  {"of:=IFERROR(1/0;[.A2])", "IFERROR(1/0;A2)", "n:2"},
                  {"of:=AVERAGEIF([.A1:.A3];\"<3\")", "AVERAGEIF(A1:A3;\"<3\")", "n:1.5"},
                  {"of:=[.A1]+[$Sheet3.A1]", "A1+'Sheet3'!A1", "n:1001"},
                  {"of:=['Bob''s data'.A1]", "'Bob's data'!A1", "n:100"},
                  {"of:=[$'Bob''s data'.$A$1]", "'Bob's data'!$A$1", "n:100"},
                  {"=[.$A$1]*2", "$A$1*2", "n:2"},
                  {"[.A1]", "A1", "n:1"},
                  {"of:=SUM([$Sheet1.A1:$Sheet3.A1])", "SUM('Sheet1':'Sheet3'!A1:A1)", "n:1101"},
                  {"of:=SUM([$Sheet1.A1:.A2])", "SUM('Sheet1'!A1:A2)", "n:3"},
                  {"of:=SUM([.A:.A])", "SUM(A$1:A$65535)", "n:6"},
                  {"of:=SUM([.1:.1])", "SUM($A1:$IU1)", "n:11.5"},
                  {"of:=SUM([.A1:.A1048576])", "SUM(A1:A65535)", "n:6"},
                  {"of:=IF([.A1]>0;\"yes\";\"no\")", "IF(A1>0;\"yes\";\"no\")", "a:yes"},
                  {"of:=TRUE()", "TRUE()", "b:TRUE"},
                  {"of:=NOT(FALSE)", "NOT(FALSE())", "b:TRUE"},
                  {"of:=1E-5*1E5", "1E-5*100000", "n:1"},
                  {"of:=-2^2+50%", "-2^2+50%", "n:4.5"},
                  {"of:=\"a\"\"\"&[.B3]", "\"a\"\"\"&B3", "a:a\"x"},
                  {"of:= [.A1] <> [.A2] ", "A1<>A2", "b:TRUE"},
                  {"oooc:=SUM([.A1];[.B1])", "SUM(A1;B1)", "n:11"},
                  {"msoxl:=SUM(A1,Sheet3!A1)", "SUM(A1;'Sheet3'!A1)", "n:1001"},
              });
}

// Formulas that compile but read as Null: what the calculator cannot
// evaluate, and a value that depends on it.
TEST(FormulaGrammarTest, UnevaluatedPartsReadAsNull) {
  // The rows range over functions the calculator lacks, defined names, table and external
  // references, unknown sheets, error literals, inline arrays, unions and intersections, and wrong
  // argument counts. 1+_xlfn.CONCAT(...) shows Null passing through an operator, and
  // IF(FALSE,1,_xlfn.IFNA(1,2)) shows it coming out of the branch that is taken.
  const struct {
    TCompile compile;
    std::string source;
  } cases[] = {
      {CompileOoxmlFormula, "_xlfn.STDEV.S(A1:A3)"},
      {CompileOoxmlFormula, "_xlws.SORT(A1:A3)"},
      {CompileOoxmlFormula, "1+_xlfn.CONCAT(\"a\",\"b\")"},
      {CompileOoxmlFormula, "IF(FALSE,1,_xlfn.IFNA(1,2))"},
      {CompileOoxmlFormula, "MEDIAN(A1:B3)"},
      {CompileOoxmlFormula, "MyName+1"},
      {CompileOoxmlFormula, "A1048577"},
      {CompileOoxmlFormula, "Sheet1!MyName"},
      {CompileOoxmlFormula, "SUM(Table1[Col])"},
      {CompileOoxmlFormula, "Table1[[#This Row],[Col''s]]"},
      {CompileOoxmlFormula, "[@Col]"},
      {CompileOoxmlFormula, "[1]Sheet1!A1"},
      {CompileOoxmlFormula, "'[1]Sheet 1'!A1:B2"},
      {CompileOoxmlFormula, "[1]!Rate"},
      {CompileOoxmlFormula, "Nosuch!A1"},
      {CompileOoxmlFormula, "'No such'!A1"},
      {CompileOoxmlFormula, "Sheet1:Nosuch!A1"},
      {CompileOoxmlFormula, "Sheet1!#REF!"},
      {CompileOoxmlFormula, "#DIV/0!"},
      {CompileOoxmlFormula, "#n/a"},
      {CompileOoxmlFormula, "SUM({1,2;3,\"}\"})"},
      {CompileOoxmlFormula, "SUM((A1,A2))"},
      {CompileOoxmlFormula, "SUM(A1:A3 A2:B2)"},
      {CompileOoxmlFormula, "SUM(A1:A2:A3)"},
      {CompileOoxmlFormula, "SUM(A1,)"},
      {CompileOoxmlFormula, "ROUND(A1)"},
      {CompileOpenFormula, "of:=COM.MICROSOFT.CONCAT(\"a\")"},
      {CompileOpenFormula, "of:=MyName*2"},
      {CompileOpenFormula, "of:=SUM([.A1]~[.A2])"},
      {CompileOpenFormula, "of:=SUM([.A1:.B2]![.A1:.A3])"},
      {CompileOpenFormula, "of:=[.#REF!]"},
      {CompileOpenFormula, "of:=[$#REF!.A1]"},
      {CompileOpenFormula, "of:=['file:///tmp/x.ods'#$Sheet1.A1]"},
      {CompileOpenFormula, "of:=[$Nosuch.A1]"},
      {CompileOpenFormula, "of:=SUM({1;2|3;4})"},
      {CompileOpenFormula, "of:=#N/A"},
  };
  GrammarBook book;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::unique_ptr<TXLSCompiledFormula> formula = book.Compile(c.compile, c.source);
    // Keeps the two outcomes apart: these texts must give a formula whose value is Null, whereas
    // the texts of the next test must give no formula at all.
    ASSERT_TRUE(formula);
    EXPECT_EQ(book.Value(*formula), "Null");
  }
}

TEST(FormulaGrammarTest, RefusesTextsThatAreNoFormula) {
  // With kMaxTreeDepth pairs of parentheses the text is refused; the check at the end of this test
  // shows that one pair fewer compiles.
  const std::string deep = std::string(kMaxTreeDepth, '(') + "1" + std::string(kMaxTreeDepth, ')');
  // Each grammar refuses the other's argument separator: SUM(1;2) fails as OOXML and
  // SUM([.A1],[.A2]) as OpenFormula. 1E999 is beyond the range of a double. The 5000 minus signs
  // nest without any parenthesis, though --1 is fine. The text of kMaxFormulaTextBytes spaces and
  // a "1" is one byte over the limit, so it fails by length although blanks are otherwise skipped.
  const struct {
    TCompile compile;
    std::string source;
  } cases[] = {
      {CompileOoxmlFormula, ""},
      {CompileOoxmlFormula, "1+"},
      {CompileOoxmlFormula, "*1"},
      {CompileOoxmlFormula, "(1"},
      {CompileOoxmlFormula, "1)"},
      {CompileOoxmlFormula, "()"},
      {CompileOoxmlFormula, "SUM(1"},
      {CompileOoxmlFormula, "SUM(1;2)"},
      {CompileOoxmlFormula, "=A1"},
      {CompileOoxmlFormula, "\"abc"},
      {CompileOoxmlFormula, "'Sheet1!A1"},
      {CompileOoxmlFormula, "'Sheet1'A1"},
      {CompileOoxmlFormula, "A1!"},
      {CompileOoxmlFormula, "{1,2"},
      {CompileOoxmlFormula, "{1,{2}}"},
      {CompileOoxmlFormula, "Table1[Col"},
      {CompileOoxmlFormula, "#FOO!"},
      {CompileOoxmlFormula, "1..2"},
      {CompileOoxmlFormula, "1E"},
      {CompileOoxmlFormula, "1E999"},
      {CompileOoxmlFormula, "$"},
      {CompileOoxmlFormula, "A1 +"},
      {CompileOoxmlFormula, "IF(1+,2)"},
      {CompileOoxmlFormula, "IF(-)"},
      {CompileOoxmlFormula, "1 2)"},
      {CompileOoxmlFormula, deep},
      {CompileOoxmlFormula, std::string(5000, '-') + "1"},
      {CompileOoxmlFormula, std::string(kMaxFormulaTextBytes, ' ') + "1"},
      {CompileOpenFormula, "of:="},
      {CompileOpenFormula, "of:=SUM([.A1]"},
      {CompileOpenFormula, "of:=SUM([.A1],[.A2])"},
      {CompileOpenFormula, "of:=[.A1:]"},
      {CompileOpenFormula, "of:=[A1]"},
      {CompileOpenFormula, "of:=[.A1B]"},
      {CompileOpenFormula, "of:=['Sheet1.A1]"},
      {CompileOpenFormula, "of:=1+"},
      {CompileOpenFormula, "of:=" + deep},
  };
  GrammarBook book;
  for (const auto& c : cases) {
    // Some sources are thousands of bytes long, so the trace shows just their first 40.
    SCOPED_TRACE(c.source.substr(0, 40));
    EXPECT_FALSE(book.Compile(c.compile, c.source));
  }
  // Nesting just within the bounds compiles.
  const int within = kMaxTreeDepth - 1;
  auto nested =
      book.Compile(CompileOoxmlFormula, std::string(within, '(') + "A1" + std::string(within, ')'));
  ASSERT_TRUE(nested);
  EXPECT_EQ(book.Value(*nested), "n:1");
}

// Sheet names and strings are UTF-8 text, quoted or not.
TEST(FormulaGrammarTest, ReadsUtf8SheetNamesAndStrings) {
  // A workbook of its own, because the sheet name with the accent is not among those of
  // GrammarBook.
  CalcBook book(2);
  book.Sheet(2).SetName(u"Donn\u00e9es");
  book.Set("A1", N(5), 2);
  // The literals are split after \xa9 because a hex escape takes in every hex digit that follows,
  // and the "e" of "es" is one; joined, the escape would no longer fit a char. The string rows
  // need no split, as "t" is not a hex digit. Their expected values go through WideToAnsi because
  // the result is 8-bit text in the host's encoding, not UTF-8.
  const struct {
    TCompile compile;
    std::string source;
    std::string value;
  } cases[] = {
      {CompileOoxmlFormula,
       "Donn\xc3\xa9"
       "es!A1*2",
       "n:10"},
      {CompileOoxmlFormula,
       "'Donn\xc3\xa9"
       "es'!A1*2",
       "n:10"},
      {CompileOpenFormula,
       "of:=[$Donn\xc3\xa9"
       "es.A1]*2",
       "n:10"},
      {CompileOpenFormula,
       "of:=['Donn\xc3\xa9"
       "es'.A1]*2",
       "n:10"},
      {CompileOoxmlFormula, "\"\xc3\xa9t\xc3\xa9\"", "a:" + WideToAnsi(u"\u00e9t\u00e9")},
      {CompileOpenFormula, "of:=\"\xc3\xa9t\xc3\xa9\"", "a:" + WideToAnsi(u"\u00e9t\u00e9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The formulas are compiled as if in A1 of the first sheet, but their references name the
    // second, so each product is 5*2 = 10 and no formula refers to its own cell.
    std::unique_ptr<TXLSCompiledFormula> formula = c.compile(book.Calc(), c.source, 0, 0);
    ASSERT_TRUE(formula);
    TXLSVariant value;
    book.Calc().EvaluateFormula(1, *formula, value);
    EXPECT_EQ(ValueText(value), c.value);
  }
}

// The cells of a shared formula get the master's text with the relative
// references moved by their distance from the master.
TEST(OoxmlFormulaTest, SharedFormulaMovesRelativeReferences) {
  // Rows and columns count from zero, and the shift is the cell's position minus the master's.
  // From row 0 to row 2, A1+$B$1 becomes A3+$B$1, which is 3+10 = 13. Moving up one row pushes
  // Sheet3!A1 off the sheet, so it turns into #REF! and the sum reads as Null. In SUM(A:A) the
  // column moves but the rows stay, since the bounds of a whole column are absolute.
  const struct {
    std::string master;
    int masterRow, masterCol, row, col;
    std::string text;
    std::string value;
  } cases[] = {
      {"A1+$B$1", 0, 3, 0, 3, "A1+$B$1", "n:11"},
      {"A1+$B$1", 0, 3, 2, 3, "A3+$B$1", "n:13"},
      {"SUM(A$1:A2)", 5, 3, 5, 4, "SUM(B$1:B2)", "n:30"},
      {"SUM(A:A)", 0, 3, 7, 4, "SUM(B$1:B$65535)", "n:30"},
      {"Sheet3!A1+B2", 1, 5, 0, 5, "#REF!+B1", "Null"},
      {"IF(A2>1,Sheet3!$A$1,0)", 1, 5, 2, 5, "IF(A3>1;'Sheet3'!$A$1;0)", "n:1000"},
  };
  GrammarBook book;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.master + " at " + std::to_string(c.row) + "," + std::to_string(c.col));
    auto formula =
        CompileOoxmlSharedFormula(book.Calc(), c.master, c.masterRow, c.masterCol, c.row, c.col);
    ASSERT_TRUE(formula);
    // The text shows that the right references moved, which the value alone could miss when two
    // cells happen to give the same result.
    EXPECT_EQ(book.Text(*formula), c.text);
    EXPECT_EQ(book.Value(*formula), c.value);
  }
}

}  // namespace
}  // namespace tarnwick
