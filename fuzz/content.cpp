// Fuzz path of an OpenDocument spreadsheet's content.xml: the bytes as the
// part (stored in a package of their own) read into a fresh workbook with
// no styles.xml; every cell of every sheet then read back.
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/read_back.h"
#include "fuzz/stored_archive.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "ods/content_part.h"
#include "ods/data_styles.h"
#include "package/zip_archive.h"

namespace tarnwick::fuzz {

void RunContentInput(std::span<const uint8_t> bytes) {
  if (bytes.size() > 0xFFFF0000u) return;
  std::string reason;
  const auto archive = TZipArchive::Open(StoredArchive(bytes, "content.xml"), reason);
  FuzzCheck(archive != nullptr, "the stored archive does not open");
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  book->Reset();
  TOdsStyles styles;
  ReadOdsContent(*archive, archive->Entries().front(), styles, *book, 8 << 20);
  book->AdvanceRecalcStamp();
  for (int index = 1; index <= book->Sheets().Count(); ++index) ReadBackSheetCells(*book, index);
}

}  // namespace tarnwick::fuzz
