// Evaluating formulas: node kinds, conversions, comparisons, the evaluated
// functions and their result codes, as tables of cells, formula and result.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calculator_test_support.h"

namespace tarnwick {
namespace {

using test::CalcBook;
using test::Case;
using test::N;
using test::RunCases;
using test::S;
using test::ValueText;

// Rows give the cells to set, the formula, the expected value text and the result code. The prefix
// of a value text tells its kind: n is a number, i an integer, a a text from a literal or a
// conversion, s a text read from a cell, d a date, b a boolean. Failing rows expect Null beside
// their code.
TEST(EvaluationTest, ArithmeticAndConversions) {
  // A range used as an operand is summed first: A1:A3+1 over 1, 2 and 3 gives 6 + 1 = 7, while a
  // range holding just a text gives Null with kCalcOk. The sign binds tighter than the power, so
  // -2^2 is (-2)^2 = 4. Date 100 read alone stays a date, but adding 1 gives the plain number 101.
  RunCases({
      {{}, "1/0", "Null", kCalcDivisionFault},
      {{}, "1/\"x\"", "Null", kCalcWrongValue},
      {{}, "1/\"4\"", "n:0.25", kCalcOk},
      {{}, "1+\"1\"", "n:2", kCalcOk},
      {{}, "\"a\"&1", "a:a1", kCalcOk},
      {{}, "1&TRUE()", "a:1TRUE", kCalcOk},
      {{}, "1.5&\"\"&FALSE()", "a:1.5FALSE", kCalcOk},
      {{}, "-2^2", "n:4", kCalcOk},
      {{}, "2^-1", "n:0.5", kCalcOk},
      {{}, "7-2*3", "n:1", kCalcOk},
      {{}, "50%", "n:0.5", kCalcOk},
      {{}, "+\"3\"", "n:3", kCalcOk},  // the operand is taken as a number
      {{}, "-\"3\"", "n:-3", kCalcOk},
      {{}, "(\"x\")", "a:x", kCalcOk},
      {{}, "TRUE()+1", "n:2", kCalcOk},
      {{{"A1", S("2")}}, "A1*3", "n:6", kCalcOk},
      {{{"A1", S("two")}}, "A1*3", "Null", kCalcWrongValue},
      {{}, "A1+1", "n:1", kCalcOk},  // a missing cell is Null, 0 as a number
      {{}, "-A1", "n:0", kCalcOk},
      {{{"A1", TXLSVariant::Date(100)}}, "A1+1", "n:101", kCalcOk},
      {{{"A1", TXLSVariant::Date(100)}}, "A1", "d:100", kCalcOk},
      {{{"A1", S("text")}}, "A1", "s:text", kCalcOk},
      {{}, "A1", "Null", kCalcOk},
      {{{"A1", N(1)}, {"A2", N(2)}, {"A3", N(3)}}, "A1:A3+1", "n:7", kCalcOk},
      {{{"A1", S("x")}}, "A1:A3", "Null", kCalcOk},
      {{{"A1", N(4)}}, "A1:A1&\"\"", "a:4", kCalcOk},
  });
}

// The right operand is converted to the kind of the left one, so swapping the sides can change the
// answer. With a Null on the left nothing can match: = gives FALSE, <> gives TRUE, and the
// orderings fail with kCalcWrongValue.
TEST(EvaluationTest, Comparisons) {
  // In TRUE()>"x" the text becomes FALSE, and TRUE is above FALSE; in 2>"x" the text has no
  // number, so the row fails. The \xE9 row needs characters compared as unsigned codes: 233 is
  // above the 122 of z, but a signed char would make it negative and turn the result round.
  RunCases({
      {{}, "A1=0", "b:FALSE", kCalcOk},  // only the right side is converted
      {{}, "0=A1", "b:TRUE", kCalcOk},
      {{}, "A1=A2", "b:FALSE", kCalcOk},  // the right Null became 0
      {{}, "A1<>0", "b:TRUE", kCalcOk},
      {{}, "A1<>A2", "b:TRUE", kCalcOk},
      {{}, "A1<1", "Null", kCalcWrongValue},  // an ordering with Null fails
      {{}, "A1>=A2", "Null", kCalcWrongValue},
      {{}, "1<=A1", "b:FALSE", kCalcOk},
      {{}, "\"a\"<\"b\"", "b:TRUE", kCalcOk},
      {{}, "\"a\"<\"B\"", "b:FALSE", kCalcOk},  // by character code: case counts
      {{}, "\"abc\"=\"ABC\"", "b:FALSE", kCalcOk},
      {{}, "\"ab\"<\"abc\"", "b:TRUE", kCalcOk},
      {{}, "\"\xE9\">\"z\"", "b:TRUE", kCalcOk},
      {{}, "FALSE()<TRUE()", "b:TRUE", kCalcOk},
      {{}, "TRUE()=1", "b:TRUE", kCalcOk},
      {{}, "TRUE()>\"x\"", "b:TRUE", kCalcOk},
      {{}, "1=\"1\"", "b:TRUE", kCalcOk},
      {{}, "\"1\"=1", "b:TRUE", kCalcOk},
      {{}, "\"10\">9", "b:FALSE", kCalcOk},  // as texts: "10" < "9"
      {{}, "2>\"x\"", "Null", kCalcWrongValue},
      {{}, "2>1>0", "b:TRUE", kCalcOk},  // 2 > (1 > 0): TRUE is 1 as a number
      {{{"A1", TXLSVariant::Date(5)}}, "A1>4", "b:TRUE", kCalcOk},
      {{{"A1", S("b")}}, "A1>\"a\"", "b:TRUE", kCalcOk},
      {{}, "(1<2)&\"\"", "a:TRUE", kCalcOk},
  });
}

// The numeric folds skip texts, dates, booleans and missing cells instead of converting them,
// unlike the operators. An error in an argument is different: it ends the fold and its code
// becomes the result.
TEST(EvaluationTest, AggregatesAndLogicalFolds) {
  // The expected mean is built the way a running mean is, old mean * (n - 1) / n + x / n: 1, then
  // 1/2 + 2/2 = 1.5, then 1.5 * 2 / 3 + 4 / 3 = 2.333. Summing first and dividing by 3 could
  // differ in the last digit, and the values are compared as text.
  const double mean = (1.0 * 1 / 2 + 2.0 / 2) * 2 / 3 + 4.0 / 3;
  // The string needs a name because the table takes its c_str() pointer, which must stay valid
  // until RunCases returns.
  const std::string runningMean = ValueText(TXLSVariant::Double(mean));
  // Two cells of 1.7e308 tell the methods apart: their SUM overflows and fails, while AVERAGE
  // works by halves and gives 1.7e308. In AND and OR a text counts as true just when it spells
  // TRUE in either case, so "x" is FALSE without an error. A missing cell is skipped, and AND()
  // with nothing to fold gives Null with kCalcOk.
  RunCases({
      {{{"A1", N(1)}, {"A2", S("t")}}, "SUM(A1:A3)", "n:1", kCalcOk},
      {{{"A1", N(1)}, {"A2", S("t")}}, "COUNT(A1:A3)", "i:1", kCalcOk},
      {{}, "AVERAGE()", "n:0", kCalcOk},
      {{}, "SUM()", "n:0", kCalcOk},
      {{}, "AVERAGE(1;2;4)", runningMean.c_str(), kCalcOk},
      {{{"A1", N(1.7e308)}, {"A2", N(1.7e308)}}, "AVERAGE(A1:A2)", "n:1.7e+308", kCalcOk},
      {{{"A1", N(1.7e308)}, {"A2", N(1.7e308)}}, "SUM(A1:A2)", "Null", kCalcArithmeticFault},
      {{}, "COUNT(1;\"2\";TRUE();2.5)", "i:2", kCalcOk},
      {{}, "SUM(\"2\";3)", "n:3", kCalcOk},
      {{{"A1", TXLSVariant::Date(9)}}, "SUM(A1;1)", "n:1", kCalcOk},
      {{}, "MIN(3;1;2)", "n:1", kCalcOk},
      {{}, "MAX(3;\"9\";2)", "n:3", kCalcOk},
      {{}, "MIN()", "n:0", kCalcOk},
      {{}, "MAX(-5;-2;-9)", "n:-2", kCalcOk},
      {{{"A1", N(1)}, {"A2", N(2)}, {"A3", N(3)}}, "SUM((A1:A3);((10)))", "n:16", kCalcOk},
      {{{"A1", N(1)}, {"A2", S("=1/0")}}, "SUM(A1:A3)", "Null", kCalcDivisionFault},
      {{}, "SUM(1;1/0;\"x\")", "Null", kCalcDivisionFault},
      {{}, "AND()", "Null", kCalcOk},
      {{}, "AND(TRUE();FALSE())", "b:FALSE", kCalcOk},
      {{}, "OR(0;1)", "b:TRUE", kCalcOk},
      {{}, "OR(0;\"x\")", "b:FALSE", kCalcOk},
      {{}, "AND(1;\"true\")", "b:TRUE", kCalcOk},
      {{{"A1", S("=TRUE()")}}, "AND(TRUE();A1)", "b:TRUE", kCalcOk},
      {{}, "AND(TRUE();A1)", "b:TRUE", kCalcOk},
      {{{"A1", N(0)}}, "AND(TRUE();A1)", "b:FALSE", kCalcOk},
      {{{"A1", N(0)}, {"A3", N(2)}}, "OR(A1:A3)", "b:TRUE", kCalcOk},
      {{}, "AND(1/0)", "Null", kCalcDivisionFault},
      {{}, "AND(1)+1", "n:2", kCalcOk},
  });
}

// Functions with a fixed argument list convert what they are given, so SIGN("7") works where a
// fold would skip the text. UPPER and LOWER change ASCII letters and leave the bytes \xE9 and \xC9
// as they are.
TEST(EvaluationTest, EvaluatedFunctions) {
  // The dividend 10^300 is far beyond a 64-bit integer, so MOD has to stay in doubles. std::fmod
  // is exact and supplies the expected remainder.
  const std::string bigMod = ValueText(TXLSVariant::Double(std::fmod(1e300, 7)));
  // MOD truncates before it tests the divisor: 0.5 becomes 0 and gives kCalcDivisionFault, and 7.9
  // and 3.9 become 7 and 3 with remainder 1. MOD(-6;3) must give 0, though fmod itself returns -0
  // there. In the literals, \xE9 ends at z because z is no hex digit; a following digit or a
  // letter from a to f would be read into the escape.
  RunCases({
      {{}, "IF(A1>0;1)", "Null", kCalcWrongValue},
      {{{"A1", N(5)}}, "IF(A1>0;1;2)", "n:1", kCalcOk},
      {{}, "IF(A1>0;1;2)", "Null", kCalcWrongValue},
      {{}, "IF(0;1/0;\"no\")", "a:no", kCalcOk},  // only the chosen branch is evaluated
      {{}, "IF(1;1/0;2)", "Null", kCalcDivisionFault},
      {{}, "IF(\"TRUE\";1;2)", "n:1", kCalcOk},
      {{}, "PI()", "n:3.141592653589793", kCalcOk},
      {{}, "TRUE()", "b:TRUE", kCalcOk},
      {{}, "FALSE()", "b:FALSE", kCalcOk},
      {{}, "SIN(0)+COS(0)+TAN(0)", "n:1", kCalcOk},
      {{}, "ATAN(1)*4", "n:3.141592653589793", kCalcOk},
      {{}, "SQRT(16)", "n:4", kCalcOk},
      {{}, "LOG10(1000)", "n:3", kCalcOk},
      {{}, "ABS(-2.5)", "n:2.5", kCalcOk},
      {{}, "SIGN(-3)&SIGN(0)&SIGN(\"7\")", "a:-101", kCalcOk},
      {{{"A1", TXLSVariant::Date(3)}}, "SIGN(A1)", "Null", kCalcWrongValue},
      {{}, "NOT(0)", "b:TRUE", kCalcOk},
      {{}, "NOT(\"TRUE\")", "b:FALSE", kCalcOk},
      {{}, "UPPER(\"ab\xE9z1\")", "a:AB\xE9Z1", kCalcOk},
      {{}, "LOWER(\"AB\xC9Z1\")", "a:ab\xC9z1", kCalcOk},
      {{}, "LOWER(12)", "a:12", kCalcOk},
      {{}, "ISBLANK(A9)", "b:TRUE", kCalcOk},
      {{{"A9", N(0)}}, "ISBLANK(A9)", "b:FALSE", kCalcOk},
      {{}, "ISBLANK(\"\")", "b:FALSE", kCalcOk},
      {{}, "MOD(7;3)", "n:1", kCalcOk},
      {{}, "MOD(-7;3)", "n:-1", kCalcOk},  // the sign of the dividend
      {{}, "MOD(7;-3)", "n:1", kCalcOk},
      {{}, "MOD(-6;3)", "n:0", kCalcOk},
      {{}, "MOD(7.9;3.9)", "n:1", kCalcOk},  // both truncated toward zero
      {{}, "MOD(1;0)", "Null", kCalcDivisionFault},
      {{}, "MOD(1;0.5)", "Null", kCalcDivisionFault},
      {{}, "MOD(10^300;7)", bigMod.c_str(), kCalcOk},
      {{}, "MOD(1)", "Null", kCalcWrongValue},
      {{}, "MOD(1;2;3)", "Null", kCalcWrongValue},
  });
}

// A wrong argument count gives kCalcWrongValue, while a function that is known but not computed
// gives kCalcNotEvaluated, which passes through operators as in 1+RAND().
TEST(EvaluationTest, ArgumentCountsAndFunctionsNotEvaluated) {
  // VLOOKUP runs here on empty cells, so its code is kCalcNotAvailable for a key not found, not
  // kCalcNotEvaluated.
  RunCases({
      {{}, "SIN()", "Null", kCalcWrongValue},
      {{}, "COS(1;2)", "Null", kCalcWrongValue},
      {{}, "SQRT()", "Null", kCalcWrongValue},
      {{}, "ABS(1;2)", "Null", kCalcWrongValue},
      {{}, "SIGN()", "Null", kCalcWrongValue},
      {{}, "NOT()", "Null", kCalcWrongValue},
      {{}, "UPPER()", "Null", kCalcWrongValue},
      {{}, "ISBLANK()", "Null", kCalcWrongValue},
      {{}, "IF()", "Null", kCalcWrongValue},
      {{}, "EXP(1)", "n:2.718281828459045", kCalcOk},
      {{}, "EXP()", "Null", kCalcWrongValue},        // the count is checked first
      {{}, "EXP(1/0)", "Null", kCalcDivisionFault},  // then the argument
      {{}, "LN(1)", "n:0", kCalcOk},
      {{}, "LN(1;2)", "Null", kCalcWrongValue},
      {{}, "INT(1.5)", "n:1", kCalcOk},
      {{}, "INT(\"x\")", "Null", kCalcWrongValue},
      {{}, "RAND()", "Null", kCalcNotEvaluated},
      {{}, "NA()", "Null", kCalcNotEvaluated},
      {{}, "ROUND(1.5;0)", "n:2", kCalcOk},
      {{}, "VLOOKUP(1;A1:B2;2)", "Null", kCalcNotAvailable},
      {{}, "MEDIAN(1;2)", "Null", kCalcNotEvaluated},
      {{}, "1+RAND()", "Null", kCalcNotEvaluated},
  });
}

// Operands and fold arguments read from the cell store directly (numbers,
// dates, blank and merged cells) and through the cell's value (texts and
// formulas), in one column of every kind. A reference to the sheet by name
// reads a cell as a value and converts it; both forms must agree.
TEST(EvaluationTest, CellsOfEveryKindAsOperandsAndFoldArguments) {
  CalcBook book;
  book.Set("A1", N(3));
  book.Set("A2", TXLSVariant::Date(4));
  // Setting a number format creates the cell without giving it a value, which is how A3 becomes
  // blank rather than missing like A12. Item counts rows and columns from 1.
  book.Sheet().Cells()->Item(3, 1)->SetNumberFormat(u"0.00");  // A3: blank
  book.Set("A4", S("5"));
  book.Set("A5", S("x"));
  book.Set("A6", S("=2"));
  book.Set("A7", S("=\"7\""));
  book.Set("A8", S("=1/0"));
  book.Set("A9", N(-0.0));
  // A10: a merged cell other than the first still holding a number, as a
  // file's merged areas may leave it; it reads as Null.
  TXLSCellRef& merged = book.Sheet().CellHeap().GetOrCreateCell(9, 0);
  merged.Kind = ckNumber;
  merged.Number = 9;
  merged.Merged = true;
  // COUNT returns an integer, so A11 brings a formula result of kind i into the column; +A11 and
  // MAX(A11:A12) must keep that kind.
  book.Set("A11", S("=COUNT(A1)"));
  // The A3 rows prove something about blank cells only if the format really left a cell of this
  // kind behind.
  ASSERT_EQ(book.Sheet().CellHeap().GetCell(2, 0)->Kind, ckBlank);

  struct Expected {
    const char* formula;
    const char* value;
    int code;
  };
  // SUM(A1:A7) takes A1 = 3 and A6 = 2 and skips the date, the blank and the texts, even the text
  // 7 that a formula returns. Adding A9 to A12 brings in -0 and the count 1: the sum is 6 over 4
  // numbers, hence the average 1.5. AND(A1:A4) is FALSE because the text "5" in A4 does not spell
  // TRUE, although A4*2 reads it as 5.
  const Expected cases[] = {
      {"A1*2", "n:6", kCalcOk},
      {"A2*2", "n:8", kCalcOk},
      {"A3*2", "n:0", kCalcOk},
      {"A4*2", "n:10", kCalcOk},
      {"A5*2", "Null", kCalcWrongValue},
      {"A6*2", "n:4", kCalcOk},
      {"A7*2", "n:14", kCalcOk},
      {"A8*2", "Null", kCalcDivisionFault},
      {"A9*2", "n:0", kCalcOk},
      {"A10*2", "n:0", kCalcOk},
      {"A11*2", "n:2", kCalcOk},
      {"A12*2", "n:0", kCalcOk},
      {"A1-A5", "Null", kCalcWrongValue},
      {"A8-A5", "Null", kCalcDivisionFault},  // the left operand first
      {"(A1)/(A3)", "Null", kCalcDivisionFault},
      {"-A2", "n:-4", kCalcOk},
      {"-A4", "n:-5", kCalcOk},
      {"A1%", "n:0.03", kCalcOk},
      {"+A2", "d:4", kCalcOk},
      {"+A11", "i:1", kCalcOk},
      {"+A3", "n:0", kCalcOk},
      {"-(+A2)", "n:-4", kCalcOk},
      {"A2^2", "n:16", kCalcOk},
      {"SUM(A1:A7)", "n:5", kCalcOk},
      {"SUM(A1:A7;A9:A12)", "n:6", kCalcOk},
      {"SUM(A1:A12)", "Null", kCalcDivisionFault},
      {"COUNT(A1:A7;A9:A12)", "i:4", kCalcOk},
      {"MIN(A1:A7;A9:A12)", "n:-0", kCalcOk},
      {"MAX(A1:A7;A9:A12)", "n:3", kCalcOk},
      {"MAX(A11:A12)", "i:1", kCalcOk},
      {"MIN(A10:A11)", "i:1", kCalcOk},
      {"AVERAGE(A1:A7;A9:A12)", "n:1.5", kCalcOk},
      {"AVERAGE(A11)", "i:1", kCalcOk},
      {"AND(A1:A3)", "b:TRUE", kCalcOk},
      {"AND(A1:A4)", "b:FALSE", kCalcOk},
      {"OR(A9:A10)", "b:FALSE", kCalcOk},
      {"OR(A5)", "b:FALSE", kCalcOk},
      {"A1:A2+1", "n:4", kCalcOk},
      {"A3:A3+1", "n:1", kCalcOk},
  };
  for (const Expected& c : cases) {
    int code = 0;
    const TXLSVariant value = book.Eval(c.formula, code);
    EXPECT_EQ(code, c.code) << c.formula;
    EXPECT_EQ(ValueText(value), c.value) << c.formula;
    // The second form puts the sheet name before the references: SUM(A1:A7;A9:A12) becomes
    // SUM(Sheet1!A1:A7;Sheet1!A9:A12).
    std::string named;
    for (const char* p = c.formula; *p; ++p) {
      // Requiring a digit after the A leaves names such as AND and AVERAGE alone, and the test for
      // a colon skips the second corner of a range. Comparing p with the start first keeps p[-1]
      // inside the string.
      if (*p == 'A' && std::isdigit(static_cast<unsigned char>(p[1])) &&
          (p == c.formula || p[-1] != ':'))
        named += "Sheet1!";
      named += *p;
    }
    int namedCode = 0;
    const TXLSVariant namedValue = book.Eval(named, namedCode);
    EXPECT_EQ(namedCode, code) << named;
    EXPECT_EQ(ValueText(namedValue), ValueText(value)) << named;
  }
  // -0 stays the value of a fold that took only it, and becomes 0 through
  // an operator.
  int code = 0;
  // signbit is needed because -0 == 0 holds, so comparing the values would not see the difference.
  EXPECT_TRUE(std::signbit(book.Eval("SUM(A9)", code).AsDouble()));
  EXPECT_TRUE(std::signbit(book.Eval("MIN(A9;A1)", code).AsDouble()));
  // Plain IEEE arithmetic would keep the sign here, since -0 + -0 and -0 * 1 are both -0. Negating
  // the 0 of blank A3 would also give -0, so these three results depend on the sign being dropped.
  EXPECT_FALSE(std::signbit(book.Eval("SUM(A9;A9)", code).AsDouble()));
  EXPECT_FALSE(std::signbit(book.Eval("A9*1", code).AsDouble()));
  EXPECT_FALSE(std::signbit(book.Eval("-A3", code).AsDouble()));
}

// A result that is not finite must end as Null with a code before a later operator can use it.
// Otherwise (10^308*10)>0 would quietly compare infinity and answer TRUE.
TEST(EvaluationTest, ArithmeticFaultsNeverGiveNaNOrInfinity) {
  // The code follows the operation: 10^308/0.1 overflows in a division and gives
  // kCalcDivisionFault, while 0^-1 is a power and gives kCalcArithmeticFault. A NaN stored in a
  // cell already fails when the cell is read alone.
  RunCases({
      {{}, "10^308*10", "Null", kCalcArithmeticFault},
      {{}, "-(10^308)-10^308", "Null", kCalcArithmeticFault},
      {{}, "10^308+10^308", "Null", kCalcArithmeticFault},
      {{}, "10^400", "Null", kCalcArithmeticFault},
      {{}, "(-8)^(1/3)", "Null", kCalcArithmeticFault},
      {{}, "(-8)^3", "n:-512", kCalcOk},
      {{}, "0^-1", "Null", kCalcArithmeticFault},
      {{}, "0^0", "n:1", kCalcOk},
      {{}, "10^308/0.1", "Null", kCalcDivisionFault},
      {{}, "SQRT(-1)", "Null", kCalcArithmeticFault},
      {{}, "LOG10(0)", "Null", kCalcArithmeticFault},
      {{}, "LOG10(-1)", "Null", kCalcArithmeticFault},
      {{}, "(10^308*10)>0", "Null", kCalcArithmeticFault},
      {{}, "((10^200)^2)%", "Null", kCalcArithmeticFault},
      {{{"A1", N(std::numeric_limits<double>::quiet_NaN())}}, "A1", "Null", kCalcArithmeticFault},
      {{{"A1", N(std::numeric_limits<double>::infinity())}}, "A1+1", "Null", kCalcArithmeticFault},
      {{{"A1", N(std::numeric_limits<double>::infinity())}},
       "SIN(A1)",
       "Null",
       kCalcArithmeticFault},
  });
}

// The last argument of Set and Eval is a sheet number counted from 1; in Eval it is the sheet the
// formula stands on, which plain references use.
TEST(EvaluationTest, ThreeDReferences) {
  CalcBook book;
  book.Set("A1", N(1), 1);
  book.Set("A1", N(2), 2);
  book.Set("A1", S("three"), 3);
  book.Set("B2", N(5), 3);
  int code = 0;
  // The text on the third sheet is skipped, leaving 1 + 2 = 3. The wider area A1:B2 below also
  // reaches B2 on that sheet, giving 8.
  EXPECT_EQ(ValueText(book.Eval("SUM(Sheet1:Sheet3!A1)", code)), "n:3");
  EXPECT_EQ(ValueText(book.Eval("Sheet3!A1", code)), "s:three");
  EXPECT_EQ(ValueText(book.Eval("Sheet1:Sheet3!A1:B2", code)), "n:8");  // a multi-sheet SUM
  EXPECT_EQ(ValueText(book.Eval("Sheet2!A1*2", code, 3)), "n:4");
  EXPECT_EQ(ValueText(book.Eval("A1*2", code, 2)),
            "n:4");  // a plain reference: the formula's sheet

  book.Set("C1", S("=Sheet2!A1+1"), 1);
  // This read is needed before the deletion: without a cached 3, the next Get would not show that
  // the cache is dropped.
  EXPECT_EQ(ValueText(book.Get("C1")), "n:3");  // cached now
  book.Book().Worksheets().Delete(2);
  EXPECT_EQ(ValueText(book.Get("C1")), "Null");  // the deletion outdates the cached value
  // The formula is compiled while both end sheets still exist, so the failure below comes from
  // evaluating it and not from compiling it.
  auto formula = book.Calc().CompileFormula("SUM(Sheet1:Sheet3!A1)");
  ASSERT_TRUE(formula);
  // Sheets move up after a deletion, so number 2 is now Sheet3, the end of the compiled reference.
  book.Book().Worksheets().Delete(2);
  TXLSVariant value;
  EXPECT_EQ(book.Calc().EvaluateFormula(1, *formula, value), kCalcBadReference);
  EXPECT_TRUE(value.IsNull());
}

TEST(EvaluationTest, SheetsAndCellsOutsideTheWorkbook) {
  CalcBook book(1);
  int code = 0;
  // The book is made with one sheet, so 2 lies just past the end and -1 below the start; both must
  // be reported and not used as an index.
  book.Eval("A1+1", code, 2);
  EXPECT_EQ(code, kCalcBadReference);
  book.Eval("SUM(A1:B2)", code, -1);
  EXPECT_EQ(code, kCalcBadReference);
  EXPECT_EQ(ValueText(book.Book().Evaluate(u"1+2")), "n:3");
}

// Convert changes the value in place and leaves one that already suits: a date wanted as a number
// stays d:2, and a cell text wanted as text stays s:x. Text to boolean does not fail, so "yes" is
// FALSE, but "x" as a number gives kCalcWrongValue.
TEST(EvaluationTest, ConvertTable) {
  // This local Case hides test::Case inside the function.
  struct Case {
    TXLSVariant value;
    int wanted;
    const char* expected;
    int code;
  };
  const Case cases[] = {
      {TXLSVariant(), kWantText, "a:", kCalcOk},
      {TXLSVariant(), kWantNumber, "n:0", kCalcOk},
      {TXLSVariant(), kWantBoolean, "b:FALSE", kCalcOk},
      {TXLSVariant::Null(), kWantText, "a:", kCalcOk},
      {TXLSVariant::Null(), kWantNumber, "n:0", kCalcOk},
      {TXLSVariant::Null(), kWantBoolean, "b:FALSE", kCalcOk},
      {TXLSVariant::Null(), kWantNone, "Null", kCalcOk},
      {N(12.5), kWantText, "a:12.5", kCalcOk},
      {N(12.5), kWantNumber, "n:12.5", kCalcOk},
      {N(0), kWantBoolean, "b:FALSE", kCalcOk},
      {N(-1), kWantBoolean, "b:TRUE", kCalcOk},
      {TXLSVariant::Date(2), kWantNumber, "d:2", kCalcOk},
      {TXLSVariant::Date(2), kWantText, "a:2", kCalcOk},
      {TXLSVariant::Int(VarType::Integer, 3), kWantText, "a:3", kCalcOk},
      {S(" 2.5 "), kWantNumber, "n:2.5", kCalcOk},
      {S("x"), kWantNumber, "Null", kCalcWrongValue},
      {S("true"), kWantBoolean, "b:TRUE", kCalcOk},
      {S("yes"), kWantBoolean, "b:FALSE", kCalcOk},
      {TXLSVariant::Ansi("TRUE"), kWantBoolean, "b:TRUE", kCalcOk},
      {S("x"), kWantText, "s:x", kCalcOk},
      {TXLSVariant::Bool(true), kWantText, "a:TRUE", kCalcOk},
      {TXLSVariant::Bool(false), kWantNumber, "n:0", kCalcOk},
      {TXLSVariant::Bool(true), kWantNumber, "n:1", kCalcOk},
      {TXLSVariant::Error(7), kWantText, "Null", kCalcWrongValue},
      {TXLSVariant::Error(7), kWantNumber, "Null", kCalcWrongValue},
      {TXLSVariant::Error(7), kWantBoolean, "Null", kCalcWrongValue},
  };
  for (const Case& c : cases) {
    // Convert needs a copy it can overwrite; the table entry stays intact for the messages.
    TXLSVariant value = c.value;
    const int code = TXLSCalculator::Convert(value, c.wanted);
    EXPECT_EQ(code, c.code) << ValueText(c.value) << " to " << c.wanted;
    // After a failure the content of value is not checked, so the Null in those rows is not
    // compared.
    if (code == kCalcOk) {
      EXPECT_EQ(ValueText(value), c.expected) << ValueText(c.value) << " to " << c.wanted;
    }
  }
}

// The trees are built by hand to reach shapes a parsed formula would not normally have:
// parentheses around nothing, a node kind without a meaning, an addition with one operand and a
// formula without a root. Each must return a code instead of following a missing child.
TEST(EvaluationTest, NodesWithoutEvaluation) {
  CalcBook book;
  TXLSVariant value;
  TXLSCompiledFormula parentheses(std::make_unique<TXLSSyntaxItem>(kNodeParentheses));
  EXPECT_EQ(book.Calc().EvaluateFormula(1, parentheses, value), kCalcMissingNode);
  TXLSCompiledFormula unknown(std::make_unique<TXLSSyntaxItem>(4));
  EXPECT_EQ(book.Calc().EvaluateFormula(1, unknown, value), kCalcUnknownNode);
  auto add = std::make_unique<TXLSSyntaxItem>(kNodeAdd);
  add->AddChild(std::make_unique<TXLSSyntaxItem>(kNodeNumber));
  TXLSCompiledFormula half(std::move(add));
  EXPECT_EQ(book.Calc().EvaluateFormula(1, half, value), kCalcMissingNode);
  TXLSCompiledFormula empty;
  EXPECT_EQ(book.Calc().EvaluateFormula(1, empty, value), kCalcMissingNode);
  // The flag must be down again even though the evaluation failed, so the formula is not left
  // marked as running.
  EXPECT_FALSE(empty.Evaluating);
}

// The values depend on the clock, so the test checks kinds and bounds instead of exact numbers.
TEST(EvaluationTest, NowAndToday) {
  CalcBook book;
  int code = 0;
  const TXLSVariant now = book.Eval("NOW()", code);
  ASSERT_EQ(code, kCalcOk);
  EXPECT_EQ(now.Type(), VarType::Date);
  const TXLSVariant today = book.Eval("TODAY()", code);
  ASSERT_EQ(code, kCalcOk);
  EXPECT_EQ(today.Type(), VarType::Date);
  EXPECT_EQ(today.AsDouble(), std::floor(today.AsDouble()));
  // The extra day covers midnight passing between the two calls: NOW could give 45366.99999 and
  // TODAY then 45367, which is above now but not above now + 1.
  EXPECT_LE(today.AsDouble(), now.AsDouble() + 1);
  EXPECT_GT(today.AsDouble(), 36526);  // after 2000-01-01
}

}  // namespace
}  // namespace tarnwick
