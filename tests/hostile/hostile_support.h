// Helpers of the hostile-input tests: reading a built or damaged workbook
// from memory, the records of a workbook stream, and a cell's value as a
// short text that tables of expected grids can hold.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/variant.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "reader/compound_file.h"
#include "reader/workbook_reader.h"
#include "support/fixtures.h"
#include "support/value_printer.h"

namespace tarnwick::test {

struct ReadOutcome {
  int result = 0;
  TXLSRef<TXLSWorkbook> book;
  std::string reason;  // empty on success
};

// A fresh workbook read from the bytes of a compound document.
inline ReadOutcome ReadWorkbookBytes(const std::vector<uint8_t>& file) {
  ReadOutcome outcome{0, TXLSRef<TXLSWorkbook>(new TXLSWorkbook), ""};
  int format = 0;
  const TReadResult result = ReadWorkbookBuffer(*outcome.book, file, format);
  outcome.result = ReadCodeNumber(result.Code());
  outcome.reason = result.Reason();
  return outcome;
}

inline std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The workbook stream of a compound document ("Workbook", else "Book").
inline std::vector<uint8_t> WorkbookStreamOf(const std::vector<uint8_t>& file) {
  std::unique_ptr<TCompoundFile> root = TCompoundFile::OpenBuffer(file);
  if (!root) return {};
  std::unique_ptr<TCompoundStream> stream = root->OpenStream(u"workbook");
  if (!stream) stream = root->OpenStream(u"book");
  if (!stream) return {};
  std::vector<uint8_t> bytes(stream->Available());
  bytes.resize(stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}

struct RecordAt {
  uint16_t id;
  size_t offset;  // of the header
  size_t length;  // of the body
};

// The records of a well-formed stream, in order.
inline std::vector<RecordAt> RecordsOf(const std::vector<uint8_t>& stream) {
  std::vector<RecordAt> records;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t id = static_cast<uint16_t>(stream[at] | stream[at + 1] << 8);
    const size_t length = static_cast<size_t>(stream[at + 2] | stream[at + 3] << 8);
    records.push_back({id, at, length});
    at += 4 + length;
  }
  return records;
}

// The value at a 1-based position of the sheet at a 1-based index, as text;
// "nosheet" when there is no such sheet.
inline std::string CellText(TXLSWorkbook& book, int sheet, int row, int col) {
  IXLSWorksheet* ws = book.Worksheets().Item(sheet);
  if (!ws) return "nosheet";
  return ValueText(ws->Cells()->Item(row, col)->Value());
}

// Rows 2 and 3, columns A to P, of the first sheet: what the poll reads.
inline std::vector<std::string> PollGrid(TXLSWorkbook& book) {
  std::vector<std::string> grid;
  for (int col = 1; col <= 16; ++col) {
    grid.push_back(CellText(book, 1, 2, col));
    grid.push_back(CellText(book, 1, 3, col));
  }
  return grid;
}

}  // namespace tarnwick::test

#include <functional>

#include "support/biff_builder.h"

namespace tarnwick::test {

// A workbook stream with one worksheet per name in the sheet list and the
// given number of worksheet substreams, each holding what records writes
// for it (its 0-based number given).
inline BiffBuilder SheetsStream(const std::vector<std::u16string>& names, int substreams,
                                const std::function<void(BiffBuilder&, int)>& records,
                                uint16_t version = biff::kBiff8) {
  BiffBuilder b(version);
  b.Bof(version, biff::kGlobals);
  for (const std::u16string& name : names) b.BoundSheet(name);
  b.Eof();
  for (int sheet = 0; sheet < substreams; ++sheet) {
    b.Bof(version, biff::kWorksheet);
    records(b, sheet);
    b.Eof();
  }
  return b;
}

// One worksheet, Sheet1, holding what records writes.
inline std::vector<uint8_t> OneSheetFile(const std::function<void(BiffBuilder&)>& records,
                                         uint16_t version = biff::kBiff8) {
  return WorkbookFile(SheetsStream(
      {u"Sheet1"}, 1, [&](BiffBuilder& b, int) { records(b); }, version));
}

// A FORMULA record body for the cell at row, col with the token array and
// no saved result.
inline std::vector<uint8_t> FormulaBody(uint16_t row, uint16_t col,
                                        const std::vector<uint8_t>& tokens) {
  ByteWriter w;
  w.U16(row).U16(col).U16(15).NoSavedResult().U16(0).U32(0);
  w.U16(static_cast<uint16_t>(tokens.size())).Raw(tokens);
  return w.Data();
}

// Tokens summing count integers 1 (ptgInt, ptgAdd) as a balanced tree, so
// that their depth stays about log2(count).
inline void PutBalancedSum(std::vector<uint8_t>& tokens, int count) {
  if (count == 1) {
    tokens.insert(tokens.end(), {0x1E, 1, 0});
    return;
  }
  PutBalancedSum(tokens, count / 2);
  PutBalancedSum(tokens, count - count / 2);
  tokens.push_back(0x03);
}

// Little-endian bytes of a record body written field by field.
inline std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
  ByteWriter w;
  for (uint16_t word : words) w.U16(word);
  return w.Data();
}

}  // namespace tarnwick::test

namespace tarnwick::test {

// What a read of stream cut to length bytes must give: -1 when the cut
// falls inside a record body; otherwise (at a record boundary or inside a
// header) 1 when every substream opened before it was closed, else 100.
inline int CutResult(const std::vector<uint8_t>& stream, size_t length) {
  int depth = 0;
  for (const RecordAt& record : RecordsOf(stream)) {
    if (record.offset + 4 > length) break;
    if (record.offset + 4 + record.length > length) return record.length ? -1 : 0;
    if (record.id == 0x0809 && record.length > 4) ++depth;
    if (record.id == 0x000A && depth > 0) --depth;
  }
  return depth == 0 ? 1 : 100;
}

}  // namespace tarnwick::test
