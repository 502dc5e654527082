// A sheet's manual page breaks (saving side): each a break before a row
// (horizontal breaks) or before a column (vertical breaks), in file order.
#pragma once

#include <cstdint>
#include <vector>

namespace tarnwick {

struct TXLSPageBreaks {
  std::vector<uint16_t> Breaks;
};

using TXLSHPageBreaks = TXLSPageBreaks;
using TXLSVPageBreaks = TXLSPageBreaks;

}  // namespace tarnwick
