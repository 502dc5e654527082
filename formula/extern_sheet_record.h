// Reading the EXTERNSHEET record of a BIFF8 workbook into the external sheet
// table.
#pragma once

#include <cstdint>

#include "base/blob.h"
#include "formula/extern_sheet.h"

namespace tarnwick {

// Registers the XTI entries of an EXTERNSHEET body: a 16-bit count, then per
// entry the SUPBOOK index, the first and the last sheet (16 bits each).
// Entry i (0-based) of SUPBOOK 0 becomes number i + 1 for the sheet positions
// first + 1 .. last + 1; entries of other SUPBOOKs (other workbooks) are
// skipped and their numbers stay unassigned. Returns 1, or -1 when the body
// is shorter than its count says (the entries present are registered).
int32_t ReadExternSheetEntries(const TXLSBlob& body, TXLSExternSheet& table);

}  // namespace tarnwick
