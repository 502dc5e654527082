/*
 * Converts stored column widths and row heights to characters and points and back, through one
 * shared rounding helper.
 */
#include "model/units.h"

#include <cmath>

namespace tarnwick {

// Rounds to the nearest integer, halves to the even neighbour.
static double RoundEven(double x) {
  // Halves go to even in the default floating-point rounding mode, which nearbyint follows.
  return std::nearbyint(x);
}

double WidthUnitsToCharacters(int units) {
  // The two forms meet near one character: 438 is 256 + 182.
  const double characters = units < 438 ? units / 460.8 : (units - 182) / 256.0;
  return RoundEven(characters * 100) / 100;
}

uint16_t CharactersToWidthUnits(double characters) {
  const double whole = std::trunc(characters);
  const double fraction = (characters - whole) * 256;
  // Half a character gives 128 x 1.8 = 230.4, stored as 230.
  if (whole == 0) return static_cast<uint16_t>(static_cast<int64_t>(RoundEven(fraction * 1.8)));
  const int64_t units =
      static_cast<int64_t>(RoundEven(fraction)) + static_cast<int64_t>(whole) * 256 + 182;
  return static_cast<uint16_t>(units);
}

double TwipsToPoints(int twips) {
  return RoundEven(twips / 5.0) / 4;
}

uint16_t PointsToTwips(double points) {
  const double whole = std::trunc(points);
  const double quarters = RoundEven((points - whole) * 4);
  return static_cast<uint16_t>(static_cast<int64_t>(RoundEven((whole + quarters / 4) * 20)));
}

}  // namespace tarnwick
