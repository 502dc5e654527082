// FONT records as font keys.
#include "styles/font_key.h"

#include "base/blob.h"

namespace tarnwick {

namespace {

constexpr int kBiff8 = 0x600;

// FONT body: height 0, option flags 2, colour 4, weight 6, escapement 8,
// underline 10, family 11, character set 12, name length 14, then the name
// from 15 (BIFF5) or an option byte at 15 and the name from 16 (BIFF8).
constexpr uint32_t kNameLength = 14;

char16_t Flag(bool set) {
  return set ? u'1' : u'0';
}

}  // namespace

bool FontKeyFromRecord(const TXLSBlob& body, int version, std::u16string& key) {
  const uint32_t length = body.DataLength();
  if (length < 15) return false;
  const uint32_t chars = body.ReadByte(kNameLength);
  const bool wide = version == kBiff8 && body.ReadByte(15) == 1;
  const uint32_t name_at = version == kBiff8 ? 16 : 15;
  const uint32_t name_bytes = wide ? 2 * chars : chars;
  if (length != name_at + name_bytes) return false;

  const uint16_t options = body.ReadWord(2);
  const uint16_t escapement = body.ReadWord(8);
  std::u16string built = HexText(body.ReadWord(0), 4);
  built += HexText(body.ReadWord(4), 4);
  built += Flag(body.ReadWord(6) > 400);
  built += Flag(options & 0x02);
  built += Flag(options & 0x08);
  built += Flag(options & 0x10);
  built += Flag(options & 0x20);
  built += HexText(body.ReadByte(10), 2);
  built += Flag(escapement & 0x02);
  built += Flag(escapement & 0x01);
  built += HexText(body.ReadByte(11), 2);
  built += HexText(body.ReadByte(12), 2);
  built += wide ? body.ReadWideText(name_at, name_bytes) : body.ReadAnsiText(name_at, name_bytes);
  key = std::move(built);
  return true;
}

}  // namespace tarnwick
