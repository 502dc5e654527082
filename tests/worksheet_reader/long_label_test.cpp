// LABEL texts longer than one record: their characters run on into the
// CONTINUE records of the group (Gnumeric writes BIFF5 texts this way), in
// BIFF8 with an option byte at the start of every CONTINUE body.
#include <gtest/gtest.h>

#include <string>

#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

std::u16string Repeated(std::u16string_view piece, size_t times) {
  std::u16string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A long text in short: its length and its two ends, so that a failure
// does not print thousands of characters.
std::string Summary(const std::string& value) {
  if (value.size() <= 40) return value;
  return std::to_string(value.size()) + " bytes: " + value.substr(0, 16) + "..." +
         value.substr(value.size() - 16);
}

TEST(LongLabels, CharactersRunOnIntoContinueRecords) {
  const std::u16string ascii = u"start-" + Repeated(u"abcdefghij", 400) + u"-end";
  const std::u16string greek = Repeated(u"αβγδ", 1500);
  struct Case {
    const char* name;
    uint16_t version;
    std::vector<uint8_t> body;                    // the LABEL as one body, cut at 2080 bytes
    std::vector<std::vector<uint8_t>> continues;  // written as they are
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {"BIFF5 8-bit characters",
       biff::kBiff5,
       ByteWriter().U16(1).U16(0).U16(15).U16(4010).Latin1(ascii).Data(),
       {},
       ascii},
      {"BIFF8 UTF-16 characters, an option byte in every CONTINUE",
       biff::kBiff8,
       ByteWriter().U16(1).U16(0).U16(15).U16(6000).U8(1).Utf16(greek.substr(0, 1035)).Data(),
       {ByteWriter().U8(1).Utf16(greek.substr(1035, 3000)).Data(),
        ByteWriter().U8(1).Utf16(greek.substr(4035)).Data()},
       greek},
      {"BIFF8 width changing at a CONTINUE",
       biff::kBiff8,
       ByteWriter().U16(1).U16(0).U16(15).U16(4010).U8(0).Latin1(ascii.substr(0, 2071)).Data(),
       {ByteWriter().U8(1).Utf16(ascii.substr(2071, 1000)).Data(),
        ByteWriter().U8(0).Latin1(ascii.substr(3071)).Data()},
       ascii},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome read = ReadOneSheet(
        c.version, [](BiffBuilder&) {},
        [&](BiffBuilder& b) {
          if (c.continues.empty()) {
            b.RecordWithContinue(biff::kLabel, c.body, 2080);
          } else {
            b.Record(biff::kLabel, c.body);
            for (const std::vector<uint8_t>& piece : c.continues) b.Record(biff::kContinue, piece);
          }
          b.Label(1, 1, 15, u"next");
        });
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(Summary(ValueAt(read.Sheet(1), 2, 1)), Summary("s:" + Utf8(c.text)));
    EXPECT_EQ(ValueAt(read.Sheet(1), 2, 2), "s:next");
  }
}

// A count beyond the characters of the whole group is a cut record, passed
// over like a LABEL cut short without CONTINUE records.
TEST(LongLabels, ACountBeyondTheGroupLeavesNoCell) {
  for (const uint16_t version : {biff::kBiff5, biff::kBiff8}) {
    SCOPED_TRACE(version);
    ByteWriter body;
    body.U16(0).U16(0).U16(15).U16(3000);
    if (version == biff::kBiff8) body.U8(0);
    body.Latin1(Repeated(u"x", 2000));
    ByteWriter rest;
    if (version == biff::kBiff8) rest.U8(0);
    rest.Latin1(Repeated(u"y", 999));
    ReadOutcome read = ReadOneSheet(
        version, [](BiffBuilder&) {},
        [&](BiffBuilder& b) {
          b.Record(biff::kLabel, body.Data());
          b.Record(biff::kContinue, rest.Data());
        });
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.Sheet(1).CellHeap().GetCell(0, 0), nullptr);
  }
}

TEST(LongLabels, GnumericBiff5WorkbookKeepsItsLongTexts) {
  ReadOutcome read = ReadFixture("gnumeric_biff5_long_label.xls");
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& sheet = read.Sheet(1);
  EXPECT_EQ(Summary(ValueAt(sheet, 2, 1)),
            Summary("s:start-" + Utf8(Repeated(u"abcdefghij", 400)) + "-end"));
  EXPECT_EQ(ValueAt(sheet, 2, 2), "s:short");
  EXPECT_EQ(Summary(ValueAt(sheet, 3, 1)), Summary("s:" + std::string(6000, 'x') + "|last"));
  EXPECT_EQ(ValueAt(sheet, 3, 2), "n:42");
}

}  // namespace
}  // namespace tarnwick::test
