// Fixed-layout text keys of the format tables: each field of a font or cell
// format is held as a run of upper-case hexadecimal digits at a fixed place
// in the key, so that equal formats have equal keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// One field of a key: 1-based position of its first digit and its digits.
struct TKeyField {
  uint32_t Position;
  uint32_t Digits;
};

// value as exactly `digits` upper-case hexadecimal digits (the low bits of
// value when it does not fit).
std::u16string HexText(uint32_t value, uint32_t digits);

// The value of a field of key; 0 when the field does not lie wholly inside
// key, and each non-hexadecimal character counts as digit 0.
uint32_t ReadHexField(std::u16string_view key, TKeyField field);

// Overwrites a field of key with value (cut to the field's digits); a field
// that does not lie wholly inside key is left alone.
void WriteHexField(std::u16string& key, TKeyField field, uint32_t value);

}  // namespace tarnwick
