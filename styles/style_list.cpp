// The style table.
#include "styles/style_list.h"

#include <memory>

#include "styles/hex_key.h"

namespace tarnwick {

TXLSStyles::TXLSStyles() {
  SetBaseIndex(0);
}

int32_t TXLSStyles::AddBuiltinStyle(int32_t styleId, int32_t xfIndex) {
  // Id 3 gives the key "03". X is no hexadecimal digit, so a built-in key can't equal a
  // user-defined one, whatever the name.
  return Add(std::make_unique<TXLSStyleEntry>(HexText(static_cast<uint32_t>(styleId), 2), xfIndex));
}

int32_t TXLSStyles::AddUserStyle(std::u16string_view name, int32_t xfIndex) {
  return Add(std::make_unique<TXLSStyleEntry>(u"XX" + std::u16string(name), xfIndex));
}

int32_t TXLSStyles::XFAt(int32_t index) const {
  // A null pointer and an entry of another type both fail the cast and give -1.
  const auto* style = dynamic_cast<const TXLSStyleEntry*>(Item(index));
  return style ? style->XF : -1;
}

}  // namespace tarnwick
