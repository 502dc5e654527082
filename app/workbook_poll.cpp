// The poll step: a fresh workbook per poll, 32 guarded cell reads, and the
// workbook released at the end so that nothing of it outlives the poll.
#include "app/workbook_poll.h"

#include <cstdint>
#include <optional>

#include "app/cell_text.h"
#include "app/open_result.h"
#include "base/utf8.h"
#include "base/xls_object.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"

namespace tarnwick {
namespace {

// One guarded read: the slot already holds its blank and keeps it unless
// the cell's value has a text. Whatever fails in here only costs this slot.
// Returns whether the cell gave a text.
bool ReadSlot(IXLSWorkbook& workbook, int row, int column, TSnapshotSlot& slot) {
  try {
    IXLSWorksheet* sheet = workbook.Worksheets().Item(1);
    if (!sheet) return false;
    const TXLSRef<IXLSRange> cells = sheet->Cells();
    const TXLSRef<IXLSRange> item = cells->Item(row, column);
    if (!item) return false;
    if (const std::optional<std::string> text = CellValueToText(item->Value())) {
      slot.Assign(*text);
      return true;
    }
  } catch (...) {
  }
  return false;
}

}  // namespace

std::u16string WorkbookFileName(std::string_view fileNameText) {
  return Utf8ToWide(fileNameText);
}

TPollOutcome PollWorkbook(IPollerView& view, TCellSnapshot& snapshot) {
  view.SetPanelText(kActivityPanel, "Polling workbook...");
  view.PumpMessages();

  TPollOutcome outcome;
  TXLSRef<IXLSWorkbook> workbook;
  try {
    const TXLSRef<TXLSWorkbook> created(new TXLSWorkbook());
    workbook = created;
    // A file that gives no sheet is refused below; a partial read still
    // shows what was read.
    const int code = OpenWorkbook(*created, WorkbookFileName(view.FileNameText()));
    if (code != kReadOk) {
      outcome.reason = DescribeOpenResult(code);
      const std::string& why = created->ReadReport().StopReason;
      if (!why.empty()) outcome.reason += ": " + why;
    }
    if (workbook->Worksheets().Count() < 1) throw EGeneralError(kNoSheetsMessage);
    const IXLSWorksheet& first = *workbook->Worksheets().Item(1);
    outcome.sheet = WideToUtf8(first.Name());
    outcome.sheetHidden = first.SheetHidden();

    for (int i = 1; i <= TCellSnapshot::kEntries; ++i) {
      TSnapshotEntry& entry = snapshot.Entry(i);
      entry.first.Assign(" ");
      outcome.cellsWithValue += ReadSlot(*workbook, 2, i, entry.first);
      entry.second.Assign(" ");
      outcome.cellsWithValue += ReadSlot(*workbook, 3, i, entry.second);
    }

    workbook->Close();
    outcome.result = code == kReadOk ? TPollResult::Complete : TPollResult::Partial;
    outcome.statusText = code == kReadOk ? kPollCompleteText : kPollPartialText;
  } catch (const std::exception& error) {
    outcome =
        TPollOutcome{TPollResult::Failed, outcome.reason.empty() ? error.what() : outcome.reason,
                     "", 0, std::string("Error: ") + error.what()};
    if (workbook) workbook->Close();
  }
  view.SetPanelText(kActivityPanel, outcome.statusText);
  return outcome;
}

}  // namespace tarnwick
