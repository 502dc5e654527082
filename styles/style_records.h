// Fonts, number formats and XFs added to the style tables by readers of
// formats that do not hold BIFF records: each entry goes in through the
// tables' own record handlers, as the FONT, FORMAT and XF records of a
// BIFF8 file would give it, so that a format reads (and a number in a date
// format is a date) by the same rules as for .xls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

class TXLSXFList;

struct TStyleFont {
  double Size = 11;
  bool Bold = false, Italic = false, Strike = false, Outline = false, Shadow = false;
  uint8_t Underline = 0;
  uint16_t Escapement = 0;
  uint8_t Family = 0, CharSet = 0;
  std::u16string Name = u"Calibri";
};

struct TStyleXF {
  uint32_t Font = 0;  // index among the fonts added, from 0
  uint32_t Format = 0;
  bool Locked = true, Hidden = false;
  uint8_t Alignment = 0x20;  // general, bottom
  uint8_t Rotation = 0, Indent = 0;
};

void AddStyleFont(TXLSXFList& styles, const TStyleFont& font);
// A number format with its id; the text is cut to 65535 units.
void AddStyleFormat(TXLSXFList& styles, uint16_t id, std::u16string_view text);
// A cell XF, or a style XF when style is set.
void AddStyleXF(TXLSXFList& styles, const TStyleXF& xf, bool style);

}  // namespace tarnwick
