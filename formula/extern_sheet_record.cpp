// The EXTERNSHEET record's XTI entries.
#include "formula/extern_sheet_record.h"

namespace tarnwick {

namespace {
// Walks the fixed-size entries that follow the count word and passes on those of SUPBOOK 0.
constexpr uint32_t kXtiSize = 6;
}

int32_t ReadExternSheetEntries(const TXLSBlob& body, TXLSExternSheet& table) {
  if (!body.Has(0, 2)) return -1;
  const uint32_t count = body.ReadWord(0);
  for (uint32_t i = 0; i < count; ++i) {
    // Entry 0 starts at 2, just past the count, and entry 2 at 2 + 2 * 6 = 14.
    const uint32_t at = 2 + i * kXtiSize;
    if (!body.Has(at, kXtiSize)) return -1;
    if (body.ReadWord(at) != 0) continue;
    const int32_t first = body.ReadWord(at + 2);
    const int32_t last = body.ReadWord(at + 4);
    table.RegisterAt(static_cast<int32_t>(i) + 1, first + 1, last + 1);
  }
  return 1;
}

}  // namespace tarnwick
