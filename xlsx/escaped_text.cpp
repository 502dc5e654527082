// Decoding `_xHHHH_` escapes.
#include "xlsx/escaped_text.h"

#include "base/utf8.h"

namespace tarnwick {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The unit of an escape at text[at], or -1 when none starts there.
int EscapeAt(std::string_view text, size_t at) {
  // An escape is 7 characters long, as in _x0041_. The caller's find has already matched text[at],
  // so that underscore is not tested again.
  if (text.size() - at < 7 || text[at + 1] != 'x' || text[at + 6] != '_') return -1;
  int unit = 0;
  for (size_t k = 2; k < 6; ++k) {
    const int digit = HexDigit(text[at + k]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

}  // namespace

// plain marks the start of the text not yet copied. For a_x0041_b the escape is at 1: "a" and
// U+0041 are appended, both positions move to 8, and "b" follows after the loop.
void AppendUnescapedText(std::u16string& out, std::string_view utf8) {
  size_t plain = 0;
  for (size_t at = utf8.find('_'); at != std::string_view::npos; at = utf8.find('_', at)) {
    const int unit = EscapeAt(utf8, at);
    if (unit < 0) {
      ++at;
      continue;
    }
    out += Utf8ToWide(utf8.substr(plain, at - plain));
    out += static_cast<char16_t>(unit);
    // Skips the closing underscore too, so in _x005F_x0041_ it cannot open a second escape and the
    // result is the literal _x0041_.
    at += 7;
    plain = at;
  }
  out += Utf8ToWide(utf8.substr(plain));
}

}  // namespace tarnwick
