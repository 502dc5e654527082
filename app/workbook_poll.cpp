// The poll step: a fresh workbook per poll, 32 guarded cell reads, and the
// workbook released at the end so that nothing of it outlives the poll.
#include "app/workbook_poll.h"

#include <cstdint>
#include <optional>

#include "app/cell_text.h"
#include "base/utf8.h"
#include "base/xls_object.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"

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
  return Utf8ToWide(fileNameText);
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
    OpenWorkbook(*created, WorkbookFileName(view.FileNameText()));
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
