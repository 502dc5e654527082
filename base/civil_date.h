// Dates of the proleptic Gregorian calendar as days since 1970-01-01: the
// one conversion the date serials of both systems, the ISO dates of the
// XML formats and the host's date texts are built on.
#pragma once

#include <cstdint>

namespace tarnwick {

struct TCivilDate {
  int64_t Year;
  int Month;  // 1-12
  int Day;    // 1-31
};

// The days since 1970-01-01 of year, month (1-12) and day (1-31).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
// The date of days since 1970-01-01.
TCivilDate CivilFromDays(int64_t days);

}  // namespace tarnwick
