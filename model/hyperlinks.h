// A sheet's hyperlinks (saving side), kept as the cell range they cover and
// the rest of the HLINK record as read, with the tooltip of a later
// HLINKTOOLTIP record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

struct TXLSHyperlink {
  // 0-based, inclusive.
  uint16_t FirstRow = 0;
  uint16_t LastRow = 0;
  uint16_t FirstCol = 0;
  uint16_t LastCol = 0;
  std::vector<uint8_t> Data;  // the record body after the cell range
  std::u16string Tooltip;
};

struct TXLSCustomHyperlinks {
  std::vector<TXLSHyperlink> Items;
};

}  // namespace tarnwick
