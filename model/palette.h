// The workbook's colour palette: 64 entries of red, green, blue, 0,
// addressed by colour index.
#pragma once

#include <array>
#include <cstdint>

namespace tarnwick {

struct TXLSColorEntry {
  uint8_t Red = 0, Green = 0, Blue = 0, Reserved = 0;
  bool operator==(const TXLSColorEntry&) const = default;
};

using TXLSPalette = std::array<TXLSColorEntry, 64>;

// Entries 8 to 63 hold the 56 colours of the standard BIFF8 palette
// (black, white, red, green, blue, yellow, magenta, cyan, ...); entries 0
// to 7 repeat entries 8 to 15.
const TXLSPalette& DefaultPalette();

// The host's window-text colour, which GetColor gives for the system
// colour codes 0xEFF0 and 0xEFF7: black, as on a default Windows desktop.
inline constexpr int32_t kWindowTextColor = 0;

}  // namespace tarnwick
