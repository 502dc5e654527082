// A sheet's split or frozen panes (saving side).
#pragma once

#include <cstdint>

namespace tarnwick {

struct TXLSPanes {
  bool Frozen = false;
  // Frozen: whole columns and rows; split: the split position in columns
  // and rows.
  float Columns = 0;
  float Rows = 0;
  uint16_t TopRow = 0;   // first visible row of the lower pane, 0-based
  uint16_t LeftCol = 0;  // first visible column of the right pane, 0-based
};

}  // namespace tarnwick
