// The EXTERNSHEET record's XTI entries and the NAME record's name.
#include "formula/extern_sheet_record.h"

#include "base/host_conversions.h"

namespace tarnwick {

namespace {
// Copies sheet ranges and names from record bodies into a TXLSExternSheet, checking that the bytes
// are there before reading them. Numbers follow record order, so a skipped entry still uses up its
// number and an unreadable name is added empty.
constexpr uint32_t kXtiSize = 6;
}

int32_t ReadExternSheetEntries(const TXLSBlob& body, TXLSExternSheet& table) {
  if (!body.Has(0, 2)) return -1;
  const uint32_t count = body.ReadWord(0);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = 2 + i * kXtiSize;
    if (!body.Has(at, kXtiSize)) return -1;
    if (body.ReadWord(at) != 0) continue;
    const int32_t first = body.ReadWord(at + 2);
    const int32_t last = body.ReadWord(at + 4);
    // The record counts sheets from 0 and the table from 1: entry 0 with sheets 0 and 2 becomes
    // number 1 for positions 1 to 3.
    table.RegisterAt(static_cast<int32_t>(i) + 1, first + 1, last + 1);
  }
  return 1;
}

void ReadNameRecordName(const TXLSBlob& body, bool biff8, TXLSExternSheet& table) {
  constexpr uint32_t kNameAt = 14;
  if (!body.Has(0, kNameAt)) {
    table.AddName({});
    return;
  }
  const uint32_t count = body.ReadByte(3);
  uint32_t at = kNameAt;
  bool wide = false;
  if (biff8) {
    wide = body.Has(at, 1) && (body.ReadByte(at) & 0x01) != 0;
    ++at;
  }
  const uint32_t bytes = wide ? count * 2 : count;
  if (!body.Has(at, bytes)) {
    table.AddName({});
    return;
  }
  table.AddName(WideToAnsi(wide ? body.ReadWideText(at, bytes) : body.ReadAnsiText(at, bytes)));
}

}  // namespace tarnwick
