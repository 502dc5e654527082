// Conversions between the units column widths and row heights are stored
// in (1/256 of a character width, twips) and the ones ranges report
// (characters, points). Wherever a nearest integer is taken, halves go to
// the even neighbour.
#pragma once

#include <cstdint>

namespace tarnwick {

// Characters to the nearest hundredth: below 438 units, units / 460.8;
// from 438 on, (units - 182) / 256. 2340 gives 8.43.
double WidthUnitsToCharacters(int units);
// With w whole characters and f the fraction x 256: w = 0 gives f x 1.8;
// otherwise f + w x 256 + 182, truncated to 16 bits. 8.43 gives 2340.
uint16_t CharactersToWidthUnits(double characters);

// The nearest integer to twips / 5, divided by 4 (quarter points).
double TwipsToPoints(int twips);
// (whole points + q / 4) x 20, with q the fraction x 4, each rounded.
// 12.75 gives 255.
uint16_t PointsToTwips(double points);

}  // namespace tarnwick
