// The worksheet functions by family, as tables of cells, formula and
// result (formula text separates arguments with ";").
#include <gtest/gtest.h>

#include "calculator_test_support.h"

namespace tarnwick {
namespace {

using test::Case;
using test::N;
using test::RunCases;
using test::S;

// ROUND, ROUNDUP and ROUNDDOWN work on the size of the number and keep its sign, while INT goes
// down: INT(-8.9) is -9 but TRUNC(-8.9) is -8. ROUND needs its digits argument; TRUNC takes 0 when
// it is left out. Negative digits round to the left of the point, so -2 turns 1234.5678 into 1200.
TEST(FunctionsTest, RoundingAndPowers) {
  // ROUNDUP(0.1+0.2;1) must ignore binary noise: the sum is stored as 0.30000000000000004, and a
  // strict round up would give 0.4. For -2.5, CEILING with step -2 goes away from zero to -4 and
  // with step 2 up to -2; FLOOR swaps the two results. POWER(0;-1) gives kCalcDivisionFault
  // although the operator form 0^-1 gives kCalcArithmeticFault. PRODUCT without a number is 0, not
  // 1.
  RunCases({
      {{}, "ROUND(2.5;0)", "n:3", kCalcOk},
      {{}, "ROUND(-2.5;0)", "n:-3", kCalcOk},     // halves away from zero
      {{}, "ROUND(2.675;2)", "n:2.68", kCalcOk},  // the decimal shown, not the binary
      {{}, "ROUND(-1.005;2)", "n:-1.01", kCalcOk},
      {{}, "ROUND(1234.5678;-2)", "n:1200", kCalcOk},
      {{}, "ROUND(1.5)", "Null", kCalcWrongValue},
      {{}, "ROUNDUP(3.2;0)", "n:4", kCalcOk},
      {{}, "ROUNDUP(-3.2;0)", "n:-4", kCalcOk},
      {{}, "ROUNDUP(0.1+0.2;1)", "n:0.3", kCalcOk},
      {{}, "ROUNDUP(31415.92654;-2)", "n:31500", kCalcOk},
      {{}, "ROUNDDOWN(3.9;0)", "n:3", kCalcOk},
      {{}, "ROUNDDOWN(-3.9;0)", "n:-3", kCalcOk},
      {{}, "TRUNC(8.9)", "n:8", kCalcOk},
      {{}, "TRUNC(-8.9)", "n:-8", kCalcOk},
      {{}, "TRUNC(3.14159;2)", "n:3.14", kCalcOk},
      {{}, "INT(8.9)", "n:8", kCalcOk},
      {{}, "INT(-8.9)", "n:-9", kCalcOk},
      {{}, "CEILING(2.5;1)", "n:3", kCalcOk},
      {{}, "CEILING(-2.5;-2)", "n:-4", kCalcOk},
      {{}, "CEILING(-2.5;2)", "n:-2", kCalcOk},
      {{}, "CEILING(1.5;0.1)", "n:1.5", kCalcOk},
      {{}, "CEILING(2.5;0)", "n:0", kCalcOk},
      {{}, "CEILING(2.5;-1)", "Null", kCalcArithmeticFault},
      {{}, "FLOOR(2.5;1)", "n:2", kCalcOk},
      {{}, "FLOOR(-2.5;-2)", "n:-2", kCalcOk},
      {{}, "FLOOR(-2.5;2)", "n:-4", kCalcOk},
      {{}, "FLOOR(2.5;0)", "Null", kCalcDivisionFault},
      {{}, "FLOOR(2.5;-1)", "Null", kCalcArithmeticFault},
      {{}, "LOG(100)", "n:2", kCalcOk},
      {{}, "LOG(8;2)", "n:3", kCalcOk},
      {{}, "LOG(0)", "Null", kCalcArithmeticFault},
      {{}, "LOG(10;1)", "Null", kCalcDivisionFault},
      {{}, "POWER(2;10)", "n:1024", kCalcOk},
      {{}, "POWER(-8;1/3)", "Null", kCalcArithmeticFault},
      {{}, "POWER(0;-1)", "Null", kCalcDivisionFault},
      {{}, "EXP(0)", "n:1", kCalcOk},
      {{}, "LN(0)", "Null", kCalcArithmeticFault},
      {{{"A1", N(2)}, {"A2", N(3)}, {"A3", S("x")}}, "PRODUCT(A1:A3;4)", "n:24", kCalcOk},
      {{}, "PRODUCT(B1:B3)", "n:0", kCalcOk},
  });
}

// Positions count from 1. A start past the end of the text gives an empty MID, but a start of 0 or
// a negative length is an error. Numbers are turned into text first, so LEN(12.5) counts the four
// characters of "12.5".
TEST(FunctionsTest, Text) {
  // FIND respects case and takes its pattern literally; SEARCH ignores case and knows * and ?, so
  // "?l" first matches "el" at position 2. REPT("ab";20000) would make 40000 characters and is
  // refused for its length. The fourth argument of SUBSTITUTE picks one occurrence, so 2 changes
  // just the second dash. VALUE reads a time as a part of a day: 14:30 is 14.5 / 24 = 0.604166.
  RunCases({
      {{}, "LEN(\"Hello\")", "n:5", kCalcOk},
      {{}, "LEN(\"\")", "n:0", kCalcOk},
      {{}, "LEN(12.5)", "n:4", kCalcOk},
      {{}, "LEFT(\"Hello\";2)", "a:He", kCalcOk},
      {{}, "LEFT(\"Hello\")", "a:H", kCalcOk},
      {{}, "LEFT(\"Hi\";10)", "a:Hi", kCalcOk},
      {{}, "LEFT(\"Hi\";-1)", "Null", kCalcWrongValue},
      {{}, "RIGHT(\"Hello\";3)", "a:llo", kCalcOk},
      {{}, "RIGHT(\"Hello\";0)", "a:", kCalcOk},
      {{}, "MID(\"Hello\";2;3)", "a:ell", kCalcOk},
      {{}, "MID(\"Hello\";10;2)", "a:", kCalcOk},
      {{}, "MID(\"Hello\";0;2)", "Null", kCalcWrongValue},
      {{}, "MID(\"Hello\";2;-1)", "Null", kCalcWrongValue},
      {{}, "TRIM(\"  a   b  \")", "a:a b", kCalcOk},
      {{}, "CONCATENATE(\"a\";1;TRUE())", "a:a1TRUE", kCalcOk},
      {{}, "REPT(\"ab\";3)", "a:ababab", kCalcOk},
      {{}, "REPT(\"a\";-1)", "Null", kCalcWrongValue},
      {{}, "REPT(\"ab\";20000)", "Null", kCalcWrongValue},
      {{}, "EXACT(\"a\";\"A\")", "b:FALSE", kCalcOk},
      {{}, "EXACT(\"a\";\"a\")", "b:TRUE", kCalcOk},
      {{}, "FIND(\"l\";\"Hello\")", "n:3", kCalcOk},
      {{}, "FIND(\"L\";\"Hello\")", "Null", kCalcWrongValue},
      {{}, "FIND(\"l\";\"Hello\";4)", "n:4", kCalcOk},
      {{}, "FIND(\"l\";\"Hello\";9)", "Null", kCalcWrongValue},
      {{}, "SEARCH(\"L\";\"Hello\")", "n:3", kCalcOk},
      {{}, "SEARCH(\"l*o\";\"Hello\")", "n:3", kCalcOk},
      {{}, "SEARCH(\"?l\";\"Hello\")", "n:2", kCalcOk},
      {{}, "SEARCH(\"z\";\"Hello\")", "Null", kCalcWrongValue},
      {{}, "SUBSTITUTE(\"a-b-c\";\"-\";\"+\")", "a:a+b+c", kCalcOk},
      {{}, "SUBSTITUTE(\"a-b-c\";\"-\";\"+\";2)", "a:a-b+c", kCalcOk},
      {{}, "VALUE(\"12.5\")", "n:12.5", kCalcOk},
      {{}, "VALUE(\"50%\")", "n:0.5", kCalcOk},
      {{}, "VALUE(\"14:30\")", "n:0.6041666666666666", kCalcOk},
      {{}, "VALUE(\"abc\")", "Null", kCalcWrongValue},
      {{}, "T(\"a\")", "a:a", kCalcOk},
      {{}, "T(1)", "a:", kCalcOk},
      {{}, "FIXED(1234.567)", "a:1,234.57", kCalcOk},
      {{}, "FIXED(1234.567;1;TRUE())", "a:1234.6", kCalcOk},
      {{}, "FIXED(-1234.567;-2)", "a:-1,200", kCalcOk},
  });
}

// Format sections stand for positive, negative and zero numbers in that order. A section for
// negatives gets the number without its sign, so -3.5 under "0.0;(0.0)" shows (3.5); with a single
// section the minus sign is added. A text value passes through unchanged.
TEST(FunctionsTest, TextOfNumberFormats) {
  // The letter m means minutes next to hours or seconds and months elsewhere. Serial
  // 0.00115740740740741 is 100 seconds, shown as 01:40. The brackets in [h] stop the hours
  // wrapping at 24, so 1.5 days show 36:00. The row with hundredths holds slightly less than half
  // a second past noon and must round to .50, not cut to .49. Doubled quotes are one quote inside
  // formula text.
  RunCases({
      {{}, "TEXT(1234.567;\"#,##0.00\")", "a:1,234.57", kCalcOk},
      {{}, "TEXT(0.256;\"0%\")", "a:26%", kCalcOk},
      {{}, "TEXT(12.34;\"0.0\")", "a:12.3", kCalcOk},
      {{}, "TEXT(7;\"0\")", "a:7", kCalcOk},
      {{}, "TEXT(1234.5;\"0.00E+00\")", "a:1.23E+03", kCalcOk},
      {{}, "TEXT(0.00012;\"0.0E+00\")", "a:1.2E-04", kCalcOk},
      {{}, "TEXT(-3.5;\"0.0\")", "a:-3.5", kCalcOk},
      {{}, "TEXT(-3.5;\"0.0;(0.0)\")", "a:(3.5)", kCalcOk},
      {{}, "TEXT(0;\"0;-0;\"\"zero\"\"\")", "a:zero", kCalcOk},
      {{}, "TEXT(5;\"0 \"\"pts\"\"\")", "a:5 pts", kCalcOk},
      {{}, "TEXT(0.5;\"#.00\")", "a:.50", kCalcOk},
      {{}, "TEXT(\"abc\";\"0.0\")", "a:abc", kCalcOk},
      {{}, "TEXT(45366;\"d/m/yyyy\")", "a:15/3/2024", kCalcOk},
      {{}, "TEXT(45366;\"dd.mm.yy\")", "a:15.03.24", kCalcOk},
      {{}, "TEXT(45366;\"dddd\")", "a:Friday", kCalcOk},
      {{}, "TEXT(45366;\"ddd d mmm\")", "a:Fri 15 Mar", kCalcOk},
      {{}, "TEXT(45366;\"mmmm yyyy\")", "a:March 2024", kCalcOk},
      {{}, "TEXT(0.604166666666667;\"hh:mm\")", "a:14:30", kCalcOk},
      {{}, "TEXT(0.00115740740740741;\"mm:ss\")", "a:01:40", kCalcOk},
      {{}, "TEXT(1.5;\"[h]:mm\")", "a:36:00", kCalcOk},
      {{}, "TEXT(45366.75;\"d mmm yyyy h:mm AM/PM\")", "a:15 Mar 2024 6:00 PM", kCalcOk},
      {{}, "TEXT(0.5000057870370;\"hh:mm:ss.00\")", "a:12:00:00.50", kCalcOk},
      {{}, "TEXT(-1;\"d/m/yyyy\")", "Null", kCalcWrongValue},
  });
}

// Day 1 is 1 January 1900, and serial 60 is a 29 February that the real calendar lacks, so code
// converting dates must shift by one day around it. Months and days out of range roll over: month
// 13 of 2024 is January 2025, and day 0 of March is 29 February 2024.
TEST(FunctionsTest, DatesInThe1900System) {
  // Serial 45366 is a Friday: 6 when counting from Sunday as 1, 5 from Monday as 1, and 4 from
  // Monday as 0. Year 99 is read as 1999. TIME keeps just the part of a day, so 25 hours become
  // 1/24, but a negative total fails. DATEVALUE refuses a text without a date, while TIMEVALUE
  // drops the date: 06:00 gives 6 / 24 = 0.25.
  RunCases({
      {{}, "DATE(2024;3;15)", "n:45366", kCalcOk},
      {{}, "DATE(2024;13;1)", "n:45658", kCalcOk},
      {{}, "DATE(2024;3;0)", "n:45351", kCalcOk},
      {{}, "DATE(99;1;1)", "n:36161", kCalcOk},
      {{}, "DATE(1900;1;1)", "n:1", kCalcOk},
      {{}, "DATE(1900;2;28)", "n:59", kCalcOk},
      {{}, "DATE(1900;2;29)", "n:60", kCalcOk},  // the day the 1900 system counts
      {{}, "DATE(1900;3;1)", "n:61", kCalcOk},
      {{}, "DATE(-1;1;1)", "Null", kCalcArithmeticFault},
      {{}, "DATE(10000;1;1)", "Null", kCalcArithmeticFault},
      {{}, "YEAR(45366)", "n:2024", kCalcOk},
      {{}, "MONTH(45366)", "n:3", kCalcOk},
      {{}, "DAY(45366)", "n:15", kCalcOk},
      {{}, "YEAR(0)", "n:1900", kCalcOk},
      {{}, "DAY(0)", "n:0", kCalcOk},
      {{}, "DAY(59)", "n:28", kCalcOk},
      {{}, "MONTH(60)", "n:2", kCalcOk},
      {{}, "DAY(60)", "n:29", kCalcOk},
      {{}, "DAY(61)", "n:1", kCalcOk},
      {{}, "YEAR(-1)", "Null", kCalcArithmeticFault},
      {{}, "WEEKDAY(45366)", "n:6", kCalcOk},
      {{}, "WEEKDAY(45366;2)", "n:5", kCalcOk},
      {{}, "WEEKDAY(45366;3)", "n:4", kCalcOk},
      {{}, "WEEKDAY(1)", "n:1", kCalcOk},
      {{}, "WEEKDAY(45366;4)", "Null", kCalcArithmeticFault},
      {{}, "TIME(14;30;0)", "n:0.6041666666666666", kCalcOk},
      {{}, "TIME(25;0;0)", "n:0.041666666666666664", kCalcOk},
      {{}, "TIME(0;-1;0)", "Null", kCalcArithmeticFault},
      {{}, "HOUR(0.604166666666667)", "n:14", kCalcOk},
      {{}, "MINUTE(0.604166666666667)", "n:30", kCalcOk},
      {{}, "SECOND(TIME(1;2;3))", "n:3", kCalcOk},
      {{}, "HOUR(45366.75)", "n:18", kCalcOk},
      {{}, "DATEVALUE(\"2024-03-15\")", "n:45366", kCalcOk},
      {{}, "DATEVALUE(\"15 Mar 2024\")", "n:45366", kCalcOk},
      {{}, "DATEVALUE(\"3/15/2024\")", "n:45366", kCalcOk},  // the host's month/day order
      {{}, "DATEVALUE(\"2024-02-30\")", "Null", kCalcWrongValue},
      {{}, "DATEVALUE(\"14:30\")", "Null", kCalcWrongValue},
      {{}, "TIMEVALUE(\"14:30\")", "n:0.6041666666666666", kCalcOk},
      {{}, "TIMEVALUE(\"2:30 PM\")", "n:0.6041666666666666", kCalcOk},
      {{}, "TIMEVALUE(\"2024-03-15 06:00\")", "n:0.25", kCalcOk},
  });
}

// The 1904 system counts from 0 on 1 January 1904 and has no invented leap day. The same date is
// 1462 lower than in the 1900 system: 15 March 2024 is 45366 - 1462 = 43904.
TEST(FunctionsTest, DatesInThe1904System) {
  struct Case1904 {
    const char* formula;
    const char* expected;
  };
  const Case1904 cases[] = {
      {"DATE(1904;1;1)", "n:0"},
      {"DATE(2024;3;15)", "n:43904"},
      {"YEAR(0)", "n:1904"},
      {"DAY(43904)", "n:15"},
      {"WEEKDAY(0)", "n:6"},  // a Friday
      {"DATEVALUE(\"2024-03-15\")", "n:43904"},
      {"TEXT(43904;\"d/m/yyyy\")", "a:15/3/2024"},
  };
  for (const Case1904& c : cases) {
    // The date system belongs to the workbook and the table rows have no place for it, so this
    // test makes its own books instead of calling RunCases. It must be set before Eval, since it
    // decides how serials are read and made.
    test::CalcBook book;
    book.Book().SetDate1904(true);
    int code = 0;
    EXPECT_EQ(test::ValueText(book.Eval(c.formula, code)), c.expected) << c.formula;
    EXPECT_EQ(code, kCalcOk) << c.formula;
  }
  test::CalcBook book;
  book.Book().SetDate1904(true);
  int code = 0;
  // The day before the first one would be serial -1, so it is refused rather than returned as a
  // negative date.
  book.Eval("DATE(1903;12;31)", code);
  EXPECT_EQ(code, kCalcArithmeticFault);
}

// The order of the values matters. A1:A4, D1:D3 and H1:J1 ascend, as approximate lookups need, and
// G1:G3 descends for MATCH with type -1. The information tests also use this table: they expect a
// number in A2, a text in B1 and nothing in Z1.
const std::vector<test::Cell> kTable = {
    {"A1", N(1)},       {"A2", N(2)},        {"A3", N(3)},        {"A4", N(4)},
    {"B1", S("one")},   {"B2", S("two")},    {"B3", S("three")},  {"B4", S("four")},
    {"D1", S("apple")}, {"D2", S("banana")}, {"D3", S("cherry")}, {"E1", N(10)},
    {"E2", N(20)},      {"E3", N(30)},       {"G1", N(30)},       {"G2", N(20)},
    {"G3", N(10)},      {"H1", N(10)},       {"I1", N(20)},       {"J1", N(30)},
    {"H2", S("x")},     {"I2", S("y")},      {"J2", S("z")},
};

// An exact lookup ignores case and accepts wildcards, but does not match the text "2" with the
// number 2. A key below the first entry gives kCalcNotAvailable in an approximate lookup. Results
// taken from cells keep the cell's kind, hence s here, where CHOOSE returns its literals as a.
TEST(FunctionsTest, Lookups) {
  // The approximate key "blueberry" falls between banana and cherry, so banana's 20 is returned.
  // MATCH(25;G1:G3;-1) looks for the last value not below 25 in 30, 20, 10 and gives position 1. A
  // column past the table is kCalcBadReference, but column 0 is kCalcWrongValue. With a single
  // row, the one index of INDEX counts columns. CHOOSE cuts 1.9 to 1.
  std::vector<Case> cases = {
      {{}, "VLOOKUP(3;A1:B4;2;FALSE())", "s:three", kCalcOk},
      {{}, "VLOOKUP(2.5;A1:B4;2)", "s:two", kCalcOk},  // approximate: the last not above
      {{}, "VLOOKUP(9;A1:B4;2;TRUE())", "s:four", kCalcOk},
      {{}, "VLOOKUP(0;A1:B4;2)", "Null", kCalcNotAvailable},
      {{}, "VLOOKUP(5;A1:B4;2;FALSE())", "Null", kCalcNotAvailable},
      {{}, "VLOOKUP(3;A1:B4;3;FALSE())", "Null", kCalcBadReference},
      {{}, "VLOOKUP(3;A1:B4;0)", "Null", kCalcWrongValue},
      {{}, "VLOOKUP(\"BANANA\";D1:E3;2;FALSE())", "n:20", kCalcOk},
      {{}, "VLOOKUP(\"b*\";D1:E3;2;FALSE())", "n:20", kCalcOk},
      {{}, "VLOOKUP(\"blueberry\";D1:E3;2)", "n:20", kCalcOk},
      {{}, "VLOOKUP(\"2\";A1:B4;2;FALSE())", "Null", kCalcNotAvailable},  // text is no number
      {{}, "HLOOKUP(20;H1:J2;2;FALSE())", "s:y", kCalcOk},
      {{}, "HLOOKUP(25;H1:J2;2)", "s:y", kCalcOk},
      {{}, "HLOOKUP(5;H1:J2;2)", "Null", kCalcNotAvailable},
      {{}, "MATCH(3;A1:A4;0)", "n:3", kCalcOk},
      {{}, "MATCH(2.5;A1:A4)", "n:2", kCalcOk},
      {{}, "MATCH(5;A1:A4;0)", "Null", kCalcNotAvailable},
      {{}, "MATCH(0.5;A1:A4)", "Null", kCalcNotAvailable},
      {{}, "MATCH(\"CHERRY\";D1:D3;0)", "n:3", kCalcOk},
      {{}, "MATCH(25;G1:G3;-1)", "n:1", kCalcOk},
      {{}, "MATCH(20;H1:J1;0)", "n:2", kCalcOk},
      {{}, "INDEX(B1:B4;2)", "s:two", kCalcOk},
      {{}, "INDEX(A1:B4;3;2)", "s:three", kCalcOk},
      {{}, "INDEX(H1:J1;2)", "n:20", kCalcOk},
      {{}, "INDEX(A1:B4;5;1)", "Null", kCalcBadReference},
      {{}, "INDEX(A1:B4;MATCH(4;A1:A4;0);2)", "s:four", kCalcOk},
      {{}, "CHOOSE(2;\"a\";\"b\";\"c\")", "a:b", kCalcOk},
      {{}, "CHOOSE(1.9;\"a\";\"b\")", "a:a", kCalcOk},
      {{}, "CHOOSE(3;\"a\";\"b\")", "Null", kCalcWrongValue},
      {{}, "CHOOSE(1;\"a\";1/0)", "a:a", kCalcOk},  // only the chosen value is evaluated
  };
  // The rows leave their cells empty and get the shared table here, so the loop needs references
  // and the vector cannot be const.
  for (Case& c : cases) c.cells = kTable;
  RunCases(cases);
}

// A criterion is a value or a text with an optional operator in front. Numbers and texts are
// compared within their own kind, so "<b" counts the two apple texts and no numbers. Text matching
// ignores case and covers the whole cell, with ~ making the next wildcard literal.
TEST(FunctionsTest, Criteria) {
  // A6 is left out on purpose: it is the empty cell that the criteria "" and "<>5" count, and B6 =
  // 600 shows which row was matched. C1 holds a formula giving an empty text, which differs from
  // having no cell. H1 and H2 hold 5 as a text and as a number.
  const std::vector<test::Cell> cells = {
      {"A1", N(1)},           {"A2", N(5)},   {"A3", N(10)},  {"A4", S("apple")},
      {"A5", S("Apple pie")}, {"B1", N(100)}, {"B2", N(200)}, {"B3", N(300)},
      {"B4", N(400)},         {"B5", N(500)}, {"B6", N(600)}, {"C1", S("=\"\"")},
      {"H1", S("5")},         {"H2", N(5)},
  };
  // The large range A1:Z60000 finds 9 numbers above 4: two in column A, six in column B and H2.
  // SUMIF with ">4" matches A2 and A3 and adds B2 and B3, 200 + 300 = 500. Given just B1 for the
  // sum, "apple*" matches rows 4 and 5 and adds 400 + 500 = 900. An average without a match
  // divides by a count of 0, hence kCalcDivisionFault.
  std::vector<Case> cases = {
      {{}, "COUNTIF(A1:A6;\">4\")", "n:2", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"<>5\")", "n:5", kCalcOk},  // the empty A6 among them
      {{}, "COUNTIF(A1:A6;\"apple\")", "n:1", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"apple*\")", "n:2", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"?pple\")", "n:1", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"~?pple\")", "n:0", kCalcOk},
      {{}, "COUNTIF(A1:A6;5)", "n:1", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"5\")", "n:1", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"=10\")", "n:1", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"\")", "n:1", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"<>\")", "n:5", kCalcOk},
      {{}, "COUNTIF(A1:A6;\"<b\")", "n:2", kCalcOk},
      {{}, "COUNTIF(A1:Z60000;\">4\")", "n:9", kCalcOk},
      {{}, "COUNTIF(H1:H2;\">4\")", "n:1", kCalcOk},  // a text-formatted number does not compare
      {{}, "SUMIF(A1:A6;\">4\";B1:B6)", "n:500", kCalcOk},
      {{}, "SUMIF(A1:A3;\">1\")", "n:15", kCalcOk},
      {{}, "SUMIF(A1:A6;\"apple*\";B1)", "n:900", kCalcOk},  // the first corner with A's size
      {{}, "SUMIF(A1:A6;\"\";B1:B6)", "n:600", kCalcOk},
      {{}, "SUMIF(A1:A6;\">4\";1)", "Null", kCalcWrongValue},
      {{}, "AVERAGEIF(A1:A6;\">4\";B1:B6)", "n:250", kCalcOk},
      {{}, "AVERAGEIF(A1:A3;\">1\")", "n:7.5", kCalcOk},
      {{}, "AVERAGEIF(A1:A6;\"apple*\";B1)", "n:450", kCalcOk},
      {{}, "AVERAGEIF(A1:A6;\">99\")", "Null", kCalcDivisionFault},  // nothing to average
      {{}, "COUNTBLANK(A1:A7)", "n:2", kCalcOk},
      {{}, "COUNTBLANK(C1:C2)", "n:2", kCalcOk},  // an empty text counts as blank
      {{}, "COUNTA(A1:A6)", "i:5", kCalcOk},
      {{}, "COUNTA(1;\"\";TRUE())", "i:3", kCalcOk},
  };
  for (Case& c : cases) c.cells = cells;
  RunCases(cases);
}

// The IS functions and IFERROR take the result code of their argument as data instead of passing
// it on. kCalcNotEvaluated is the exception and goes through them, because it says that no result
// was computed, not that the formula is wrong.
TEST(FunctionsTest, InformationAndTwoArgumentIf) {
  // ISERR leaves out kCalcNotAvailable, which ISNA reports alone, so a failed VLOOKUP is FALSE for
  // one and TRUE for the other. N does not catch errors: N(1/0) still fails. IF without a third
  // argument gives FALSE when the condition fails, but it needs at least two arguments, and
  // IFERROR needs its second.
  std::vector<Case> cases = {
      {{}, "ISNUMBER(1)", "b:TRUE", kCalcOk},
      {{}, "ISNUMBER(\"1\")", "b:FALSE", kCalcOk},
      {{}, "ISNUMBER(Z1)", "b:FALSE", kCalcOk},
      {{}, "ISNUMBER(1/0)", "b:FALSE", kCalcOk},
      {{}, "ISTEXT(\"a\")", "b:TRUE", kCalcOk},
      {{}, "ISTEXT(B1)", "b:TRUE", kCalcOk},
      {{}, "ISERROR(1/0)", "b:TRUE", kCalcOk},
      {{}, "ISERROR(1)", "b:FALSE", kCalcOk},
      {{}, "ISERROR(MEDIAN(1))", "Null", kCalcNotEvaluated},  // no error, no value either
      {{}, "ISERR(1/0)", "b:TRUE", kCalcOk},
      {{}, "ISERR(VLOOKUP(9;A1:B4;2;FALSE()))", "b:FALSE", kCalcOk},
      {{}, "ISNA(VLOOKUP(9;A1:B4;2;FALSE()))", "b:TRUE", kCalcOk},
      {{}, "ISNA(1/0)", "b:FALSE", kCalcOk},
      {{}, "N(TRUE())", "n:1", kCalcOk},
      {{}, "N(\"a\")", "n:0", kCalcOk},
      {{}, "N(A2)", "n:2", kCalcOk},
      {{}, "N(1/0)", "Null", kCalcDivisionFault},
      {{}, "IF(1>2;\"a\")", "b:FALSE", kCalcOk},
      {{}, "IF(1<2;\"a\")", "a:a", kCalcOk},
      {{}, "IF(1<2)", "Null", kCalcWrongValue},
      {{}, "IFERROR(1/0;\"none\")", "a:none", kCalcOk},
      {{}, "IFERROR(VLOOKUP(9;A1:B4;2;FALSE());-1)", "n:-1", kCalcOk},
      {{}, "IFERROR(A2*2;0)", "n:4", kCalcOk},
      {{},
       "IFERROR(MEDIAN(1);0)",
       "Null",
       kCalcNotEvaluated},  // no error: the saved result stands in
      {{}, "IFERROR(1)", "Null", kCalcWrongValue},
  };
  // Rows such as ISTEXT(B1) and N(A2) depend on this shared table, so changing it for the lookups
  // can change results here too.
  for (Case& c : cases) c.cells = kTable;
  RunCases(cases);
}

}  // namespace
}  // namespace tarnwick
