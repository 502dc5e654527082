// Fuzz path of the worksheet part: the bytes as the XML of one worksheet
// (stored in a package of their own), read into the second of two sheets
// with a few shared strings and a styles table; every cell then read back.
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/stored_archive.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "package/part_stream.h"
#include "package/zip_archive.h"
#include "xlsx/styles_part.h"
#include "xlsx/worksheet_part.h"

namespace tarnwick::fuzz {

void RunWorksheetInput(std::span<const uint8_t> bytes) {
  if (bytes.size() > 0xFFFF0000u) return;
  std::string reason;
  const auto archive = TZipArchive::Open(StoredArchive(bytes, "s.xml"), reason);
  FuzzCheck(archive != nullptr, "the stored archive does not open");
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  book->Reset();
  int32_t cell_xfs = 0;
  ReadStyles(*archive, nullptr, book->Styles(), cell_xfs);
  book->Sheets().Add()->SetName(u"Sheet1");
  IXLSWorksheet* sheet = book->Sheets().Add();
  sheet->SetName(u"Two");
  const std::vector<std::u16string> strings = {u"", u"one", u"two words", u"\u03b1\u03b2"};
  const TWorksheetContext context{strings, book->EnsureCalculator(), 4, (bytes.size() & 1) != 0,
                                  8 << 20};
  ReadWorksheet(*archive, archive->Entries().front(), context, *sheet);
  book->AdvanceRecalcStamp();
  std::vector<std::pair<int, int>> cells;
  book->ForEachSheetCell(2, 0, 0, 65535, 255, [&](int row, int col) {
    cells.emplace_back(row, col);
    return cells.size() < 4096;
  });
  for (const auto& [row, col] : cells) {
    TXLSRef<IXLSRange> cell = sheet->Cells()->Item(row + 1, col + 1);
    FuzzCheck(bool(cell), "an existing cell has no range");
    FuzzCheck(cell->Value().Type() != VarType::Array, "one cell reads as an array");
    cell->Formula();
  }
}

}  // namespace tarnwick::fuzz
