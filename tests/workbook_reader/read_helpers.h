// Helpers of the reader tests: reading hand-built workbook streams and
// fixture files into new workbooks, and describing cell values so that
// grids of them compare as tables of text.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf8.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"
#include "reader/workbook_reader.h"
#include "styles/xf_list.h"
#include "support/biff_builder.h"
#include "support/cfb_writer.h"
#include "support/fixtures.h"
#include "support/value_printer.h"

namespace tarnwick::test {

inline TXLSRef<TXLSWorkbook> NewWorkbook() {
  return TXLSRef<TXLSWorkbook>(new TXLSWorkbook);
}

// A workbook read from a stream or a file, with the read's result.
struct ReadOutcome {
  TXLSRef<TXLSWorkbook> workbook = NewWorkbook();
  int result = 0;
  int format = 0;  // the file format, set on success only

  TXLSWorkbook& Book() const { return *workbook; }
  int Count() const { return workbook->Sheets().Count(); }
  IXLSWorksheet& Sheet(int position) const { return *workbook->Sheets().Item(position); }
};

// Wraps the stream in a compound document under streamName and reads it.
inline ReadOutcome ReadBuilt(const std::vector<uint8_t>& stream,
                             const std::string& streamName = "Workbook") {
  ReadOutcome outcome;
  outcome.result = ReadCodeNumber(
      ReadWorkbookBuffer(*outcome.workbook, CfbWriter().AddStream(streamName, stream).Build(),
                         outcome.format)
          .Code());
  return outcome;
}

inline ReadOutcome ReadBuilt(const BiffBuilder& stream,
                             const std::string& streamName = "Workbook") {
  return ReadBuilt(stream.Bytes(), streamName);
}

inline ReadOutcome ReadFixture(const std::string& name) {
  ReadOutcome outcome;
  const std::string path = FixturePath(name);
  outcome.result = OpenWorkbook(*outcome.workbook, std::u16string(path.begin(), path.end()));
  outcome.format = outcome.workbook->FileFormat();
  return outcome;
}

// The globals substream of a workbook with these worksheets, in the
// builder's BIFF version. extra is called after the BOF, before the sheet
// list, for records a test adds.
template <typename Extra>
void WriteGlobals(BiffBuilder& b, uint16_t version, const std::vector<std::u16string>& sheets,
                  Extra extra) {
  b.Bof(version, biff::kGlobals);
  extra(b);
  for (const std::u16string& name : sheets) b.BoundSheet(name);
  b.Eof();
}

inline void WriteGlobals(BiffBuilder& b, uint16_t version,
                         const std::vector<std::u16string>& sheets) {
  WriteGlobals(b, version, sheets, [](BiffBuilder&) {});
}

// A workbook of one worksheet, "Sheet", in the given BIFF version: globals
// adds records to the globals before the sheet list, sheet writes the
// worksheet substream's records between its BOF and EOF.
template <typename Globals, typename Sheet>
ReadOutcome ReadOneSheet(uint16_t version, Globals globals, Sheet sheet) {
  BiffBuilder b(version);
  WriteGlobals(b, version, {u"Sheet"}, globals);
  b.Bof(version, biff::kWorksheet);
  sheet(b);
  b.Eof();
  return ReadBuilt(b, version >= biff::kBiff8 ? "Workbook" : "Book");
}

template <typename Sheet>
ReadOutcome ReadOneSheet(Sheet sheet, uint16_t version = biff::kBiff8) {
  return ReadOneSheet(
      version, [](BiffBuilder&) {}, sheet);
}

// A body written with the little-endian writer.
inline std::vector<uint8_t> Body(const ByteWriter& w) {
  return w.Data();
}

inline std::string Utf8(const std::u16string& text) {
  return WideToUtf8(text);
}

// The value of a cell, 1-based.
inline std::string ValueAt(IXLSWorksheet& sheet, int row, int col) {
  TXLSRef<IXLSRange> cell = sheet.Cells()->Item(row, col);
  return cell ? ValueText(cell->Value()) : "none";
}

// The values of one row (1-based) from column first to last.
inline std::vector<std::string> RowValues(IXLSWorksheet& sheet, int row, int first, int last) {
  std::vector<std::string> values;
  for (int col = first; col <= last; ++col) values.push_back(ValueAt(sheet, row, col));
  return values;
}

// The comment text of a cell, or "no comment".
inline std::string CommentAt(IXLSWorksheet& sheet, int row, int col) {
  const TXLSComment* comment = sheet.CellHeap().ExistingComment(row - 1, col - 1);
  return comment ? Utf8(comment->Text) : "no comment";
}

// Expects two XF tables to hold the same entries with the same use counts
// (what names the case in the messages): a fast store's counts against
// the general one's.
inline void ExpectSameXFUses(const TXLSXFList& expected, const TXLSXFList& actual,
                             const std::string& what) {
  ASSERT_EQ(expected.Count(), actual.Count()) << what;
  EXPECT_EQ(expected.UsedCount(), actual.UsedCount()) << what;
  for (int index = 0; index <= expected.Count(); ++index) {
    const TXLSKeyEntry* e = expected.EntryAt(index);
    const TXLSKeyEntry* a = actual.EntryAt(index);
    ASSERT_EQ(e == nullptr, a == nullptr) << what << " XF " << index;
    if (e) {
      EXPECT_EQ(e->UseCount, a->UseCount) << what << " XF " << index;
    }
  }
}

}  // namespace tarnwick::test
