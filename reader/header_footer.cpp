// Splitting page header and footer texts into their sections.
#include "reader/header_footer.h"

namespace tarnwick {

TXLSHeaderFooter SplitHeaderFooter(std::u16string_view text) {
  TXLSHeaderFooter parts;
  std::u16string* part = &parts.Center;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      const char16_t code = text[i + 1];
      if (code == u'L' || code == u'C' || code == u'R') {
        // A repeated code appends to its section again: "&La&Rb&Lc" gives Left "ac" and Right "b".
        part = code == u'L' ? &parts.Left : code == u'C' ? &parts.Center : &parts.Right;
        ++i;
        continue;
      }
      // Taking both ampersands in one step keeps the second of "&&L" from starting a section code.
      if (code == u'&') {
        *part += u"&&";
        ++i;
        continue;
      }
    }
    *part += text[i];
  }
  return parts;
}

}  // namespace tarnwick
