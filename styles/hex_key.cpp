// Hexadecimal fields of the format keys.
#include "styles/hex_key.h"

namespace tarnwick {

namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";

uint32_t DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return 0;
}

bool Inside(std::u16string_view key, TKeyField field) {
  // Position is tested first so that neither subtraction can wrap below zero. In a 43-character
  // key the field {42, 2} just fits: 2 <= 43 - 41.
  return field.Position >= 1 && field.Position - 1 <= key.size() &&
         field.Digits <= key.size() - (field.Position - 1);
}

}  // namespace

std::u16string HexText(uint32_t value, uint32_t digits) {
  std::u16string text(digits, u'0');
  // Fills from the right and stops once value is used up, leaving the zeros in front: 0xC8 in 4
  // digits gives "00C8".
  for (uint32_t i = digits; i > 0 && value != 0; --i) {
    text[i - 1] = kDigits[value & 0xF];
    value >>= 4;
  }
  return text;
}

uint32_t ReadHexField(std::u16string_view key, TKeyField field) {
  if (!Inside(key, field)) return 0;
  uint32_t value = 0;
  for (uint32_t i = 0; i < field.Digits; ++i) {
    value = (value << 4) | DigitValue(key[field.Position - 1 + i]);
  }
  return value;
}

void WriteHexField(std::u16string& key, TKeyField field, uint32_t value) {
  if (!Inside(key, field)) return;
  // HexText returns exactly field.Digits characters, so the key keeps its length and the later
  // fields keep their positions.
  key.replace(field.Position - 1, field.Digits, HexText(value, field.Digits));
}

}  // namespace tarnwick
