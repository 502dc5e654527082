// Writes the seed inputs of the fuzz targets that come from code: small
// workbooks built record by record with the test writers, the workbook
// streams of the committed fixture files as bare streams, small compound
// documents, formula texts and settings files.
//
//   fuzz_seed_writer <fixtures folder> <output folder>
//
// makes <output>/{workbook,compound,formula,ooxml_formula,settings}/ and
// fills them; the fixture files themselves go to workbook/ and compound/ as
// they are.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "package/part_stream.h"
#include "package/zip_archive.h"
#include "reader/compound_file.h"
#include "support/biff_builder.h"
#include "support/cfb_writer.h"

namespace fs = std::filesystem;
using namespace tarnwick;
using namespace tarnwick::test;

namespace {

using Bytes = std::vector<uint8_t>;

// Replaces an existing file. Binary mode keeps line-feed bytes from being translated on Windows.
void Write(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& file, const std::string& text) {
  Write(file, Bytes(text.begin(), text.end()));
}

// The uint8_t list makes the compiler reject a constant above 255 in a record body.
Bytes Body(std::initializer_list<uint8_t> bytes) {
  return Bytes(bytes);
}

// The globals every built workbook starts with: BOF, fonts, XFs, a date
// format, the sheet list, and an SST whose second string crosses a
// CONTINUE.
BiffBuilder Globals(uint16_t version, const std::vector<std::u16string>& sheets) {
  BiffBuilder b(version);
  b.Bof(version, biff::kGlobals);
  for (int i = 0; i < 5; ++i) b.Font(200, u"Arial");
  b.Format(164, u"dd/mm/yyyy");
  // These sixteen take XF indexes 0 to 15, so the two added next are 16 and 17, the indexes the
  // cells in Worksheet use; 17 carries the date format 164 defined above. Adding an XF before them
  // would shift both.
  for (int i = 0; i < 16; ++i) b.Xf(0, 0, true);
  b.Xf(0, 0).Xf(0, 164);
  b.Window1(0);
  for (const auto& name : sheets) b.BoundSheet(name);
  // The shared string table belongs to BIFF8; Worksheet writes its LabelSst cells under the same
  // condition.
  if (version >= biff::kBiff8) {
    b.Sst({u"alpha", u"a string long enough to cross the cut", u"", u"\u00e9t\u00e9 \u20ac"}, 24);
  }
  b.Eof();
  return b;
}

// Token arrays used in FORMULA records.
const Bytes kAddRefs = {0x44, 0, 0, 0, 0xC0, 0x44, 1, 0, 0, 0xC0, 0x03};        // A1+A2
const Bytes kSumArea = {0x25, 0, 0, 2, 0, 0, 0xC0, 0, 0xC0, 0x19, 0x10, 0, 0};  // SUM(A1:A3)
const Bytes kFuncVar = {0x1E, 2, 0, 0x1F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0x42, 2, 4, 0};
const Bytes kString = {0x17, 3, 0, 'a', 'b', 'c', 0x17, 1, 1, 'z', 0, 0x08};
const Bytes kIfChoose = {0x44, 0, 0, 1,    0xC0, 0x1E, 0,    0, 0x0D, 0x19, 0x04, 1, 0, 4,
                         0,    8, 0, 0x1E, 1,    0,    0x1E, 2, 0,    0x42, 3,    1, 0};
// Needs the external sheet table that Workbook inserts, so Worksheet uses it for BIFF8 alone.
const Bytes kRef3d = {0x3A, 0, 0, 0, 0, 1, 0xC0};  // Sheet2!B1 through XTI 0
const Bytes kSelfRef = {0x44, 3, 0, 2, 0xC0};      // C4, its own cell

// One sheet substream from BOF to EOF. Rows and columns passed to the builder count from 0, so (2,
// 5) is F3.
Bytes Worksheet(uint16_t version) {
  BiffBuilder b(version);
  b.Bof(version, biff::kWorksheet);
  b.Record(0x0208, Body({1, 0, 0, 0, 16, 0, 0x2C, 0x81, 0, 0, 0, 0, 0x40, 0, 0x0F, 0}));  // ROW 1
  b.Record(0x007D, Body({0, 0, 3, 0, 0, 9, 15, 0, 1, 0, 0, 0}));  // COLINFO A:D
  // The middle cell uses XF 17, so a number with the date format is among the seeds.
  b.Number(0, 0, 16, 1.5).Rk(1, 0, 17, 0x3FF00000).Number(2, 0, 16, 3);
  b.MulRk(1, 1, {{16, 0x192}, {16, 0xFFFFFFFE}, {17, 0x40590001}});
  b.MulBlank(4, 1, {16, 16, 16});
  b.Blank(5, 0, 16);
  b.Label(1, 5, 16, u"Hello");
  // The table in Globals has four strings, indexes 0 to 3, so index 9 gives the reader a label
  // that points past its end.
  if (version >= biff::kBiff8) {
    b.LabelSst(2, 1, 16, 0).LabelSst(2, 2, 16, 1).LabelSst(2, 3, 16, 3).LabelSst(2, 4, 16, 9);
  }
  b.Formula(2, 5, 16, kAddRefs).Formula(2, 6, 16, kSumArea).Formula(2, 7, 16, kFuncVar);
  // The last formula sits in row 3, column 2, which is C4, the cell that kSelfRef names: a circle
  // of one cell.
  b.Formula(2, 8, 16, kString).Formula(2, 9, 16, kIfChoose).Formula(3, 2, 16, kSelfRef);
  if (version >= biff::kBiff8) b.Formula(2, 10, 16, kRef3d);
  b.Formula(2, 11, 16, Bytes{0x01, 2, 0, 11, 0});  // ptgExp: a shared formula
  // The range covers rows 2 to 3 of column 11. Both cells in it hold the same ptgExp body, whose 2
  // and 11 name the first cell, and the shared formula directly follows that first cell's record.
  b.ShrFmla({2, 3, 11, 11}, 2, Bytes{0x4C, 0, 0, 0xFF, 0xC0});
  b.Formula(3, 11, 16, Bytes{0x01, 2, 0, 11, 0});
  b.MergedCells({{6, 7, 0, 2}, {8, 8, 3, 5}});
  b.Record(0x023E, Body({0xB6, 0x06, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  if (version >= biff::kBiff8) {
    // A comment: drawing, OBJ with its id, client text box, TXO and its text.
    b.Record(0x00EC, Body({0x0F, 0, 0x04, 0xF0, 0, 0, 0, 0}));
    b.Record(0x005D,
             Body({0x15, 0, 0x12, 0, 0x19, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    b.Record(0x00EC, Body({0, 0, 0x0D, 0xF0, 0, 0, 0, 0}));
    // The 5 is the length of the text in the CONTINUE that follows, "note!", which comes after one
    // leading zero byte. Changing the text means changing this count too.
    b.Record(0x01B6, Body({0x12, 2, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0x10, 0, 0, 0, 0, 0}));
    b.Record(biff::kContinue, Body({0, 'n', 'o', 't', 'e', '!'}));
    // The 7 repeats the id in the OBJ record above; the two must agree for the note to find its
    // text.
    b.Record(0x001C, Body({1, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0}));
  } else {
    // Before BIFF8 the note carries its text itself, preceded by its length, here 4.
    b.Record(0x001C, Body({1, 0, 1, 0, 4, 0, 'n', 'o', 't', 'e'}));
  }
  b.Eof();
  return b.Bytes();
}

// The whole stream: the globals, then one substream per sheet in the order of the sheet list. Pass
// externSheet for BIFF8, whose sheets hold a formula that goes through the table.
Bytes Workbook(uint16_t version, bool externSheet) {
  BiffBuilder globals = Globals(version, {u"Sheet1", u"Sheet2"});
  Bytes stream = globals.Bytes();
  if (externSheet) {
    // EXTERNSHEET with two XTI entries, put before the globals EOF.
    const Bytes record = {0x17, 0, 14, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    // The EOF record is a 4-byte header without data, hence the 4. The inserted record has a data
    // length of 14: a 2-byte count and two entries of 6 bytes. A further entry changes both the
    // length and the count.
    stream.insert(stream.end() - 4, record.begin(), record.end());
  }
  // Both sheets get the same body, so the 3-D reference to Sheet2 finds cells there.
  for (int sheet = 0; sheet < 2; ++sheet) {
    const Bytes body = Worksheet(version);
    stream.insert(stream.end(), body.begin(), body.end());
  }
  return stream;
}

// The stream name depends on the format: BIFF8 workbooks are stored as "Workbook", BIFF5 ones as
// "Book".
std::vector<uint8_t> InContainer(const Bytes& stream, bool biff8, const CfbOptions& options = {}) {
  CfbWriter writer;
  writer.AddStream(biff8 ? "Workbook" : "Book", stream);
  return writer.Build(options);
}

void WorkbookSeeds(const fs::path& fixtures, const fs::path& out) {
  const Bytes biff8 = Workbook(biff::kBiff8, true);
  const Bytes biff5 = Workbook(biff::kBiff5, false);
  Write(out / "built_biff8.xls", InContainer(biff8, true));
  Write(out / "built_biff5.xls", InContainer(biff5, false));
  // The same streams without a container, which lets mutations reach the records directly instead
  // of breaking the sector structure around them.
  Write(out / "built_biff8.stream", biff8);
  Write(out / "built_biff5.stream", biff5);
  // An empty sheet list: globals that end without a single sheet after them.
  Write(out / "empty.stream", Globals(biff::kBiff8, {}).Bytes());
  // The fixtures as files and as bare workbook streams.
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".xls") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Files over 1 MiB (1048576 bytes) give neither a file seed nor a stream seed.
    if (bytes.size() > (1u << 20)) continue;
    Write(out / entry.path().filename(), bytes);
    std::unique_ptr<TCompoundFile> file = TCompoundFile::OpenBuffer(bytes);
    // A file that is not a compound document has already been written as it is; it just gives no
    // stream.
    if (!file) continue;
    std::unique_ptr<TCompoundStream> stream = file->OpenStream(u"workbook");
    // BIFF5 files use the other name.
    if (!stream) stream = file->OpenStream(u"book");
    if (!stream) continue;
    Bytes body(stream->Available());
    // Cut to what the read delivered, so that a short read leaves no zero bytes at the end.
    body.resize(stream->Read(body.data(), static_cast<uint32_t>(body.size())));
    fs::path name = entry.path().filename();
    // The stream lands beside its file: lo_board.xls gives lo_board.stream.
    name.replace_extension(".stream");
    Write(out / name, body);
  }
}

void CompoundSeeds(const fs::path& fixtures, const fs::path& out) {
  CfbWriter nested;
  // The sizes lie on both sides of the format's 4096-byte cutoff: 5000 and 4100 bytes go to
  // ordinary sectors, 300 and 90 to the mini stream. "Empty" is a storage with nothing in it.
  nested.AddStream("Workbook", PatternBytes(5000))
      .AddStream("_VBA_PROJECT_CUR/VBA/dir", PatternBytes(300, 1))
      .AddStream("_VBA_PROJECT_CUR/VBA/Module1", PatternBytes(4100, 2))
      .AddStream("_VBA_PROJECT_CUR/PROJECT", PatternBytes(90, 3))
      .AddStorage("Empty");
  Write(out / "nested_v3.cfb", nested.Build());
  // Version 4 has sectors of 4096 bytes where version 3 has 512, so the same content gets another
  // layout.
  CfbOptions v4;
  v4.major_version = 4;
  Write(out / "nested_v4.cfb", nested.Build(v4));
  CfbOptions difat;
  // The header has room for 109 FAT sector numbers; 110 extra ones force the list to go on in a
  // DIFAT sector.
  difat.extra_fat_sectors = 110;
  difat.trailing_free_sectors = 3;
  CfbWriter small;
  small.AddStream("Book", PatternBytes(700));
  Write(out / "difat.cfb", small.Build(difat));
  Write(out / "small.cfb", small.Build());
  // Fixed names: when one is missing from the fixtures folder, its seed is written as an empty
  // file.
  for (const char* name : {"lo_ole_storage.xls", "lo_board.xls", "gnumeric_biff5_board.xls"}) {
    std::ifstream in(fixtures / name, std::ios::binary);
    Write(out / name, Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }
}

void FormulaSeeds(const fs::path& out) {
  // Written without "=", as RunFormulaInput expects. That function puts the text in C1 of Sheet1,
  // so "C1" refers to itself and "B3" closes a circle through a cell that refers to C1. "1.5E" is
  // an incomplete number.
  static const char* const kTexts[] = {
      "A1+B1",
      "SUM(A1:A3)",
      "sum(A1;$B$2)",
      "-2^2",
      "1&2+3",
      "IF(A1>0;1;2)",
      "AVERAGE(1;2;4)",
      "'My Sheet'!B2",
      "Sheet1:Sheet2!A1:C5",
      "Sheet2!$A$1*3%",
      "\"a\"\"b\"&TRUE()",
      "A1:A3+1",
      "MOD(7;-2)/0",
      "AND(TRUE();A1;OR(FALSE();NOT(A2)))",
      "MIN(A1:IV65536)+MAX(B1:B5)+COUNT(A:A)",
      "UPPER(LOWER(\"MiXeD\"))",
      "SQRT(ABS(SIGN(-4)))+LOG10(100)+SIN(PI())",
      "ISBLANK(D9)<>(A1<=A2)",
      "B3",
      "C1",
      "NOW()-TODAY()+EXP(1)",
      "((((1))))",
      "1.5E",
      "A65535+IV1",
  };
  int n = 0;
  // Files are numbered from 1 in list order, so a text inserted in the middle renames the seeds
  // after it; one added at the end does not.
  for (const char* text : kTexts) WriteText(out / ("text_" + std::to_string(++n)), text);
}

// Texts as xlsx <f> elements and ods table:formula attributes hold them.
void OoxmlFormulaSeeds(const fs::path& out) {
  // Both notations share one list because RunOoxmlFormulaInput gives each input to both grammars;
  // a text foreign to one of them tests its refusal.
  static const char* const kTexts[] = {
      "SUM(A1:A3,Sheet2!B1)*2",
      "IF(A1>=1,\"yes\",\"no\"\"\")&TRUE",
      "-2^2+50%-1E-5",
      "SUM('My Sheet'!$A$1:B2,Sheet1:Sheet2!A1)",
      "SUM(A:A)+SUM(1:1)+A1:A1048576",
      "_xlfn.CONCAT(\"a\",_xlws.SORT({1,2;3,4}))",
      "Table1[[#This Row],[Col]]+[1]Sheet1!A1+MyName",
      "SUM((A1,A2))+SUM(A1:A3 A2:B2)+#DIV/0!",
      "IF(A1,,2)",
      "of:=SUM([.A1:.B3];[$Sheet2.A1])",
      "of:=['My Sheet'.A1]+[$Sheet1.A1:$Sheet2.B2]",
      "of:=SUM([.A:.A]~[.1:.1])+[.A1]![.A1:.B2]",
      "of:=IF([.A1]<>0;\"x\";COM.MICROSOFT.CONCAT(\"a\"))",
      "of:=['file:///x.ods'#$Sheet1.A1]+[.#REF!]",
      "msoxl:=SUM(A1,B1)",
  };
  int n = 0;
  for (const char* text : kTexts) WriteText(out / ("text_" + std::to_string(++n)), text);
}

void SettingsSeeds(const fs::path& out) {
  // The doubled backslash is C++ escaping; the section name holds one.
  const std::string section = "Form1\\oxPersist1";
  std::vector<TSettingsEntry> entries = {
      MakeTextEntry(section, "JvFilenameEdit1_FileName", "/srv/board/values.xls"),
      MakeTextEntry(section, "SpinEdit1_Value", "20"),
      MakeTextEntry(section, "Edit1_Text", "192.0.2.10"),
  };
  WriteText(out / "three_entries.oxp", FormatSettings(entries));
  // An entry of another section goes in front, so a reader cannot count on its own entries coming
  // first.
  entries.insert(entries.begin(), MakeTextEntry("Form2\\Other", "Left", "100"));
  TSettingsEntry binary = MakeTextEntry(section, "Blob", "xyz");
  // MakeTextEntry fills the rest of the head; one byte of it is then changed, which makes this
  // entry differ from the text entries.
  binary.head[24 + 64] = 2;
  entries.push_back(binary);
  WriteText(out / "other_entries.oxp", FormatSettings(entries));
  // No entries: what FormatSettings writes for an empty list.
  WriteText(out / "header_only.oxp", FormatSettings({}));
}

// The .xlsx and .ods fixtures as they are, for the package target; their
// worksheet parts and content.xml inflated, for the worksheet and content
// targets.
void PackageAndPartSeeds(const fs::path& fixtures, const fs::path& packages,
                         const fs::path& worksheets, const fs::path& contents) {
  for (const auto& entry : fs::directory_iterator(fixtures)) {
    const bool ods = entry.path().extension() == ".ods";
    if (entry.path().extension() != ".xlsx" && !ods) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Write(packages / entry.path().filename(), bytes);
    std::string reason;
    const auto archive = tarnwick::TZipArchive::Open(bytes, reason);
    // A file that does not open as an archive stays a package seed but gives no parts.
    if (!archive) continue;
    int part = 0;
    for (const tarnwick::TZipEntry& zip_entry : archive->Entries()) {
      // For .xlsx the path must contain "worksheets/sheet": xl/worksheets/sheet1.xml passes,
      // xl/worksheets/_rels/sheet1.xml.rels does not.
      if (ods ? zip_entry.Name != "content.xml"
              : zip_entry.Name.find("worksheets/sheet") == std::string::npos)
        continue;
      tarnwick::TPartStream stream(*archive, zip_entry);
      Bytes xml;
      const uint8_t* data = nullptr;
      size_t length = 0;
      // Ends at the first status other than Ok, whether the end or an error; the pieces inflated
      // until then are still written.
      while (stream.Next(data, length) == tarnwick::TPartStatus::Ok)
        xml.insert(xml.end(), data, data + length);
      fs::path name = entry.path().stem();
      // The number keeps the sheets of one workbook apart: board.xlsx gives board_1.xml,
      // board_2.xml and so on, in archive order.
      name += "_" + std::to_string(++part) + ".xml";
      Write((ods ? contents : worksheets) / name, xml);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <fixtures folder> <output folder>\n", argv[0]);
    return 2;
  }
  const fs::path fixtures = argv[1];
  const fs::path out = argv[2];
  // Made before the seeds are written, because opening an output file does not create its folder.
  // Folders that already exist are kept.
  for (const char* target : {"workbook", "compound", "package", "worksheet", "content", "formula",
                             "ooxml_formula", "settings"}) {
    fs::create_directories(out / target);
  }
  WorkbookSeeds(fixtures, out / "workbook");
  CompoundSeeds(fixtures, out / "compound");
  FormulaSeeds(out / "formula");
  OoxmlFormulaSeeds(out / "ooxml_formula");
  SettingsSeeds(out / "settings");
  PackageAndPartSeeds(fixtures, out / "package", out / "worksheet", out / "content");
  return 0;
}
