// The font table.
#include "styles/font_list.h"

#include <string>

#include "styles/font_key.h"

namespace tarnwick {

TXLSFontList::TXLSFontList() {
  SetBaseIndex(0);
  SetFixedCount(4);
  SetDefaultKey(std::u16string(font_key::kDefault));
}

int32_t TXLSFontList::CompactIndex(int32_t index) const {
  const int32_t place = TXLSKeyList::CompactIndex(index);
  // Place 4 stays 4 (file number 3) and place 5 becomes 6 (file number 5); 0 stays 0.
  return place > 4 ? place + 1 : place;
}

}  // namespace tarnwick
