// The substream state machine and the workbook globals records, on
// hand-built workbook streams: result codes, the sheet list, protection,
// window settings, the palette, external sheets, the date system and
// encryption.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "formula/extern_sheet.h"
#include "open/workbook_open.h"
#include "reader/file_storage_load.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

// The ids are in decimal; in hex they are 0x12, 0x13, 0x17 and 0x92, the form the literal ids
// further down (0x85, 0x0409) use.
constexpr uint16_t kProtect = 18;
constexpr uint16_t kPassword = 19;
constexpr uint16_t kExternSheet = 23;
constexpr uint16_t kPalette = 146;

std::vector<uint8_t> Word(uint16_t value) {
  return ByteWriter().U16(value).Data();
}

// A worksheet substream holding one number at A1.
void WriteSheet(BiffBuilder& b, double value, uint16_t version = biff::kBiff8) {
  // The version goes into the BOF only. A BIFF5 sheet also needs a builder constructed for BIFF5,
  // as the Book stream test does.
  b.Bof(version, biff::kWorksheet);
  b.Number(0, 0, 15, value);
  b.Eof();
}

// Sheet positions count from 1, so the loop runs up to and including Count().
std::vector<std::u16string> SheetNames(const ReadOutcome& read) {
  std::vector<std::u16string> names;
  for (int i = 1; i <= read.Count(); ++i) names.push_back(read.Sheet(i).Name());
  return names;
}

// Each sheet holds its own position as its value, so a substream landing under the wrong name
// would show up as a wrong number in the loop.
TEST(GlobalsReader, AThreeSheetWorkbookReadsInFileOrder) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"First", u"Second", u"Third"},
               [](BiffBuilder& g) { g.Window1(1); });
  WriteSheet(b, 1);
  WriteSheet(b, 2);
  WriteSheet(b, 3);
  ReadOutcome read = ReadBuilt(b);
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(read.format, 2);
  EXPECT_EQ(SheetNames(read), (std::vector<std::u16string>{u"First", u"Second", u"Third"}));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(read.Sheet(i).SheetId(), i);
    EXPECT_EQ(ValueAt(read.Sheet(i), 1, 1), "n:" + std::to_string(i));
  }
  // WINDOW1 counts tabs from 0 and the sheet collection from 1, so active tab 1 is the sheet at
  // position 2.
  EXPECT_EQ(read.Book().ActiveSheet(), &read.Sheet(2));
}

// Three codes are told apart: 1 for a stream that ends with no substream open, even an empty one;
// -1 for a structure that is refused; 100 for a stream that stops between records while a
// substream is still open. The sheet count follows the BOUNDSHEET records read, so a sheet is
// counted even when its own substream is cut off or absent.
TEST(GlobalsReader, ResultCodesOfTheSubstreamStructure) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    int result;
    int sheets;
  };
  // Runs a build step on a fresh builder and returns the bytes, so that each stream can be written
  // inside its table row.
  auto stream = [](auto build) {
    BiffBuilder b;
    build(b);
    return b.Bytes();
  };
  const std::vector<Case> cases = {
      {"empty stream", {}, 1, 0},
      {"no BOF at all",
       stream([](BiffBuilder& b) { b.BoundSheet(u"Lost").Number(0, 0, 15, 1).Eof(); }), 1, 0},
      {"BIFF4 BOF id is no BOF", stream([](BiffBuilder& b) {
         // With id 0x0409 the record opens no substream, so the stream counts as one without a BOF
         // and gives 1 with no sheets.
         b.Record(0x0409, ByteWriter().U16(0x400).U16(0x10).U16(0).Data()).Eof();
       }),
       1, 0},
      {"globals BOF version 0x200", stream([](BiffBuilder& b) { WriteGlobals(b, 0x200, {u"A"}); }),
       -1, 0},
      {"worksheet BOF before any globals", stream([](BiffBuilder& b) { WriteSheet(b, 1); }), -1, 0},
      {"chart BOF before any globals",
       stream([](BiffBuilder& b) { b.Bof(biff::kBiff8, biff::kChart).Eof(); }), -1, 0},
      {"stream ends inside the globals",
       stream([](BiffBuilder& b) { b.Bof(biff::kBiff8, biff::kGlobals).BoundSheet(u"A"); }), 100,
       1},
      {"stream ends inside a worksheet", stream([](BiffBuilder& b) {
         // The globals are closed here and only the worksheet lacks its EOF. The code is still
         // 100, and the sheet named in the globals stays in the list.
         WriteGlobals(b, biff::kBiff8, {u"A"});
         b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 1);
       }),
       100, 1},
      {"short BOF bodies are passed over", stream([](BiffBuilder& b) {
         // This BOF has a body of 4 bytes. It opens nothing and causes no failure, so the full BOF
         // that follows starts the globals as usual.
         b.Record(biff::kBof, ByteWriter().U16(0x600).U16(0x10).Data());
         WriteGlobals(b, biff::kBiff8, {u"A"});
       }),
       1, 1},
      {"an empty EOF still closes the substream",
       stream([](BiffBuilder& b) { WriteGlobals(b, biff::kBiff8, {u"A"}); }), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome read = ReadBuilt(c.stream);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.Count(), c.sheets);
    // The workbook's own FileFormat stays 0 after a read from a buffer, even one that gives 1.
    // WorkbookOpenSetsFormatsAndNameOnSuccessOnly shows it set by OpenWorkbook.
    EXPECT_EQ(read.Book().FileFormat(), 0);
  }
}

// A cut inside a record body gives -1, unlike a cut between records, which gives 100. Cells from
// complete records stay.
TEST(GlobalsReader, ABodyCutShortEndsTheReadKeepingWhatWasRead) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"A"});
  b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 7).Number(1, 0, 15, 8);
  std::vector<uint8_t> bytes = b.Bytes();
  // A NUMBER body is 14 bytes (row, column, format index, 8-byte double), so 11 of them are left
  // and the double is incomplete. The cell must then read as Null and not as a number made from
  // partial bytes.
  bytes.resize(bytes.size() - 3);  // the second NUMBER loses its last bytes
  ReadOutcome read = ReadBuilt(bytes);
  EXPECT_EQ(read.result, -1);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(ValueAt(read.Sheet(1), 1, 1), "n:7");
  EXPECT_EQ(ValueAt(read.Sheet(1), 2, 1), "Null");
}

// Every cut of a small workbook ends in a clear code.
TEST(GlobalsReader, EveryTruncationGivesAResultCode) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"A", u"B"}, [](BiffBuilder& g) {
    g.Font(200, u"Arial").Xf(0, 0).Sst({u"one", u"two"}).Window1(1);
  });
  // The first sheet uses a shared string and a merged area, so the cuts also fall inside the
  // string table and the MERGEDCELLS body.
  b.Bof(biff::kBiff8, biff::kWorksheet).LabelSst(0, 0, 15, 1).MergedCells({{0, 1, 0, 1}}).Eof();
  WriteSheet(b, 2);
  const std::vector<uint8_t> full = b.Bytes();
  // The bound is inclusive: size 0 is the empty stream and the last size is the whole workbook.
  // Code 1 is allowed for shorter sizes too, because a cut right after an EOF leaves no substream
  // open, and sheets without a substream are accepted.
  for (size_t size = 0; size <= full.size(); ++size) {
    SCOPED_TRACE(size);
    ReadOutcome read = ReadBuilt(std::vector<uint8_t>(full.begin(), full.begin() + size));
    EXPECT_TRUE(read.result == 1 || read.result == -1 || read.result == 100) << read.result;
    if (size == full.size()) {
      EXPECT_EQ(read.result, 1);
    }
  }
}

// The outcome depends on the order of the records. A password of 0 after PROTECT 1 lifts the
// protection, a nonzero password protects even without a PROTECT record, and a PROTECT 1 after a
// password leaves the stored hash as it was.
TEST(GlobalsReader, ProtectAndPassword) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint16_t>> records;  // id, value
    bool is_protected;
    bool has_password;
    uint16_t hash;
  };
  const std::vector<Case> cases = {
      {"PROTECT 1", {{kProtect, 1}}, true, false, 0},
      {"PROTECT 0", {{kProtect, 0}}, false, false, 0},
      {"PROTECT 1 then PASSWORD 0", {{kProtect, 1}, {kPassword, 0}}, false, false, 0},
      {"PROTECT 1 then PASSWORD CC1A", {{kProtect, 1}, {kPassword, 0xCC1A}}, true, true, 0xCC1A},
      {"PASSWORD CC1A alone", {{kPassword, 0xCC1A}}, true, true, 0xCC1A},
      {"PASSWORD then PROTECT keeps the hash",
       {{kPassword, 0x1234}, {kProtect, 1}},
       true,
       true,
       0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One lambda writes the records into both places, so the workbook and the second sheet must
    // end up in the same state. It holds c by reference and is used only within this pass of the
    // loop.
    auto records = [&c](BiffBuilder& g) {
      for (auto [id, value] : c.records) g.Record(id, Word(value));
    };
    // The same records in the globals protect the workbook, in a worksheet
    // the sheet.
    BiffBuilder b;
    WriteGlobals(b, biff::kBiff8, {u"Plain", u"Guarded"}, records);
    WriteSheet(b, 1);
    b.Bof(biff::kBiff8, biff::kWorksheet);
    records(b);
    b.Eof();
    ReadOutcome read = ReadBuilt(b);
    ASSERT_EQ(read.result, 1);
    for (const TXLSProtect* p : {&read.Book().Protection(), &read.Sheet(2).Protection()}) {
      EXPECT_EQ(p->Protected, c.is_protected);
      EXPECT_EQ(p->HasPassword, c.has_password);
      EXPECT_EQ(p->PasswordHash, c.hash);
    }
    // Workbook protection does not spread to the sheets: the first one has no records of its own
    // and stays unprotected in every case.
    EXPECT_FALSE(read.Sheet(1).Protection().Protected);
  }
}

// Of the three tabs only the one with type 0 becomes a sheet; types 2 and 6 add nothing to the
// collection.
TEST(GlobalsReader, ChartSheetBeforeTheFirstWorksheetIsLeftOut) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {}, [](BiffBuilder& g) {
    g.Window1(1);
    g.BoundSheet(u"Chart1", 2).BoundSheet(u"Data", 0).BoundSheet(u"Module", 6);
  });
  // The chart's records, cell records among them, are passed over.
  b.Bof(biff::kBiff8, biff::kChart).Number(0, 0, 15, 99).Record(kProtect, Word(1)).Eof();
  // This is the second sheet substream of the file but the first worksheet. Had the chart
  // substream used up a place, the value 5 would have reached no sheet.
  WriteSheet(b, 5);
  ReadOutcome read = ReadBuilt(b);
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(SheetNames(read), std::vector<std::u16string>{u"Data"});
  EXPECT_EQ(ValueAt(read.Sheet(1), 1, 1), "n:5");
  EXPECT_FALSE(read.Sheet(1).Protection().Protected);
  // Tab 1 of the file is the worksheet, but the collection counts
  // worksheets only: position 2 does not exist and the first sheet stays
  // active.
  EXPECT_EQ(read.Book().ActiveSheet(), &read.Sheet(1));
}

// Names and worksheet substreams are paired by order, and a surplus on either side is no error:
// the result is 1 both ways.
TEST(GlobalsReader, SheetListAndSubstreamsOfDifferentLengths) {
  {
    // More names than substreams: the sheets without one stay empty.
    BiffBuilder b;
    WriteGlobals(b, biff::kBiff8, {u"A", u"B", u"C"});
    WriteSheet(b, 1);
    ReadOutcome read = ReadBuilt(b);
    ASSERT_EQ(read.result, 1);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(ValueAt(read.Sheet(1), 1, 1), "n:1");
    EXPECT_EQ(read.Sheet(2).CellHeap().CellCount(), 0u);
    EXPECT_EQ(read.Sheet(3).CellHeap().CellCount(), 0u);
  }
  {
    // More substreams than names: the extra ones reach no sheet.
    BiffBuilder b;
    WriteGlobals(b, biff::kBiff8, {u"Only"});
    WriteSheet(b, 1);
    // The surplus substream writes A1 again with 2 and adds E5, a protection and a merge. If any
    // of it went to the last known sheet, one of the checks below would fail.
    b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 2).Number(4, 4, 15, 3);
    b.Record(kProtect, Word(1)).MergedCells({{0, 3, 0, 3}}).Eof();
    ReadOutcome read = ReadBuilt(b);
    ASSERT_EQ(read.result, 1);
    ASSERT_EQ(read.Count(), 1);
    IXLSWorksheet& only = read.Sheet(1);
    EXPECT_EQ(ValueAt(only, 1, 1), "n:1");
    EXPECT_EQ(only.CellHeap().CellCount(), 1u);
    EXPECT_FALSE(only.Protection().Protected);
    EXPECT_TRUE(only.CellHeap().MergedAreas().Empty());
  }
}

// A name that is refused still adds its sheet, under a default name built from its position: the
// second "Ok" is the third sheet and so becomes Sheet3. A record too short for its contents adds
// no sheet at all. The length limit is 31 characters.
TEST(GlobalsReader, BoundSheetNames) {
  struct Case {
    const char* name;
    std::function<void(BiffBuilder&)> records;
    std::vector<std::u16string> sheets;
  };
  const std::vector<Case> cases = {
      {"refused names keep the default",
       [](BiffBuilder& g) { g.BoundSheet(u"Q1/Q2").BoundSheet(u"Ok").BoundSheet(u"Ok"); },
       {u"Sheet1", u"Ok", u"Sheet3"}},
      {"UTF-16 name", [](BiffBuilder& g) { g.BoundSheet(u"Œuvre"); }, {u"Œuvre"}},
      {"32 characters are too many",
       [](BiffBuilder& g) { g.BoundSheet(std::u16string(32, u'x')).BoundSheet(u"y"); },
       {u"Sheet1", u"y"}},
      {"a name longer than its record is passed over",
       [](BiffBuilder& g) {
         // The length byte announces 10 characters but only 3 follow, so the record is dropped
         // whole and "Whole" becomes the first sheet.
         g.Record(0x85, ByteWriter().U32(0).U8(0).U8(0).U8(10).U8(0).Latin1(u"Cut").Data());
         g.BoundSheet(u"Whole");
       },
       {u"Whole"}},
      {"a record without its type is passed over",
       [](BiffBuilder& g) { g.Record(0x85, ByteWriter().U32(0).U8(0).Data()); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BiffBuilder b;
    // The name list is empty, so the sheets come only from the BOUNDSHEET records of the case.
    WriteGlobals(b, biff::kBiff8, {}, c.records);
    ReadOutcome read = ReadBuilt(b);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(SheetNames(read), c.sheets);
  }
}

// The reader takes the older format from a stream called "Book" and reports format 1, where a
// BIFF8 "Workbook" stream reports 2.
TEST(GlobalsReader, Biff5WorkbookInABookStream) {
  BiffBuilder b(biff::kBiff5);
  WriteGlobals(b, biff::kBiff5, {u"Alpha", u"Beta"}, [](BiffBuilder& g) {
    // BIFF5 keeps no EXTERNSHEET entries of its own sheets this way.
    g.Record(kExternSheet, ByteWriter().U16(1).U16(0).U16(0).U16(0).Data());
    g.Format(164, u"0.0 \"m\"");
  });
  WriteSheet(b, 1, biff::kBiff5);
  b.Bof(biff::kBiff5, biff::kWorksheet).Label(0, 0, 15, u"B5 text").Eof();
  ReadOutcome read = ReadBuilt(b, "Book");
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(read.format, 1);
  EXPECT_EQ(SheetNames(read), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
  EXPECT_EQ(ValueAt(read.Sheet(2), 1, 1), "s:B5 text");
  int first = 0, last = 0;
  // In BIFF8 the same body would be one entry for the first sheet. Here it must register nothing,
  // so looking up entry 1 gives -1.
  EXPECT_EQ(read.Book().ExternSheets().GetSheetRange(1, first, last), -1);
}

// The Book stream is added first, so the choice cannot come from the order in the container. Each
// stream names its sheet differently, which shows the one that was read.
TEST(GlobalsReader, WorkbookStreamIsPreferredToBook) {
  BiffBuilder book(biff::kBiff5);
  WriteGlobals(book, biff::kBiff5, {u"FromBook"});
  BiffBuilder workbook;
  WriteGlobals(workbook, biff::kBiff8, {u"FromWorkbook"});
  TXLSRef<TXLSWorkbook> wb = NewWorkbook();
  int format = 0;
  const int result = ReadCodeNumber(ReadWorkbookBuffer(*wb,
                                                       CfbWriter()
                                                           .AddStream("Book", book.Bytes())
                                                           .AddStream("Workbook", workbook.Bytes())
                                                           .Build(),
                                                       format)
                                        .Code());
  ASSERT_EQ(result, 1);
  EXPECT_EQ(format, 2);
  EXPECT_EQ(wb->Sheets().Item(1)->Name(), u"FromWorkbook");
}

// These failures come before the workbook is emptied, so the earlier sheet and its value survive.
// Bytes that are no compound file and a path that cannot be opened give -2; a compound file
// without a workbook stream gives -3, although the bytes under "Other" are a complete workbook.
TEST(GlobalsReader, OpenFailuresLeaveThePreviousContents) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"Kept"});
  WriteSheet(b, 42);
  ReadOutcome read = ReadBuilt(b);
  ASSERT_EQ(read.result, 1);
  int format = -7;
  EXPECT_EQ(ReadCodeNumber(ReadWorkbookBuffer(read.Book(), {1, 2, 3, 4}, format).Code()), -2);
  EXPECT_EQ(
      ReadCodeNumber(
          ReadWorkbookBuffer(read.Book(), CfbWriter().AddStream("Other", b.Bytes()).Build(), format)
              .Code()),
      -3);
  // The format argument is written only when a workbook stream has been found, so it still holds
  // the -7 it was given.
  EXPECT_EQ(format, -7);
  EXPECT_EQ(OpenWorkbook(read.Book(), u"/nonexistent/dir/missing.xls"), -2);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(ValueAt(read.Sheet(1), 1, 1), "n:42");
}

TEST(GlobalsReader, WorkbookOpenSetsFormatsAndNameOnSuccessOnly) {
  const std::string good = FixturePath("lo_merged.xls");
  TXLSRef<TXLSWorkbook> wb = NewWorkbook();
  ASSERT_EQ(OpenWorkbook(*wb, std::u16string(good.begin(), good.end())), 1);
  EXPECT_EQ(wb->FileFormat(), 2);
  EXPECT_EQ(wb->LoadedFormat(), 2);
  EXPECT_EQ(wb->FileName(), good);
  const std::string bad = FixturePath("lo_password_secret.xls");
  EXPECT_EQ(OpenWorkbook(*wb, std::u16string(bad.begin(), bad.end())), kReadEncrypted);
  EXPECT_EQ(wb->FileFormat(), 2);
  EXPECT_EQ(wb->FileName(), good);
  // An encrypted file fails later than a missing one: the old sheets are already gone, while the
  // file name and format still describe the last successful open. Callers must not take the kept
  // name as a sign that the contents are still there.
  EXPECT_EQ(wb->Sheets().Count(), 0);
}

TEST(GlobalsReader, FilePassEndsTheReadBeforeAnyEncryptedBody) {
  BiffBuilder b;
  b.Bof(biff::kBiff8, biff::kGlobals);
  b.FilePass(ByteWriter().U16(1).U16(1).U16(1).Raw(PatternBytes(48)).Data());
  // The records after FILEPASS are written in plain form and would read without trouble. No sheet
  // in the list therefore shows that the read stopped at FILEPASS itself.
  b.BoundSheet(u"Encrypted").Window1(0).Eof();
  WriteSheet(b, 1);
  ReadOutcome read = ReadBuilt(b);
  EXPECT_EQ(read.result, kReadEncrypted);
  EXPECT_EQ(read.Count(), 0);
  // With no sheets in the workbook there is no active sheet, so the pointer is null.
  EXPECT_EQ(read.Book().ActiveSheet(), nullptr);
}

// Dates are brought to the 1900 system while reading. The two systems lie 1462 days apart, so a
// stored 43904 becomes 43904 + 1462 = 45366 in a 1904 workbook.
TEST(GlobalsReader, DateModeSelectsThe1904System) {
  for (bool is1904 : {false, true}) {
    BiffBuilder b;
    WriteGlobals(b, biff::kBiff8, {u"Dates"}, [is1904](BiffBuilder& g) {
      g.Xf(0, 0, true).Xf(0, 14, false, 1).Xf(0, 0);  // XF 1: built-in date 14; XF 2: General
      g.DateMode(is1904);
    });
    // Both cells hold the same number. A1 uses XF 1, a date, and is shifted; B1 uses XF 2,
    // General, and must stay 43904 in either system.
    b.Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 1, 43904).Number(0, 1, 2, 43904).Eof();
    ReadOutcome read = ReadBuilt(b);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.Book().Date1904(), is1904);
    EXPECT_EQ(RowValues(read.Sheet(1), 1, 1, 2),
              (std::vector<std::string>{is1904 ? "d:45366" : "d:43904", "n:43904"}));
  }
  // A later read starts from the 1900 system again.
  BiffBuilder b1904;
  WriteGlobals(b1904, biff::kBiff8, {u"A"}, [](BiffBuilder& g) { g.DateMode(true); });
  ReadOutcome read = ReadBuilt(b1904);
  ASSERT_TRUE(read.Book().Date1904());
  BiffBuilder plain;
  // These globals have no DATEMODE record, so the flag left by the first read has to be cleared by
  // the second read itself.
  WriteGlobals(plain, biff::kBiff8, {u"A"});
  int format = 0;
  ASSERT_EQ(ReadCodeNumber(
                ReadWorkbookBuffer(read.Book(),
                                   CfbWriter().AddStream("Workbook", plain.Bytes()).Build(), format)
                    .Code()),
            1);
  EXPECT_FALSE(read.Book().Date1904());
}

// The active tab is turned into a sheet position by adding 1 (tab 2 is sheet 3), while the first
// visible tab keeps its count from 0.
TEST(GlobalsReader, Window1TabsAreUsedAsPositions) {
  struct Case {
    std::vector<uint8_t> body;
    int active;
    uint16_t first_visible;
  };
  // Nine 16-bit fields make 18 bytes. The active tab is at bytes 10 and 11, the first visible tab
  // at bytes 12 and 13.
  auto window1 = [](uint16_t active, uint16_t first) {
    return ByteWriter()
        .U16(0)
        .U16(0)
        .U16(1000)
        .U16(800)
        .U16(0x38)
        .U16(active)
        .U16(first)
        .U16(1)
        .U16(600)
        .Data();
  };
  std::vector<uint8_t> short_body = window1(2, 1);
  // Both tab fields lie within the first 14 bytes and are still whole. The record is ignored
  // because of its length and not because the values are absent.
  short_body.resize(15);
  const std::vector<Case> cases = {
      {window1(2, 1), 3, 1},
      {window1(7, 9), 1, 0},  // beyond the sheets: nothing changes
      {short_body, 1, 0},     // 15 bytes: passed over
  };
  for (const Case& c : cases) {
    BiffBuilder b;
    WriteGlobals(b, biff::kBiff8, {u"A", u"B", u"C"},
                 [&c](BiffBuilder& g) { g.Record(biff::kWindow1, c.body); });
    // All three substreams are needed, because a tab is activated only if its worksheet substream
    // is there, as the next test shows.
    WriteSheet(b, 1);
    WriteSheet(b, 2);
    WriteSheet(b, 3);
    ReadOutcome read = ReadBuilt(b);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.Book().ActiveSheet(), &read.Sheet(c.active));
    EXPECT_EQ(read.Book().FirstVisibleTab(), c.first_visible);
  }
}

// B is in the sheet list, so its tab number is valid, but without a substream it is not activated
// and the first sheet stays active.
TEST(GlobalsReader, ActiveTabBeyondTheWorksheetSubstreamsIsNotActivated) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"A", u"B"}, [](BiffBuilder& g) { g.Window1(1); });
  WriteSheet(b, 1);  // only one worksheet substream
  ReadOutcome read = ReadBuilt(b);
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(read.Book().ActiveSheet(), &read.Sheet(1));
}

// The number of entries is limited by the bytes present and not by the announced count. Each takes
// 4 bytes, and the third has only 2, so it changes nothing.
TEST(GlobalsReader, PaletteEntriesPresentAreSet) {
  ByteWriter palette;
  palette.U16(56);  // announces 56 entries, holds 2 and a half
  palette.U8(0x12).U8(0x34).U8(0x56).U8(0).U8(1).U8(2).U8(3).U8(0).U8(9).U8(9);
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"A"},
               [&palette](BiffBuilder& g) { g.Record(kPalette, palette.Data()); });
  ReadOutcome read = ReadBuilt(b);
  ASSERT_EQ(read.result, 1);
  // Red is the lowest byte of a color: the stored bytes 12 34 56 become 0x563412. Color numbers
  // start at 1.
  EXPECT_EQ(read.Book().GetColor(1), 0x563412);
  EXPECT_EQ(read.Book().GetColor(2), 0x030201);
  EXPECT_EQ(read.Book().GetColor(3), 0x0000FF);  // the default red stays
}

TEST(GlobalsReader, ExternSheetRegistersTheWorkbooksOwnSheets) {
  ByteWriter entries;
  // After the count, each entry is three words: workbook index, first sheet, last sheet. The
  // entries are (0, 0, 1), (1, 0, 0) and (0, 1, 1), with sheets counted from 0. Lookups count both
  // entries and sheets from 1, so entry 1 gives sheets 1 to 2 and entry 3 gives 2 to 2.
  entries.U16(3).U16(0).U16(0).U16(1).U16(1).U16(0).U16(0).U16(0).U16(1).U16(1);
  // The entries name sheets by position, so they follow the sheet list.
  BiffBuilder b;
  b.Bof(biff::kBiff8, biff::kGlobals).BoundSheet(u"A").BoundSheet(u"B");
  b.Record(kExternSheet, entries.Data()).Eof();
  ReadOutcome read = ReadBuilt(b);
  ASSERT_EQ(read.result, 1);
  int first = 0, last = 0;
  ASSERT_EQ(read.Book().ExternSheets().GetSheetRange(1, first, last), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  // An entry that points elsewhere still takes up its number. If it were skipped, formulas using
  // entry 3 would look up the wrong sheets.
  EXPECT_EQ(read.Book().ExternSheets().GetSheetRange(2, first, last), -1);  // another workbook
  ASSERT_EQ(read.Book().ExternSheets().GetSheetRange(3, first, last), 1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 2);
}

// A FONT record of the wrong length is fatal, unlike a short BOF, WINDOW1 or BOUNDSHEET, which is
// passed over. The sheet record after it is never reached, so the list stays empty.
TEST(GlobalsReader, FontOfTheWrongLengthEndsTheRead) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {}, [](BiffBuilder& g) {
    g.Record(biff::kFont, ByteWriter().U16(200).U16(0).U16(0x7FFF).U16(400).Data());
    g.BoundSheet(u"After");
  });
  ReadOutcome read = ReadBuilt(b);
  EXPECT_EQ(read.result, -1);
  EXPECT_EQ(read.Count(), 0);
}

TEST(GlobalsReader, MacroProjectIsKeptAfterASuccessfulRead) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"A"});
  TXLSRef<TXLSWorkbook> wb = NewWorkbook();
  int format = 0;
  ASSERT_EQ(ReadCodeNumber(
                ReadWorkbookBuffer(*wb,
                                   CfbWriter()
                                       .AddStream("Workbook", b.Bytes())
                                       .AddStream("_VBA_PROJECT_CUR/VBA/dir", PatternBytes(100))
                                       .AddStream("_VBA_PROJECT_CUR/PROJECT", PatternBytes(10, 3))
                                       .Build(),
                                   format)
                    .Code()),
            1);
  ASSERT_NE(wb->MacroStorage(), nullptr);
  EXPECT_EQ(wb->MacroStorage()->Name, u"_VBA_PROJECT_CUR");
  // Only direct children count: the VBA storage and the PROJECT stream. The dir stream inside VBA
  // is not included.
  EXPECT_EQ(wb->MacroStorage()->Count(), 2);

  // A failed read keeps none.
  std::vector<uint8_t> cut = b.Bytes();
  // The final EOF is a 4-byte header without a body, so this removes exactly that record and
  // leaves the globals open, which gives 100. The macro storage kept from the first read must be
  // gone as well.
  cut.resize(cut.size() - 4);
  ASSERT_EQ(
      ReadCodeNumber(ReadWorkbookBuffer(*wb,
                                        CfbWriter()
                                            .AddStream("Workbook", cut)
                                            .AddStream("_VBA_PROJECT_CUR/PROJECT", PatternBytes(10))
                                            .Build(),
                                        format)
                         .Code()),
      100);
  EXPECT_EQ(wb->MacroStorage(), nullptr);
}

// Bodies remember where they start in the stream, for decryption by
// stream position.
TEST(GlobalsReader, RecordBodiesKnowTheirStreamOffsets) {
  // Collects the offset of every body in the order the loop hands them over. An empty record has a
  // null blob, noted as -1 so that it keeps its place in the list.
  class Collect : public IRecordGroupDispatcher {
   public:
    TReadResult DispatchGroup(uint16_t, TXLSBlobArray& group) override {
      for (uint32_t i = 0; i < group.Count(); ++i)
        offsets.push_back(group.Blob(i) ? static_cast<int64_t>(group.Blob(i)->StreamOffset()) : -1);
      return {};
    }
    int SubstreamState() const override { return 0; }
    std::vector<int64_t> offsets;
  };
  BiffBuilder b;
  // Record 60 is CONTINUE, which belongs to the record before it, so a group can hold several
  // bodies, each with its own offset.
  b.Record(1, std::vector<uint8_t>(3)).Record(2, {}).Record(60, std::vector<uint8_t>(5));
  b.Record(3, std::vector<uint8_t>(1));
  struct Bytes : TByteSource {
    explicit Bytes(const std::vector<uint8_t>& b) : bytes(b) {}
    uint32_t Read(void* buffer, uint32_t count) override {
      // Hands out at most what is left, so a read near the end returns fewer bytes than asked for,
      // and 0 once everything has been read.
      const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(bytes.size() - at));
      std::copy_n(bytes.begin() + at, n, static_cast<uint8_t*>(buffer));
      at += n;
      return n;
    }
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
  } source(b.Bytes());
  Collect collect;
  ASSERT_EQ(ReadCodeNumber(RunRecordLoop(source, collect).Code()), 1);
  // Each header takes 4 bytes. The first body starts at 4 and ends at 7, the empty record's header
  // fills 7 to 11, the CONTINUE body starts at 15 and ends at 20, and the last body starts at 24.
  EXPECT_EQ(collect.offsets, (std::vector<int64_t>{4, -1, 15, 24}));
}

}  // namespace
}  // namespace tarnwick::test
