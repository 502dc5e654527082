// The poll step. Reading the workbook comes with the workbook model; until
// then the step leaves the table as it is, so the cycle sends it blank.
#include "app/workbook_poll.h"

namespace tarnwick {

void PollWorkbook(IPollerView& /*view*/, TCellSnapshot& /*snapshot*/) {}

}  // namespace tarnwick
