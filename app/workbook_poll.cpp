// The poll step: a fresh workbook per poll, 32 guarded cell reads, and the
// workbook released at the end so that nothing of it outlives the poll.
#include "app/workbook_poll.h"

#include <cstdint>
#include <optional>

#include "app/cell_text.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "model/xls_object.h"

namespace tarnwick {
namespace {

constexpr char kNoSheets[] = "Could not open file or invalid # of sheets.";

// One guarded read: the slot already holds its blank and keeps it unless
// the cell's value has a text. Whatever fails in here only costs this slot.
void ReadSlot(IXLSWorkbook& workbook, int row, int column, TSnapshotSlot& slot) {
  try {
    IXLSWorksheet* sheet = workbook.Worksheets().Item(1);
    if (!sheet) return;
    const TXLSRef<IXLSRange> cells = sheet->Cells();
    const TXLSRef<IXLSRange> item = cells->Item(row, column);
    if (!item) return;
    if (const std::optional<std::string> text = CellValueToText(item->Value())) slot.Assign(*text);
  } catch (...) {
  }
}

}  // namespace

std::u16string WorkbookFileName(std::string_view fileNameText) {
  std::u16string wide;
  wide.reserve(fileNameText.size());
  size_t i = 0;
  while (i < fileNameText.size()) {
    const uint8_t lead = static_cast<uint8_t>(fileNameText[i]);
    const int extra = lead < 0x80                   ? 0
                      : lead >= 0xF0 && lead < 0xF5 ? 3
                      : lead >= 0xE0 && lead < 0xF0 ? 2
                      : lead >= 0xC2 && lead < 0xE0 ? 1
                                                    : -1;
    uint32_t c = extra <= 0 ? lead : lead & (0x3F >> extra);
    bool valid = extra >= 0 && i + extra < fileNameText.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(fileNameText[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
    const uint32_t least = extra == 3 ? 0x10000 : extra == 2 ? 0x800 : 0;
    if (!valid || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      wide += u'\uFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return wide;
}

void PollWorkbook(IPollerView& view, TCellSnapshot& snapshot) {
  view.SetPanelText(kActivityPanel, "Polling workbook...");
  view.PumpMessages();

  TXLSRef<IXLSWorkbook> workbook;
  try {
    const TXLSRef<TXLSWorkbook> created(new TXLSWorkbook());
    workbook = created;
    // The code is not looked at: a file that gives no sheet is refused
    // below, and a partial read still shows what was read.
    created->Open(WorkbookFileName(view.FileNameText()));
    if (workbook->Worksheets().Count() < 1) throw EGeneralError(kNoSheets);

    for (int i = 1; i <= TCellSnapshot::kEntries; ++i) {
      TSnapshotEntry& entry = snapshot.Entry(i);
      entry.first.Assign(" ");
      ReadSlot(*workbook, 2, i, entry.first);
      entry.second.Assign(" ");
      ReadSlot(*workbook, 3, i, entry.second);
    }

    workbook->Close();
    view.SetPanelText(kActivityPanel, "Poll Complete.");
  } catch (const std::exception& error) {
    view.SetPanelText(kActivityPanel, std::string("Error: ") + error.what());
    if (workbook) workbook->Close();
  }
}

}  // namespace tarnwick
