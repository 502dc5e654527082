// The poll step: reads the values the board shows from the workbook file
// named in the front end into the snapshot table.
#pragma once

#include "app/cell_snapshot.h"
#include "app/poller_view.h"

namespace tarnwick {

// Reads rows 2 and 3, columns A to P, of the first worksheet of the file
// named by view.FileNameText() into snapshot, reporting in the activity
// panel. Lets no std::exception escape; the transmission that follows runs
// whatever the outcome.
void PollWorkbook(IPollerView& view, TCellSnapshot& snapshot);

}  // namespace tarnwick
