// XF records as XF keys.
#include "styles/xf_key.h"

#include "base/blob.h"

namespace tarnwick {

namespace {

constexpr int kBiff8 = 0x600;

uint32_t Bits(uint32_t value, int first, int count) {
  return (value >> first) & ((1u << count) - 1);
}

// The fields both layouts share: font 0, format 2, flags and parent 4,
// alignment 6.
std::u16string CommonFields(const TXLSBlob& body) {
  uint32_t font = body.ReadWord(0);
  if (font >= 5) --font;
  const uint16_t flags = body.ReadWord(4);
  std::u16string key = HexText(font, 4);
  key += HexText(body.ReadWord(2), 4);
  key += HexText(Bits(flags, 0, 3), 1);
  key += HexText(Bits(flags, 4, 12), 4);
  key += HexText(body.ReadByte(6), 2);
  return key;
}

// BIFF8: rotation 7, indent byte 8, own flags in bits 2-7 of byte 9,
// border word 1 at 10, border word 2 and fill pattern at 14, fill colours
// at 18.
std::u16string Biff8Key(const TXLSBlob& body) {
  std::u16string key = CommonFields(body);
  const uint32_t border2 = body.ReadLong(14);
  key += HexText(body.ReadByte(7), 2);
  key += HexText(body.ReadByte(8), 2);
  key += HexText(body.ReadLong(10), 8);
  key += HexText(Bits(border2, 0, 26), 8);
  key += HexText(Bits(border2, 26, 6), 2);
  key += HexText(body.ReadWord(18), 4);
  key += HexText(Bits(body.ReadByte(9), 2, 6), 2);
  return key;
}

// BIFF5: orientation and own flags in byte 7, fill and bottom border in
// the value at 8, the other borders in the value at 12.
std::u16string Biff5Key(const TXLSBlob& body) {
  static constexpr uint32_t kRotation[] = {0, 255, 90, 180};
  std::u16string key = CommonFields(body);
  const uint8_t orientation = body.ReadByte(7);
  const uint32_t fill = body.ReadLong(8);
  const uint32_t lines = body.ReadLong(12);
  const uint32_t border1 = Bits(lines, 3, 3) | Bits(lines, 6, 3) << 4 | Bits(lines, 0, 3) << 8 |
                           Bits(fill, 22, 3) << 12 | Bits(lines, 16, 7) << 16 |
                           Bits(lines, 23, 7) << 23;
  const uint32_t border2 = Bits(lines, 9, 7) | Bits(fill, 25, 7) << 7;
  key += HexText(kRotation[Bits(orientation, 0, 2)], 2);
  key += u"00";
  key += HexText(border1, 8);
  key += HexText(border2, 8);
  key += HexText(Bits(fill, 16, 6), 2);
  key += HexText(Bits(fill, 0, 16), 4);
  key += HexText(Bits(orientation, 2, 6), 2);
  return key;
}

}  // namespace

std::u16string XFKeyFromRecord(const TXLSBlob& body, int version) {
  return version == kBiff8 ? Biff8Key(body) : Biff5Key(body);
}

}  // namespace tarnwick
