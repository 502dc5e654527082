// The BIFF8 shapes of FONT, FORMAT and XF records, built in memory and
// handed to the XF table's record handlers.
#include "styles/style_records.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/blob.h"
#include "styles/xf_list.h"

namespace tarnwick {

namespace {

constexpr int kBiff8 = 0x600;
constexpr uint16_t kAutomaticColour = 0x7FFF;

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// A BIFF8 text: 16-bit (or 8-bit when shortLength) count, option byte 1,
// UTF-16LE units (at most 255 or 65535 of them).
void PutText(std::vector<uint8_t>& out, std::u16string_view text, bool shortLength) {
  const size_t limit = shortLength ? 255 : 65535;
  if (text.size() > limit) text = text.substr(0, limit);
  if (shortLength)
    out.push_back(static_cast<uint8_t>(text.size()));
  else
    PutWord(out, static_cast<uint32_t>(text.size()));
  out.push_back(1);
  for (const char16_t unit : text) PutWord(out, unit);
}

// Hands body to handler as one record body.
template <class Handler>
void Hand(std::vector<uint8_t>& body, Handler&& handler) {
  TXLSBlob blob(0);
  blob.Borrow(body.data(), static_cast<uint32_t>(body.size()), 0);
  handler(blob);
}

}  // namespace

// FONT (BIFF8): height in twips 0, options 2, colour 4, weight 6,
// escapement 8, underline 10, family 11, character set 12, name at 14.
void AddStyleFont(TXLSXFList& styles, const TStyleFont& font) {
  std::vector<uint8_t> body;
  PutWord(body, static_cast<uint32_t>(std::lround(std::clamp(font.Size, 0.0, 3000.0) * 20)));
  PutWord(body, (font.Italic ? 0x02 : 0) | (font.Strike ? 0x08 : 0) | (font.Outline ? 0x10 : 0) |
                    (font.Shadow ? 0x20 : 0));
  PutWord(body, kAutomaticColour);
  PutWord(body, font.Bold ? 700 : 400);
  PutWord(body, font.Escapement);
  body.push_back(font.Underline);
  body.push_back(font.Family);
  body.push_back(font.CharSet);
  body.push_back(0);
  PutText(body, font.Name, true);
  Hand(body, [&](const TXLSBlob& blob) { styles.ReadFont(blob, kBiff8); });
}

// FORMAT (BIFF8): id 0, text from 2.
void AddStyleFormat(TXLSXFList& styles, uint16_t id, std::u16string_view text) {
  std::vector<uint8_t> body;
  PutWord(body, id);
  PutText(body, text, false);
  Hand(body, [&](const TXLSBlob& blob) { styles.ReadFormat(blob, kBiff8); });
}

// XF (BIFF8): font 0 (the file numbering, which skips 4), format 2, flags
// and parent 4, alignment 6, rotation 7, indent 8, own flags 9, borders
// 10-17, fill colours 18.
void AddStyleXF(TXLSXFList& styles, const TStyleXF& xf, bool style) {
  std::vector<uint8_t> body;
  PutWord(body, xf.Font >= 4 ? xf.Font + 1 : xf.Font);
  PutWord(body, xf.Format);
  PutWord(body, (xf.Locked ? 1 : 0) | (xf.Hidden ? 2 : 0) | (style ? 0xFFF4 : 0));
  body.push_back(xf.Alignment);
  body.push_back(xf.Rotation);
  body.push_back(xf.Indent);
  body.push_back(style ? 0 : 0xFC);
  for (int k = 0; k < 8; ++k) body.push_back(0);
  PutWord(body, 64 | 65 << 7);
  Hand(body, [&](const TXLSBlob& blob) { styles.ReadXF(blob, kBiff8); });
}

}  // namespace tarnwick
