// The Office Open XML reader on packages written by the test writer: the
// cell kinds of the worksheet part, the workbook's sheets, dates and
// styles, and the hostile cases, each with the result code and what the
// read kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"
#include "reader/workbook_reader.h"
#include "support/cfb_writer.h"
#include "support/open_bytes.h"
#include "support/value_printer.h"
#include "support/zip_writer.h"

namespace tarnwick {
namespace {

using test::BuildXlsx;
using test::ValueText;
using test::WorksheetXml;
using test::XlsxParts;

int OpenBytes(TXLSWorkbook& workbook, const std::vector<uint8_t>& bytes) {
  return test::OpenBytes(workbook, bytes, "xlsx");
}

// Sheet, row and column count from 1 here, while CellHeap().GetCell counts rows and columns from
// 0: the value at (2, 7) belongs to the heap's cell (1, 6).
TXLSVariant ValueAt(TXLSWorkbook& workbook, int sheet, int row, int col) {
  return workbook.Worksheets().Item(sheet)->Cells()->Item(row, col)->Value();
}

// A cell's s attribute is a position in cellXfs, counted from 0. s='1' gives the built-in date
// format 14 and s='2' the custom format 164, so numbers under either read as dates, and s='0'
// leaves them plain. Reordering the xf elements changes what the tests below expect.
const char* kStyles =
    "<styleSheet xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'>"
    "<numFmts count='1'><numFmt numFmtId='164' formatCode='yyyy\\-mm\\-dd'/></numFmts>"
    "<fonts count='1'><font><sz val='10'/><name val='Arial'/></font></fonts>"
    "<cellXfs count='3'><xf numFmtId='0' fontId='0'/><xf numFmtId='14' fontId='0'/>"
    "<xf numFmtId='164' fontId='0'/></cellXfs></styleSheet>";

// One package holds a cell of each kind, and ValueText turns each value read into a kind letter
// and its text, so a wrong type fails as surely as a wrong value.
TEST(XlsxReaderTest, CellsOfEveryKindReadAsTheirValues) {
  XlsxParts parts;
  parts.styles = kStyles;
  // Runs of a rich text are joined, with the kept space at the end and without the phonetic text,
  // giving "rich ". In the third string _x000D_ becomes a carriage return, while _x005F_ stands
  // for the underscore alone, so the _x0041_ it begins stays as written and does not become "A".
  parts.shared_strings = {"<t>plain</t>",
                          "<r><t>ri</t></r><r><rPr><b/></rPr><t xml:space='preserve'>ch </t></r>"
                          "<rPh><t>PHONETIC</t></rPh>",
                          "<t>a_x000D_b_x005F_x0041_</t>", "<t>\xce\xb1\xce\xb2\xe6\x97\xa5</t>"};
  // The last row has no number and follows row 2, so it is row 3. Its cells without a reference
  // follow the cell before them: 1 and 2 land in A3 and B3, then E3 is named, and 6 lands in F3.
  // L2 asks for shared string 99 where only 0 to 3 exist, and reads as Null without stopping the
  // read.
  parts.sheets = {
      {"One",
       WorksheetXml(
           "<row r='2'>"
           "<c r='A2'><v>12.5</v></c>"
           "<c r='B2' t='s'><v>0</v></c>"
           "<c r='C2' t='s'><v>1</v></c>"
           "<c r='D2' t='s'><v>2</v></c>"
           "<c r='E2' t='s'><v>3</v></c>"
           "<c r='F2' t='inlineStr'><is><t>inline</t></is></c>"
           "<c r='G2' t='b'><v>1</v></c>"
           "<c r='H2' t='e'><v>#DIV/0!</v></c>"
           "<c r='I2' t='d' s='2'><v>2024-03-15T12:00:00</v></c>"
           "<c r='J2' s='1'><v>45366</v></c>"
           "<c r='K2' s='2'/>"
           "<c r='L2' t='s'><v>99</v></c>"
           "<c r='M2'><v>1E-5</v></c>"
           "</row>"
           "<row><c><v>1</v></c><c><v>2</v></c><c r='E3'><v>5</v></c><c><v>6</v></c></row>")}};
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, BuildXlsx(parts)), 1) << workbook.ReadReport().StopReason;
  EXPECT_EQ(workbook.FileFormat(), kFormatOfficeOpenXml);
  EXPECT_EQ(workbook.LoadedFormat(), kFormatOfficeOpenXml);
  struct Cell {
    int row, col;
    const char* expected;
  };
  // Noon in I2 is the half day in 45366.5, and J2 holds the same day as a plain serial that only
  // its style makes a date.
  const Cell cells[] = {
      {2, 1, "n:12.5"},
      {2, 2, "s:plain"},
      {2, 3, "s:rich "},
      {2, 4, "s:a\rb_x0041_"},
      {2, 5, "s:\u03b1\u03b2\u65e5"},
      {2, 6, "s:inline"},
      {2, 7, "Null"},
      {2, 8, "Null"},
      {2, 9, "d:45366.5"},
      {2, 10, "d:45366"},
      {2, 11, "Null"},
      {2, 12, "Null"},
      {2, 13, "n:1e-05"},
      {3, 1, "n:1"},
      {3, 2, "n:2"},
      {3, 5, "n:5"},
      {3, 6, "n:6"},
  };
  for (const Cell& cell : cells)
    EXPECT_EQ(ValueText(ValueAt(workbook, 1, cell.row, cell.col)), cell.expected)
        << cell.row << "," << cell.col;
  // Booleans and errors are not kept, as for .xls; a formatted blank is.
  const IXLSWorksheet& sheet = *workbook.Worksheets().Item(1);
  // These heap positions are G2, H2 and K2. All three read as Null above, so only the heap shows
  // that the first two have no cell and the third has one.
  EXPECT_EQ(sheet.CellHeap().GetCell(1, 6), nullptr);
  EXPECT_EQ(sheet.CellHeap().GetCell(1, 7), nullptr);
  EXPECT_NE(sheet.CellHeap().GetCell(1, 10), nullptr);
}

// The sheet name, date system, merge and comments come from different parts of the package, so
// this test also follows the links between those parts.
TEST(XlsxReaderTest, WorkbookSheetsDatesMergesAndComments) {
  XlsxParts parts;
  // The two date systems lie 1462 days apart: the serial 43904 in A2 must come out as 43904 + 1462
  // = 45366, which is 2024-03-15, the day B2 gives as an ISO date.
  parts.workbook_pr = "date1904='1'";
  parts.styles = kStyles;
  parts.sheets = {
      {"First &amp; one", WorksheetXml("<row r='2'><c r='A2' s='1'><v>43904</v></c>"
                                       "<c r='B2' t='d' s='1'><v>2024-03-15</v></c>"
                                       "<c r='C2'><v>7</v></c><c r='D2'><v>8</v></c></row>",
                                       "<mergeCells><mergeCell ref='C2:D3'/></mergeCells>"
                                       "<legacyDrawing r:id='rId1'/>")},
      {"Second", WorksheetXml("")}};
  // The comments part is found by the type of its relationship, with its target taken relative to
  // the worksheet's folder. The sheet's legacyDrawing names rId1, which has no entry here, and the
  // read must still succeed.
  parts.extra_parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
      "<Relationship Id='rId2' Type='http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/comments' Target='../comments1.xml'/></Relationships>";
  // The first comment's two runs join to "note one". The second sits on a cell far outside the 256
  // by 65536 grid, and must not make the read fail.
  parts.extra_parts["xl/comments1.xml"] =
      "<comments xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'><authors>"
      "<author>me</author></authors><commentList><comment ref='A2' authorId='0'><text><r><t>note "
      "</t></r><r><t>one</t></r></text></comment><comment ref='XFD1048576' authorId='0'><text>"
      "<t>far</t></text></comment></commentList></comments>";
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, BuildXlsx(parts)), 1) << workbook.ReadReport().StopReason;
  ASSERT_EQ(workbook.Worksheets().Count(), 2);
  EXPECT_TRUE(workbook.Worksheets().Item(1)->Name() == u"First & one");
  EXPECT_TRUE(workbook.Date1904());
  // A 1904 serial reads as the 1900 serial of its day, as for .xls; an
  // ISO date is the 1904 serial of its day.
  EXPECT_EQ(ValueText(ValueAt(workbook, 1, 2, 1)), "d:45366");
  EXPECT_EQ(ValueText(ValueAt(workbook, 1, 2, 2)), "d:45366");
  EXPECT_EQ(ValueText(ValueAt(workbook, 1, 2, 3)), "n:7");
  EXPECT_EQ(ValueText(ValueAt(workbook, 1, 2, 4)), "Null");  // covered by C2:D3
  // Item(2, 1) is A2, the cell the first comment refers to.
  TXLSComment* comment = workbook.Worksheets().Item(1)->Cells()->Item(2, 1)->ExistingComment();
  ASSERT_NE(comment, nullptr);
  EXPECT_TRUE(comment->Text == u"note one");
}

// The grid ends at column 256 (IV) and row 65536. Cells outside it are counted in the report, and
// the read still ends with 1.
TEST(XlsxReaderTest, CellsBeyondTheModelArePassedOverAndCounted) {
  std::string row = "<row r='1'>";
  // The cells carry no reference, so the reader has to count columns itself, past the last one it
  // can store.
  for (int k = 0; k < 300; ++k) row += "<c><v>1</v></c>";  // columns 257..300 lie beyond IV
  row +=
      "</row><row r='65537'><c r='A65537'><v>1</v></c></row>"
      "<row r='99999999999999999999'><c r='A99999999999999999999'><v>1</v></c>"
      "<c r='ZZZZZZZZZZZ1'><v>1</v></c></row>";
  XlsxParts parts;
  // One merged area starts in the last column and runs out of the grid, the other lies wholly
  // below it. Neither may stop the read or add to the count of cells.
  parts.sheets = {{"S", WorksheetXml(row,
                                     "<mergeCells><mergeCell ref='IV1:XFD9'/>"
                                     "<mergeCell ref='A70000:B70001'/></mergeCells>")}};
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, BuildXlsx(parts)), 1) << workbook.ReadReport().StopReason;
  // 300 - 256 = 44 cells from the first row, and 3 from the others: A65537 just below the last
  // row, and two whose row number or column letters are far too large.
  EXPECT_EQ(workbook.ReadReport().PassedOverCells, 44u + 3u);
  EXPECT_EQ(ValueText(ValueAt(workbook, 1, 1, 256)), "n:1");
}

// A shared formula's cells get the master's text moved by their offset,
// down and across; absolute references stay.
TEST(XlsxReaderTest, SharedFormulasMoveWithTheirCells) {
  XlsxParts parts;
  // Only the first cell of each group holds the text, and the others name the group by si. Group 0
  // runs down B1:B3 and group 1 across A5:C5, so rows and columns are moved separately.
  parts.sheets = {
      {"S",
       WorksheetXml("<row r='1'><c r='A1'><v>1</v></c>"
                    "<c r='B1'><f t='shared' ref='B1:B3' si='0'>A1*2+$A$1</f><v>0</v></c></row>"
                    "<row r='2'><c r='A2'><v>2</v></c><c r='B2'><f t='shared' si='0'/></c></row>"
                    "<row r='3'><c r='A3'><v>3</v></c><c r='B3'><f t='shared' si='0'/></c></row>"
                    "<row r='5'><c r='A5'><f t='shared' ref='A5:C5' si='1'>A1+10</f></c>"
                    "<c r='B5'><f t='shared' si='1'/></c><c r='C5'><f t='shared' si='1'/></c>"
                    "</row>")}};
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, BuildXlsx(parts)), 1) << workbook.ReadReport().StopReason;
  struct Cell {
    int row, col;
    const char* value;
    const char* formula;
  };
  // The values are calculated, not the saved ones: B1 has 0 saved but gives 1 * 2 + 1 = 3, and B5
  // builds on that with 3 + 10 = 13. C1 is empty and counts as 0, so C5 gives 10.
  const Cell cells[] = {
      {1, 2, "n:3", "=A1*2+$A$1"}, {2, 2, "n:5", "=A2*2+$A$1"}, {3, 2, "n:7", "=A3*2+$A$1"},
      {5, 1, "n:11", "=A1+10"},    {5, 2, "n:13", "=B1+10"},    {5, 3, "n:10", "=C1+10"},
  };
  for (const Cell& cell : cells) {
    const TXLSRef<IXLSRange> item =
        workbook.Worksheets().Item(1)->Cells()->Item(cell.row, cell.col);
    EXPECT_EQ(ValueText(item->Value()), cell.value) << cell.formula;
    EXPECT_EQ(item->Formula().AsAnsi(), cell.formula);
  }
}

// A shared cell without its group's master, an array and a data-table
// formula are not evaluated: they read the result the producer saved, and
// Null without one, as their .xls records do.
TEST(XlsxReaderTest, FormulasNotEvaluatedReadTheirSavedResults) {
  XlsxParts parts;
  // G1 has the same array formula as B1 but no saved result. Its Null shows that B1's 2 was read
  // and not calculated. H1 is the opposite check: an ordinary formula, whose calculated 2 must win
  // over the saved 99.
  parts.sheets = {{"S", WorksheetXml("<row r='1'><c r='A1'><f t='shared' si='7'/><v>3</v></c>"
                                     "<c r='B1'><f t='array' ref='B1'>1+1</f><v>2</v></c>"
                                     "<c r='C1'><f t='dataTable' ref='C1'/><v>2</v></c>"
                                     "<c r='D1' t='str'><f>_xlfn.NOSUCH(1)</f><v>saved</v></c>"
                                     "<c r='E1' t='b'><f>NOSUCH()</f><v>1</v></c>"
                                     "<c r='F1' t='e'><f>NOSUCH()</f><v>#NAME?</v></c>"
                                     "<c r='G1'><f t='array' ref='G1'>1+1</f></c>"
                                     "<c r='H1'><f>1+1</f><v>99</v></c></row>")}};
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, BuildXlsx(parts)), 1);
  // A saved text and a saved Boolean come back as such, while F1's saved error reads as Null.
  const char* expected[] = {"n:3", "n:2", "n:2", "s:saved", "b:TRUE", "Null", "Null", "n:2"};
  for (int col = 1; col <= 8; ++col) {
    EXPECT_EQ(ValueText(ValueAt(workbook, 1, 1, col)), expected[col - 1]) << col;
    // Each formula keeps its cell even where the value is Null, unlike the plain Boolean and error
    // cells of the first test, which leave none.
    EXPECT_NE(workbook.Worksheets().Item(1)->CellHeap().GetCell(0, col - 1), nullptr);
  }
  EXPECT_EQ(ValueAt(workbook, 1, 1, 5).Type(), VarType::Boolean);
}

// A sheet's state in workbook.xml: LibreOffice's cases workbook hides its
// first sheet, which is still the board's.
TEST(XlsxReaderTest, HiddenSheetsAreMarked) {
  TXLSWorkbook workbook;
  const std::string path = std::string(TARNWICK_FIXTURES) + "/lo_cases.xlsx";
  ASSERT_EQ(OpenWorkbook(workbook, std::u16string(path.begin(), path.end())), 1);
  // Stops here if the second sheet is absent, since Item(2) is used below.
  ASSERT_GE(workbook.Worksheets().Count(), 2);
  EXPECT_TRUE(workbook.Worksheets().Item(1)->SheetHidden());
  EXPECT_FALSE(workbook.Worksheets().Item(2)->SheetHidden());
}

// Packages that are refused or stop part way: the code, the reason and
// what the workbook kept.
TEST(XlsxReaderTest, HostilePackagesGiveTheirCodeAndReason) {
  const std::string good = WorksheetXml("<row r='1'><c r='A1'><v>1</v></c></row>");
  std::string nested;
  // The elements are never closed, so the text is also cut short. The reason expected is the
  // nesting, which means the depth limit must be met before the end of the text.
  for (int k = 0; k < 400; ++k) nested += "<x>";
  struct Case {
    const char* name;
    // A function rather than ready bytes, so that each package is built only when its case runs.
    std::function<std::vector<uint8_t>()> build;
    int code;
    const char* reason;  // a part of the reason
    int sheets;          // sheets kept (-1: the workbook untouched)
  };
  // Builds a package from named sheets, with extra giving further parts by their path in the
  // package.
  const auto sheets = [](std::vector<std::pair<std::string, std::string>> list,
                         std::map<std::string, std::string> extra = {}) {
    XlsxParts parts;
    parts.sheets = std::move(list);
    parts.extra_parts = std::move(extra);
    return BuildXlsx(parts);
  };
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // Failures found before any sheet is read leave the workbook untouched (-1). Later ones keep
  // what was read: a bad second sheet leaves 2 sheets, with A1 of the first intact, and a bad
  // comments part leaves its sheet.
  const Case cases[] = {
      {"doctype in a worksheet",
       [&] {
         // The reason must name the declaration itself, so the read ends there and the entity used
         // after it plays no part in the result.
         return sheets({{"A", good},
                        {"B", "<!DOCTYPE w [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><w>&e;</w>"}});
       },
       kReadMalformed, "document type declaration", 2},
      {"deep nesting",
       [&] {
         return sheets({{"A", good}, {"B", nested}});
       },
       kReadMalformed, "nested more than", 2},
      {"not a package",
       [] {
         // A sound ZIP archive that has no content types part gets the code for a missing workbook
         // stream, not the one for malformed input.
         return test::BuildZip({{"a.txt", "hello"}});
       },
       kReadNoWorkbookStream, "[Content_Types].xml", -1},
      {"no workbook part",
       [&] {
         return sheets({{"A", good}}, {{"xl/workbook.xml", ""}});
       },
       kReadMalformed, "xl/workbook.xml", -1},
      {"strict",
       [&] {
         // The strict variant is known by the namespace of the workbook element. It is reported as
         // unsupported, not as malformed, though this workbook lists no sheets either.
         return sheets({{"A", good}},
                       {{"xl/workbook.xml",
                         "<workbook xmlns='http://purl.oclc.org/ooxml/spreadsheetml/main'/>"}});
       },
       kReadUnsupportedFormat, "strict", -1},
      {"xlsb",
       [&] {
         // The content type marks the workbook as binary even though the part's name ends in .xml,
         // so the type decides and not the name.
         return sheets(
             {{"A", good}},
             {{"[Content_Types].xml",
               "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
               "<Override PartName='/xl/workbook.xml' ContentType='application/vnd.ms-excel."
               "sheet.binary.macroEnabled.main'/></Types>"}});
       },
       kReadUnsupportedFormat, ".xlsb", -1},
      {"comments part cut short",
       [&] {
         // The target here is absolute, starting from the package root, where the comments test
         // above uses a relative one. The part ends inside an open comment, and the reason must
         // name that part.
         return sheets({{"A", good}},
                       {{"xl/worksheets/_rels/sheet1.xml.rels",
                         "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/"
                         "relationships'><Relationship Id='r' Type='" +
                             rels + "comments' Target='/xl/c.xml'/></Relationships>"},
                        {"xl/c.xml", "<comments><commentList><comment ref='A1'>"}});
       },
       kReadMalformed, "xl/c.xml", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXLSWorkbook workbook;
    // With one sheet added beforehand, an untouched workbook counts 1. A read that got as far as
    // the sheets replaces it, so two sheets in the package count 2 and not 3.
    ASSERT_NE(workbook.Worksheets().Add(), nullptr);  // shows whether the read touched it
    EXPECT_EQ(OpenBytes(workbook, c.build()), c.code);
    EXPECT_NE(workbook.ReadReport().StopReason.find(c.reason), std::string::npos)
        << workbook.ReadReport().StopReason;
    EXPECT_EQ(workbook.Worksheets().Count(), c.sheets < 0 ? 1 : c.sheets);
    // Sheet 1 comes from the package only in these cases; in the others it is the blank one added
    // above.
    if (c.sheets > 0) {
      EXPECT_EQ(ValueText(ValueAt(workbook, 1, 1, 1)), "n:1");
    }
  }
}

// An encrypted package is not a ZIP archive but a compound file with these two streams. Each
// stream here is one byte repeated, so the result cannot depend on decrypting anything.
TEST(XlsxReaderTest, EncryptedPackageGivesTheEncryptedCode) {
  const std::vector<uint8_t> bytes =
      test::CfbWriter()
          .AddStream("EncryptionInfo", std::vector<uint8_t>(64, 4))
          .AddStream("EncryptedPackage", std::vector<uint8_t>(900, 7))
          .Build();
  TXLSWorkbook workbook;
  EXPECT_EQ(OpenBytes(workbook, bytes), kReadEncrypted);
  EXPECT_NE(workbook.ReadReport().StopReason.find("encrypted"), std::string::npos);
}

// Ten million cells in one row: all but the model's 256 columns passed
// over, at the cost of reading them. The same row of identical cells
// inflates more than the relative bound allows: the read stops there,
// keeping the cells read.
TEST(XlsxReaderTest, TenMillionCellsInOneRow) {
  for (const bool identical : {false, true}) {
    SCOPED_TRACE(identical ? "identical" : "counting");
    std::string row = "<row r='1'>";
    // Six-digit values make cells of 20 characters, so about 200 MB is set aside at once instead
    // of being copied again as the string grows.
    row.reserve(10'000'000 * 20 + 100);
    // The product is taken in 64 bits because 9,999,999 * 7919 does not fit in 32. The remainder
    // changes from cell to cell, which keeps the text from shrinking as far as the identical row
    // does.
    for (int k = 0; k < 10'000'000; ++k)
      row += identical ? "<c><v>1</v></c>"
                       : "<c><v>" + std::to_string(int64_t{k} * 7919 % 1000003) + "</v></c>";
    row += "</row>";
    XlsxParts parts;
    parts.sheets = {{"S", WorksheetXml(row)}};
    TXLSWorkbook workbook;
    const int result = OpenBytes(workbook, BuildXlsx(parts));
    // Column 256 is the last one stored and must hold its value in both runs, even the one that
    // stops early. It is the cell with k = 255, so the counting run expects 255 * 7919 % 1000003 =
    // 19339.
    EXPECT_EQ(ValueText(ValueAt(workbook, 1, 1, 256)),
              identical ? "n:1" : "n:" + std::to_string(255 * 7919 % 1000003));
    // Where the bound is met depends on the compressed size, so this run checks only that some
    // cells were passed over. The other run reads to the end and must count 9,999,744 exactly.
    if (identical) {
      EXPECT_EQ(result, kReadMalformed);
      EXPECT_NE(workbook.ReadReport().StopReason.find("relative bound"), std::string::npos);
      EXPECT_GT(workbook.ReadReport().PassedOverCells, 0u);
    } else {
      EXPECT_EQ(result, 1) << workbook.ReadReport().StopReason;
      EXPECT_EQ(workbook.ReadReport().PassedOverCells, 10'000'000u - 256u);
    }
  }
}

}  // namespace
}  // namespace tarnwick
