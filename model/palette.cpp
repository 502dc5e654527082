/*
 * Builds the default palette from a table of packed colours on the first call and returns the same
 * constant object from then on, so callers may keep the reference.
 */
#include "model/palette.h"

namespace tarnwick {

const TXLSPalette& DefaultPalette() {
  // Colour indexes 8 to 63 of the BIFF8 default palette, as 0xRRGGBB.
  static constexpr uint32_t kColours[56] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
  };
  static const TXLSPalette palette = [] {
    TXLSPalette p{};
    for (int i = 0; i < 56; ++i) {
      const uint32_t c = kColours[i];
      // The casts keep the low byte of each shift: entry 21, 0xFF8080, becomes FF, 80, 80 at index
      // 29.
      p[i + 8] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                  static_cast<uint8_t>(c), 0};
    }
    // Indexes 0 to 7 repeat 8 to 15, so this has to follow the loop that fills those.
    for (int i = 0; i < 8; ++i) p[i] = p[i + 8];
    return p;
  }();
  return palette;
}

}  // namespace tarnwick
