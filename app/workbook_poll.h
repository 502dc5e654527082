// The poll step: reads the values the board shows from the workbook file
// named in the front end into the snapshot table.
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

// The wide file name the poll hands to Open for the file name text of the
// front end. File names are bytes already here, and Open gives its name
// back to the file system with the inverse conversion, so the bytes arrive
// unchanged whatever they are.
std::u16string WorkbookFileName(std::string_view fileNameText);

// Reads rows 2 and 3, columns A to P, of the first worksheet of the file
// named by view.FileNameText() into snapshot, reporting in the activity
// panel: "Polling workbook..." (then one pump), and "Poll Complete." or
// "Error: " with the message. A file with no sheet leaves the table as it
// was; otherwise every slot is rewritten, a blank where a cell has no text.
// Lets no std::exception escape; the transmission that follows runs
// whatever the outcome.
void PollWorkbook(IPollerView& view, TCellSnapshot& snapshot);

}  // namespace tarnwick
