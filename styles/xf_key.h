// The key of a cell format (XF) entry, 43 hexadecimal digits, and how an XF
// record becomes one.
//
// Layout (positions from 1): font index 1-4, number format id 5-8,
// protection and style flags 9 (bit 0 locked, 1 hidden, 2 style XF), parent
// 10-13, alignment byte 14-15, rotation 16-17 (255 stacked), indent, shrink,
// merge and reading order 18-19, border word 1 20-27, border word 2 (bits
// 0-25) 28-35, fill pattern 36-37, fill colours 38-41, own-attribute flags
// 42-43.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "styles/hex_key.h"

namespace tarnwick {

class TXLSBlob;

namespace xf_key {
inline constexpr size_t kLength = 43;
inline constexpr TKeyField kFont{1, 4};
inline constexpr TKeyField kNumFormat{5, 4};
inline constexpr TKeyField kProtection{9, 1};
inline constexpr TKeyField kParent{10, 4};
inline constexpr TKeyField kAlignment{14, 2};
inline constexpr TKeyField kRotation{16, 2};
inline constexpr TKeyField kIndent{18, 2};
inline constexpr TKeyField kBorder1{20, 8};
inline constexpr TKeyField kBorder2{28, 8};
inline constexpr TKeyField kPattern{36, 2};
inline constexpr TKeyField kFillColours{38, 4};
inline constexpr TKeyField kOwnFlags{42, 2};

// Bits of the own-attribute flags: the XF's own value of the group counts,
// not its parent's.
inline constexpr uint32_t kOwnNumFormat = 0x01;
inline constexpr uint32_t kOwnFont = 0x02;
inline constexpr uint32_t kOwnAlignment = 0x04;
inline constexpr uint32_t kOwnBorders = 0x08;
inline constexpr uint32_t kOwnPattern = 0x10;
inline constexpr uint32_t kOwnProtection = 0x20;

// The default cell-style XF (0) and cell XFs 1 to 14 and 15 of a new
// workbook: font 0, format 0, locked, vertical alignment bottom, fill
// colours 64 and 65; 0 and 15 differ in the parent, 1-14 in the flags.
inline constexpr std::u16string_view kDefaultStyle = u"000000001FFFF20000000000000000000000020C000";
inline constexpr std::u16string_view kDefaultStyles =
    u"000000001FFFF20000000000000000000000020C0F4";
inline constexpr std::u16string_view kDefaultCell = u"000000001000020000000000000000000000020C000";
}  // namespace xf_key

// Builds the key of an XF record body: version 0x600 reads the BIFF8
// layout, any other the BIFF5 one, converted into the BIFF8 fields. A file
// font index of 5 or more is lowered by 1 (the files' numbering skips 4).
// Bytes beyond the body read as 0.
std::u16string XFKeyFromRecord(const TXLSBlob& body, int version);

}  // namespace tarnwick
