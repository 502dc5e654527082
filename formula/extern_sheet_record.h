// Reading the EXTERNSHEET record of a BIFF8 workbook and the names of the
// NAME records into the external sheet table.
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

// Appends the name of a NAME body to the table's names: its character count
// at 3 and the characters at 14, 8-bit (BIFF5/7, or BIFF8 when the option
// byte at 14 has bit 0 clear) or UTF-16 (after that byte). A body too short
// for its name adds an empty name, so that the names keep their numbers.
void ReadNameRecordName(const TXLSBlob& body, bool biff8, TXLSExternSheet& table);

}  // namespace tarnwick
