// The poll step: reads the values the board shows from the workbook file
// named in the front end into the snapshot table, and tells how far the
// read got.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "app/cell_snapshot.h"
#include "app/poller_view.h"

namespace tarnwick {

// The poller's own failure: a message and nothing else.
class EGeneralError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How far a poll got.
enum class TPollResult {
  Complete,  // the whole file was read
  Partial,   // the read stopped part way; the cells read were taken
  Failed,    // no sheet could be read; the table was left as it was
};

inline constexpr const char* kPollCompleteText = "Poll Complete.";
inline constexpr const char* kPollPartialText = "Poll Partial: file read only in part.";
inline constexpr const char* kNoSheetsMessage = "Could not open file or invalid # of sheets.";

struct TPollOutcome {
  TPollResult result = TPollResult::Failed;
  // Why the read was partial or failed: the reader's result code, its
  // meaning and the reader's reason ("code -2 (...): no compound file
  // signature"), or the message of the error; empty for a complete read.
  std::string reason;
  std::string sheet;         // the name of the sheet read (UTF-8); empty when failed
  int cellsWithValue = 0;    // slots of the 32 that got a cell's text
  std::string statusText;    // the activity text the poll ended on
  bool sheetHidden = false;  // the workbook hides the sheet read from its tabs
};

// The wide file name the poll hands to Open for the file name text of the
// front end. File names are bytes already here, and Open gives its name
// back to the file system with the inverse conversion, so the bytes arrive
// unchanged whatever they are.
std::u16string WorkbookFileName(std::string_view fileNameText);

// Reads rows 2 and 3, columns A to P, of the first worksheet of the file
// named by view.FileNameText() into snapshot, reporting in the activity
// panel: "Polling workbook..." (then one pump), and then kPollCompleteText,
// kPollPartialText when the reader stopped part way, or "Error: " with the
// message when no sheet was read. A failed poll leaves the table as it
// was; otherwise every slot is rewritten, a blank where a cell has no text.
// Lets no std::exception escape; the transmission that follows runs
// whatever the outcome.
TPollOutcome PollWorkbook(IPollerView& view, TCellSnapshot& snapshot);

}  // namespace tarnwick
