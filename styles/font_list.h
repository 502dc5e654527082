// The workbook's font table: font keys (see font_key.h) at the indexes the
// FONT records give them, counted from 0. The first 4 entries are built in
// and not use-counted; an index beyond the table reads as Arial 10.
#pragma once

#include <cstdint>

#include "base/key_list.h"

namespace tarnwick {

class TXLSFontList : public TXLSKeyList {
 public:
  TXLSFontList();

  // A file's font numbering skips index 4: the place after Compact, raised
  // by one from the fifth place on, so that the result minus 1 is the
  // font's number in a written file. 0 when the font was left out.
  int32_t CompactIndex(int32_t index) const override;
};

}  // namespace tarnwick
