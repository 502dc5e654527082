// The key of a font table entry and how a FONT record becomes one.
//
// Layout (positions from 1): height in twips 1-4, colour index 5-8 (0x7FFF
// automatic), bold 9, italic 10, strikeout 11, outline 12, shadow 13 (each
// "1" or "0"), underline style 14-15, subscript 16, superscript 17, family
// 18-19, character set 20-21, then the font name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "styles/hex_key.h"

namespace tarnwick {

class TXLSBlob;

namespace font_key {
inline constexpr TKeyField kHeight{1, 4};
inline constexpr TKeyField kColour{5, 4};
inline constexpr TKeyField kBold{9, 1};
inline constexpr TKeyField kItalic{10, 1};
inline constexpr TKeyField kStrikeout{11, 1};
inline constexpr TKeyField kOutline{12, 1};
inline constexpr TKeyField kShadow{13, 1};
inline constexpr TKeyField kUnderline{14, 2};
inline constexpr TKeyField kSubscript{16, 1};
inline constexpr TKeyField kSuperscript{17, 1};
inline constexpr TKeyField kFamily{18, 2};
inline constexpr TKeyField kCharSet{20, 2};
// 0-based offset of the name in the key.
inline constexpr size_t kNameOffset = 21;
// Arial, 10 points, colour index 0, no attributes.
inline constexpr std::u16string_view kDefault = u"00C800000000000000000Arial";
}  // namespace font_key

// Builds the key of a FONT record body (version 0x600 for BIFF8, else
// BIFF5). The body length must match the name length exactly: at least 15
// bytes, and 15 + n for BIFF5, 16 + 2n for BIFF8 with option byte 1 (UTF-16
// name), 16 + n for BIFF8 with any other option byte (8-bit name). Returns
// false, leaving key alone, when it does not.
bool FontKeyFromRecord(const TXLSBlob& body, int version, std::u16string& key);

}  // namespace tarnwick
