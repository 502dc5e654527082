// The OpenDocument reader on packages written by the test writer: the value
// types of content.xml, repeats and spans, styles, the null date, and the
// hostile cases, each with the result code and what the read kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/range.h"
#include "model/read_result.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"
#include "support/open_bytes.h"
#include "support/value_printer.h"
#include "support/zip_writer.h"

namespace tarnwick {
namespace {

using test::BuildZip;
using test::ValueText;
using test::ZipEntryData;

// Used both as the body of the mimetype entry and as the media type of the manifest's root entry,
// the two places a package can name its format.
constexpr const char* kMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// Gives the read's result code. What the read kept stays in the workbook, so a test can look at it
// after a failing code too.
int OpenBytes(TXLSWorkbook& workbook, const std::vector<uint8_t>& bytes) {
  return test::OpenBytes(workbook, bytes, "ods");
}

// A package with the mimetype first, stored, as OpenDocument requires.
std::vector<uint8_t> Package(const std::string& content, const std::string& styles = "",
                             const std::string& manifest = "") {
  // The false marks the entry as stored, not compressed. It has to stay first in the list, since
  // the entries are passed to BuildZip in this order.
  std::vector<ZipEntryData> entries = {{"mimetype", kMimeType, false}};
  entries.push_back({"content.xml", content});
  // An empty argument leaves the part out of the package altogether; it does not write an empty
  // part. Most tests therefore read a package with neither styles.xml nor a manifest.
  if (!styles.empty()) entries.push_back({"styles.xml", styles});
  if (!manifest.empty()) entries.push_back({"META-INF/manifest.xml", manifest});
  return BuildZip(entries);
}

// Declared once on the root element, so the fragments in the tests can use these prefixes without
// declaring them. A fragment with a new prefix needs its namespace added here. Attributes are in
// single quotes throughout, which spares escaping in the C++ strings.
const char* kNamespaces =
    " xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0'"
    " xmlns:table='urn:oasis:names:tc:opendocument:xmlns:table:1.0'"
    " xmlns:text='urn:oasis:names:tc:opendocument:xmlns:text:1.0'"
    " xmlns:style='urn:oasis:names:tc:opendocument:xmlns:style:1.0'"
    " xmlns:number='urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0'"
    " xmlns:calcext='urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0'";

// content.xml with automatic styles and the tables' XML.
std::string Content(const std::string& tables, const std::string& styles = "",
                    const std::string& settings = "") {
  // The styles come before the body and the settings before the tables, so a reader going from
  // front to back knows the formats and the null date before it meets the first cell. The
  // arguments are pasted in as raw markup with nothing escaped or checked, which lets a test pass
  // in elements it never closes.
  return std::string("<office:document-content") + kNamespaces + "><office:automatic-styles>" +
         styles + "</office:automatic-styles><office:body><office:spreadsheet>" + settings +
         tables + "</office:spreadsheet></office:body></office:document-content>";
}

// Without a style the attribute is left out, not written empty. The name goes in unescaped, so it
// must hold no apostrophe or markup.
std::string Table(const std::string& name, const std::string& rows, const std::string& style = "") {
  const std::string styled = style.empty() ? "" : " table:style-name='" + style + "'";
  return "<table:table table:name='" + name + "'" + styled + ">" + rows + "</table:table>";
}

// Sheet, row and column count from 1 here, while CellHeap counts rows and columns from 0. The
// value is taken through Value(), so a formula cell shows its result and not its formula. The
// sheet must exist, as its pointer is used unchecked.
std::string At(TXLSWorkbook& workbook, int sheet, int row, int col) {
  return ValueText(workbook.Worksheets().Item(sheet)->Cells()->Item(row, col)->Value());
}

// The cell styles ce1 to ce3 each name one of the data styles N1 to N3: a date, a time and a
// grouped number. ce4 names no data style, only ce1 as its parent, so a cell with ce4 gets the
// date format by inheritance alone.
const char* kDateStyles =
    "<number:date-style style:name='N1'><number:day/><number:text>/</number:text>"
    "<number:month/><number:text>/</number:text><number:year number:style='long'/>"
    "</number:date-style>"
    "<number:time-style style:name='N2' number:truncate-on-overflow='false'>"
    "<number:hours/><number:text>:</number:text><number:minutes number:style='long'/>"
    "</number:time-style>"
    "<number:number-style style:name='N3'><number:number number:decimal-places='2'"
    " number:grouping='true'/></number:number-style>"
    "<style:style style:name='ce1' style:family='table-cell' style:data-style-name='N1'/>"
    "<style:style style:name='ce2' style:family='table-cell' style:data-style-name='N2'/>"
    "<style:style style:name='ce3' style:family='table-cell' style:data-style-name='N3'/>"
    "<style:style style:name='ce4' style:family='table-cell' style:parent-style-name='ce1'/>";

TEST(OdsReaderTest, ValueTypesReadAsTheirValues) {
  // 2024-03-15 is serial 45366, and noon adds half a day, giving 45366.5. PT36H is 36 / 24 = 1.5
  // days, so hours past 24 must not wrap around. The cell with ce3 shows that a number format
  // leaves a float a plain number.
  const std::string row1 =
      "<table:table-row>"
      "<table:table-cell office:value-type='float' office:value='12.5'/>"
      "<table:table-cell office:value-type='percentage' office:value='0.25'/>"
      "<table:table-cell office:value-type='currency' office:value='-3'/>"
      "<table:table-cell table:style-name='ce1' office:value-type='date'"
      " office:date-value='2024-03-15'/>"
      "<table:table-cell table:style-name='ce4' office:value-type='date'"
      " office:date-value='2024-03-15T12:00:00'/>"
      "<table:table-cell table:style-name='ce2' office:value-type='time'"
      " office:time-value='PT36H00M00S'/>"
      "<table:table-cell table:style-name='ce3' office:value-type='float' office:value='7'/>"
      "<table:table-cell office:value-type='boolean' office:boolean-value='true'/>"
      "<table:table-cell office:value-type='string' calcext:value-type='error'>"
      "<text:p>#DIV/0!</text:p></table:table-cell>"
      "</table:table-row>";
  // The first cell joins all the ways text is broken up: text:s with a count of 3 gives three
  // spaces, a tab and a line break one character each, span and link only their contents, and a
  // second paragraph starts after a newline. The annotation's paragraph must go to the comment and
  // not into the cell's text. The last cell has its text in the attribute alone.
  const std::string row2 =
      "<table:table-row>"
      "<table:table-cell office:value-type='string'><text:p>a<text:s text:c='3'/>b"
      "<text:tab/>c<text:line-break/>d <text:span>e</text:span><text:a>f</text:a></text:p>"
      "<text:p>second</text:p></table:table-cell>"
      "<table:table-cell office:value-type='string'><text:p>\xce\xb1\xce\xb2</text:p>"
      "<office:annotation><text:p>note</text:p></office:annotation></table:table-cell>"
      "<table:table-cell office:value-type='string' office:string-value='given'/>"
      "</table:table-row>";
  TXLSWorkbook workbook;
  // An assertion and not an expectation, because the lines below use the sheet the read should
  // have made.
  ASSERT_EQ(OpenBytes(workbook, Package(Content(Table("Values", row1 + row2), kDateStyles))),
            kReadOk);
  EXPECT_EQ(workbook.FileFormat(), kFormatOpenDocument);
  EXPECT_EQ(At(workbook, 1, 1, 1), "n:12.5");
  EXPECT_EQ(At(workbook, 1, 1, 2), "n:0.25");
  EXPECT_EQ(At(workbook, 1, 1, 3), "n:-3");
  EXPECT_EQ(At(workbook, 1, 1, 4), "d:45366");
  EXPECT_EQ(At(workbook, 1, 1, 5), "d:45366.5") << "a cell style's parent's data style";
  EXPECT_EQ(At(workbook, 1, 1, 6), "d:1.5") << "a time reads as a date, as in .xls";
  EXPECT_EQ(At(workbook, 1, 1, 7), "n:7");
  EXPECT_EQ(At(workbook, 1, 1, 8), "Null") << "booleans are not kept";
  EXPECT_EQ(At(workbook, 1, 1, 9), "Null") << "errors are not kept";
  EXPECT_EQ(At(workbook, 1, 2, 1), "s:a   b\tc\nd ef\nsecond");
  EXPECT_EQ(At(workbook, 1, 2, 2), "s:\u03b1\u03b2");
  EXPECT_NE(workbook.Worksheets().Item(1)->Cells()->Item(2, 2)->ExistingComment(), nullptr);
  EXPECT_EQ(At(workbook, 1, 2, 3), "s:given");
}

// A text met again, in another cell, a repeat or another row, takes one
// more reference to the entry it went to first.
TEST(OdsReaderTest, RepeatedTextsShareTheirEntry) {
  // "same" comes from three cells in each of two rows, which is 6, and once more from the last
  // row, where a span splits it: 7 references. "other" is met twice, and the text of two
  // paragraphs once. That makes 3 entries and 7 + 2 + 1 = 10 references.
  const std::string rows =
      "<table:table-row table:number-rows-repeated='2'>"
      "<table:table-cell office:value-type='string' table:number-columns-repeated='2'>"
      "<text:p>same</text:p></table:table-cell>"
      "<table:table-cell office:value-type='string' office:string-value='same'/>"
      "<table:table-cell office:value-type='string'><text:p>other</text:p></table:table-cell>"
      "</table:table-row>"
      "<table:table-row><table:table-cell office:value-type='string'><text:p>s</text:p>"
      "<text:p>ame</text:p></table:table-cell>"
      "<table:table-cell office:value-type='string'><text:p>s<text:span>ame</text:span>"
      "</text:p></table:table-cell></table:table-row>";
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, Package(Content(Table("Texts", rows)))), kReadOk);
  EXPECT_EQ(At(workbook, 1, 2, 3), "s:same");
  // The escape is a newline followed by "ame": two paragraphs are joined by a line break, so this
  // text is an entry of its own. The span in the next cell adds nothing between its pieces, which
  // is why that one equals "same".
  EXPECT_EQ(At(workbook, 1, 3, 1), "s:s\name");
  EXPECT_EQ(At(workbook, 1, 3, 2), "s:same");
  const TXLSStringTable& strings = workbook.Strings();
  EXPECT_EQ(strings.UniqueStrings(), 3u);
  EXPECT_EQ(strings.TotalReferences(), 10u);
  // Takes positions counted from 1, like At, and turns them into the heap's, counted from 0. The
  // cell must be stored and hold a text, or there is no entry to ask for.
  const auto index = [&](int row, int col) {
    return static_cast<int32_t>(
        workbook.Worksheets().Item(1)->CellHeap().GetCell(row - 1, col - 1)->StringIndex);
  };
  EXPECT_EQ(strings.RefCount(index(1, 1)), 7);
  EXPECT_EQ(strings.RefCount(index(1, 4)), 2);
}

// A cell's text is each piece of character data converted on its own (an
// undecodable byte is the lone surrogate U+DC00 + byte) and cut to 32767
// units; a string value given as an attribute is not cut.
TEST(OdsReaderTest, TextsConvertPieceByPieceAndAreCut) {
  const auto cell = [](const std::string& inner) {
    return "<table:table-cell office:value-type='string'>" + inner + "</table:table-cell>";
  };
  const std::string long_a(40000, 'a');
  std::string long_e;
  // Each round adds two bytes but one UTF-16 unit. The 80000 bytes are 40000 units, so the result
  // of 32767 shows that the limit counts units and not bytes.
  for (int k = 0; k < 40000; ++k) long_e += "\xc3\xa9";
  // In the second and third cells a span parts the two bytes of one character. Each byte is then a
  // piece of its own and cannot be decoded: 0xC3 becomes U+DCC3 and 0xA9 becomes U+DCA9. The whole
  // character after the span in the third cell still decodes, so one bad piece does not spoil the
  // next.
  const std::string row = "<table:table-row>" + cell("<text:p>\xc3\xa9</text:p>") +
                          cell("<text:p>\xc3<text:span>\xa9</text:span></text:p>") +
                          cell("<text:p>\xc3<text:span>\xa9</text:span>\xc3\xa9</text:p>") +
                          cell("<text:p>" + long_a + "</text:p>") +
                          "<table:table-cell office:value-type='string' office:string-value='" +
                          long_a + "'/>" + cell("<text:p>" + long_e + "</text:p>") +
                          cell("<text:p>a<text:s text:c='40000'/></text:p>") + "</table:table-row>";
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, Package(Content(Table("Pieces", row)))), kReadOk);
  // Reads the UTF-16 text itself, since the checks are on single surrogates and on lengths in
  // units.
  const auto units = [&](int col) {
    return workbook.Worksheets().Item(1)->Cells()->Item(1, col)->Value().AsWide();
  };
  EXPECT_EQ(units(1), u"\u00e9");
  EXPECT_EQ(units(2), u"\xdcc3\xdca9");
  EXPECT_EQ(units(3), u"\xdcc3\xdca9\u00e9");
  EXPECT_EQ(units(4).size(), 32767u);
  EXPECT_EQ(units(5).size(), 40000u);
  EXPECT_EQ(units(6).size(), 32767u);
  // One letter and 40000 spaces are 40001 units before the cut, so the limit holds for spaces made
  // from a count as well as for characters in the file.
  EXPECT_EQ(units(7).size(), 32767u);
  // The two long runs of the letter a stay separate entries, as one was cut to 32767 units and the
  // other, from the attribute, kept all 40000.
  EXPECT_EQ(workbook.Strings().UniqueStrings(), 7u);
}

TEST(OdsReaderTest, RepeatsAreStoredForTheModelsPositionsOnly) {
  // The blank repeats run far past the model's last column and row, yet add neither stored cells
  // nor passed-over ones. They do move the position: 3 + 1048571 rows put the last row at 1048575.
  // Its text cell repeats 2000000000 times, and that whole count is reported although no copy is
  // stored. Only 3 rows of 2 numbers remain, 6 cells.
  const std::string rows =
      "<table:table-row table:number-rows-repeated='3'>"
      "<table:table-cell office:value-type='float' office:value='1'"
      " table:number-columns-repeated='2'/>"
      "<table:table-cell table:number-columns-repeated='16000'/>"
      "</table:table-row>"
      "<table:table-row table:number-rows-repeated='1048571'>"
      "<table:table-cell table:number-columns-repeated='16384'/></table:table-row>"
      "<table:table-row><table:table-cell table:number-columns-repeated='254'/>"
      "<table:table-cell office:value-type='string' table:number-columns-repeated='2000000000'>"
      "<text:p>wide<text:s text:c='2000000000'/></text:p></table:table-cell></table:table-row>";
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, Package(Content(Table("Repeats", rows)))), kReadOk);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(At(workbook, 1, row, 1), "n:1");
    EXPECT_EQ(At(workbook, 1, row, 2), "n:1");
    EXPECT_EQ(At(workbook, 1, row, 3), "Null");
  }
  EXPECT_EQ(At(workbook, 1, 4, 1), "Null");
  // The last row lies beyond row 65536: its cells are passed over.
  EXPECT_EQ(workbook.Worksheets().Item(1)->CellHeap().CellCount(), 6u);
  EXPECT_EQ(workbook.ReadReport().PassedOverCells, 2000000000u);
}

TEST(OdsReaderTest, RepeatedRowWithinTheModelIsStoredUpToItsLastRow) {
  // The empty row element only moves the position, so the repeated row starts at 65531 and 6 of
  // its 100 copies fit. Each copy has 1 + 300 = 301 cells, of which 256 fit and 45 lie past the
  // last column.
  const std::string rows =
      "<table:table-row table:number-rows-repeated='65530'/>"
      "<table:table-row table:number-rows-repeated='100'>"
      "<table:table-cell office:value-type='float' office:value='5'/>"
      "<table:table-cell table:number-columns-repeated='300' office:value-type='float'"
      " office:value='6'/></table:table-row>";
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, Package(Content(Table("Edge", rows)))), kReadOk);
  EXPECT_EQ(At(workbook, 1, 65531, 1), "n:5");
  EXPECT_EQ(At(workbook, 1, 65536, 256), "n:6");
  EXPECT_EQ(workbook.Worksheets().Item(1)->CellHeap().CellCount(), 6u * 256);
  // Row repeats beyond row 65536 and columns beyond IV.
  EXPECT_EQ(workbook.ReadReport().PassedOverCells, 94u * 301 + 6 * 45);
}

TEST(OdsReaderTest, SheetsSpansAndTheNullDate) {
  const std::string settings =
      "<table:calculation-settings><table:null-date table:date-value='1904-01-01'/>"
      "</table:calculation-settings>";
  // The master spans two rows and two columns. The covered cells still take up their positions in
  // the rows but hold no value, so the cell at row 2, column 2 reads Null.
  const std::string first =
      Table("First",
            "<table:table-row><table:table-cell table:number-columns-spanned='2'"
            " table:number-rows-spanned='2' office:value-type='date'"
            " office:date-value='1904-01-02' table:style-name='ce1'/>"
            "<table:covered-table-cell/></table:table-row>"
            "<table:table-row><table:covered-table-cell table:number-columns-repeated='2'/>"
            "</table:table-row>",
            "ta2");
  const std::string second = Table("Second one", "", "ta1");
  // Only ta2 turns the display off. ta1 has table properties that do not mention it, and its sheet
  // has to stay visible.
  const std::string tableStyles =
      "<style:style style:name='ta1' style:family='table'><style:table-properties/>"
      "</style:style><style:style style:name='ta2' style:family='table'>"
      "<style:table-properties table:display='false'/></style:style>";
  TXLSWorkbook workbook;
  ASSERT_EQ(
      OpenBytes(workbook, Package(Content(first + second, kDateStyles + tableStyles, settings))),
      kReadOk);
  ASSERT_EQ(workbook.Worksheets().Count(), 2);
  EXPECT_EQ(workbook.Worksheets().Item(2)->Name(), u"Second one");
  EXPECT_TRUE(workbook.Worksheets().Item(1)->SheetHidden());
  EXPECT_FALSE(workbook.Worksheets().Item(2)->SheetHidden());
  EXPECT_TRUE(workbook.Date1904());
  // Stored as the 1904 serial 1, read as the 1900 serial, as for .xls.
  EXPECT_EQ(At(workbook, 1, 1, 1), "d:1463");
  EXPECT_EQ(At(workbook, 1, 2, 2), "Null");
  EXPECT_EQ(workbook.Worksheets().Item(1)->CellHeap().MergedAreas().Count(), 1);
}

// What the calculator evaluates is evaluated; what it cannot reads the
// producer's result saved beside the formula, as for .xls.
TEST(OdsReaderTest, SavedResultsStandInForWhatIsNotEvaluated) {
  // The first formula has a saved result that is deliberately wrong, 99 against 4 * 2 = 8, so the
  // test can tell an evaluation from a saved value. NOSUCH is no function the calculator knows, so
  // those cells depend on what was saved: a text, a boolean and an error.
  const std::string row =
      "<table:table-row>"
      "<table:table-cell office:value-type='float' office:value='4'/>"
      "<table:table-cell table:formula='of:=[.A1]*2' office:value-type='float'"
      " office:value='99'/>"
      "<table:table-cell table:formula='of:=MEDIAN([.A1])' office:value-type='float'"
      " office:value='4'/>"
      "<table:table-cell table:formula='of:=NOSUCH([.A1])' office:value-type='string'>"
      "<text:p>saved text</text:p></table:table-cell>"
      "<table:table-cell table:formula='of:=NOSUCH()' office:value-type='boolean'"
      " office:boolean-value='true'/>"
      "<table:table-cell table:formula='of:=NOSUCH()' office:value-type='string'"
      " calcext:value-type='error'><text:p>#NAME?</text:p></table:table-cell>"
      "</table:table-row>";
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook, Package(Content(Table("Saved", row)))), kReadOk);
  EXPECT_EQ(At(workbook, 1, 1, 2), "n:8") << "evaluated, not the saved 99";
  EXPECT_EQ(At(workbook, 1, 1, 3), "n:4");
  EXPECT_EQ(At(workbook, 1, 1, 4), "s:saved text");
  // A saved boolean is kept as a formula's result, whereas a plain boolean cell reads as Null.
  EXPECT_EQ(workbook.Worksheets().Item(1)->Cells()->Item(1, 5)->Value().Type(), VarType::Boolean);
  EXPECT_EQ(At(workbook, 1, 1, 6), "Null") << "a saved error stands in for nothing";
}

// A few bytes can repeat a cell over every position of a sheet: the copies
// a read stores are bounded, and a read that left copies out says so.
TEST(OdsReaderTest, RepeatedCopiesAreBoundedAndTold) {
  // The row covers all 65536 rows of the model. With the 256 columns given in each case, one
  // element asks for 16777216 cells.
  const auto repeated = [](const std::string& cell) {
    return Table(
        "R", "<table:table-row table:number-rows-repeated='65536'>" + cell + "</table:table-row>");
  };
  struct TCase {
    const char* name;
    std::string cell;
    int code;
    const char* first;  // A1, kept whatever the bound left out
  } cases[] = {
      {"formulas",
       "<table:table-cell table:formula='of:=1+1' office:value-type='float' office:value='2'"
       " table:number-columns-repeated='256'/>",
       kReadMalformed, "n:2"},
      {"numbers",
       "<table:table-cell office:value-type='float' office:value='1'"
       " table:number-columns-repeated='256'/>",
       kReadMalformed, "n:1"},
      {"formatted blanks",
       "<table:table-cell table:style-name='ce1' table:number-columns-repeated='256'/>", kReadOk,
       "Null"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    TXLSWorkbook workbook;
    // The loop goes on whatever the code is: a malformed result still leaves the sheet and its
    // first cell to check.
    EXPECT_EQ(OpenBytes(workbook, Package(Content(repeated(test.cell), kDateStyles))), test.code);
    EXPECT_LE(workbook.Worksheets().Item(1)->CellHeap().CellCount(), 4'000'001u);
    EXPECT_EQ(At(workbook, 1, 1, 1), test.first);
    if (test.code == kReadMalformed) {
      EXPECT_NE(workbook.ReadReport().StopReason.find("repeated cells"), std::string::npos);
    }
  }
}

TEST(OdsReaderTest, PackagesAreToldByMimetypeOrManifest) {
  const std::string content = Content(
      Table("S",
            "<table:table-row><table:table-cell office:value-type='float' office:value='3'/>"
            "</table:table-row>"));
  // The root entry, with the path '/', carries the media type of the whole package. The package
  // below has no mimetype entry, so this is all that names its format.
  const std::string manifest =
      "<manifest:manifest xmlns:manifest='urn:oasis:names:tc:opendocument:xmlns:manifest:1.0'>"
      "<manifest:file-entry manifest:full-path='/' manifest:media-type='" +
      std::string(kMimeType) + "'/></manifest:manifest>";
  TXLSWorkbook workbook;
  ASSERT_EQ(OpenBytes(workbook,
                      BuildZip({{"content.xml", content}, {"META-INF/manifest.xml", manifest}})),
            kReadOk);
  EXPECT_EQ(At(workbook, 1, 1, 1), "n:3");
}

TEST(OdsReaderTest, HostilePackagesGiveTheirCodeAndReason) {
  const std::string good_row =
      "<table:table-row><table:table-cell office:value-type='float' office:value='1'/>"
      "</table:table-row>";
  std::string deep;
  // The spans are never closed, so the nesting only grows, to 300 levels below the paragraph.
  for (int k = 0; k < 300; ++k) deep += "<text:span>";
  // Only the manifest says that content.xml is encrypted; the part itself is plain XML. The
  // expected code therefore has to come from the manifest entry.
  const std::string encrypted_manifest =
      "<manifest:manifest xmlns:manifest='urn:oasis:names:tc:opendocument:xmlns:manifest:1.0'>"
      "<manifest:file-entry manifest:full-path='content.xml' manifest:media-type='text/xml'>"
      "<manifest:encryption-data/></manifest:file-entry></manifest:manifest>";
  struct TCase {
    const char* name;
    std::vector<uint8_t> package;
    int code;
    const char* reason;  // part of the stop reason
    int sheets;          // kept by the read
    bool kept_value;     // A1 of the first sheet
  };
  // The entity is declared but never used, so the declaration alone must stop the read. It stands
  // before the root element, which is why no sheet is kept even though a good table follows.
  const std::string entity = "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'>]>" +
                             Content(Table("S", good_row));
  std::string truncated = Content(Table("Kept", good_row) + Table("Cut", good_row));
  // The closing tags of spreadsheet, body and document take 21 + 14 + 26 = 61 characters. Cutting
  // 60 leaves a lone "<" after the second table, so both tables are whole and both sheets are
  // expected. A change to the end of Content moves this cut.
  truncated.resize(truncated.size() - 60);
  const TCase cases[] = {
      {"entity declarations", Package(entity), kReadMalformed, "content.xml", 0, false},
      {"deep nesting",
       Package(Content(Table("S",
                             "<table:table-row><table:table-cell office:value-type='string'>"
                             "<text:p>" +
                                 deep))),
       kReadMalformed, "content.xml", 1, false},
      {"encrypted", Package(Content(""), "", encrypted_manifest), kReadEncrypted, "encrypted", 0,
       false},
      {"no content", BuildZip({{"mimetype", kMimeType, false}}), kReadNoWorkbookStream,
       "content.xml", 0, false},
      {"truncated", Package(truncated), kReadMalformed, "content.xml", 2, true},
      {"damaged styles", Package(Content(""), "<office:document-styles"), kReadMalformed,
       "styles.xml", 0, false},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    TXLSWorkbook workbook;
    EXPECT_EQ(OpenBytes(workbook, test.package), test.code);
    EXPECT_NE(workbook.ReadReport().StopReason.find(test.reason), std::string::npos)
        << workbook.ReadReport().StopReason;
    EXPECT_EQ(workbook.Worksheets().Count(), test.sheets);
    // False leaves A1 unchecked; it does not claim that the cell is empty. Several cases keep no
    // sheet at all, and At needs one.
    if (test.kept_value) {
      EXPECT_EQ(At(workbook, 1, 1, 1), "n:1");
    }
  }
}

}  // namespace
}  // namespace tarnwick
