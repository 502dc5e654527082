// Date serials as spreadsheet programs count them: in the 1900 system 1 is
// 1900-01-01 and 60 the 29th of February 1900 that never was (so serials
// from 61, 1900-03-01, count the days since 1899-12-30); in the 1904
// system 0 is 1904-01-01. The fraction of a serial is the time of day.
#pragma once

#include <cstdint>

namespace tarnwick {

// The last day either system counts: 9999-12-31.
inline constexpr double kMaxDateSerial1900 = 2958465;
inline constexpr double kMaxDateSerial1904 = 2957003;

struct TXLSCivilDate {
  int Year;
  int Month;  // 1-12
  int Day;    // 1-31; 0 only for serial 0 of the 1900 system (1900-01-00)
};

// The serial of year, month and day, where a month outside 1-12 moves the
// year and a day outside the month moves the month (day 0 is the last of
// the month before); false when it falls before the system's first day or
// after 9999-12-31.
bool SerialOfDate(int64_t year, int64_t month, int64_t day, bool date1904, double& serial);
// The date of the whole days of serial; false for a negative serial or one
// past 9999-12-31.
bool DateOfSerial(double serial, bool date1904, TXLSCivilDate& date);
// The day of the week of the whole days of serial, 0 Sunday to 6 Saturday
// (1900-01-01 being a Sunday as the 1900 system counts it).
int WeekdayOfSerial(double serial, bool date1904);
// The time of day of serial in whole seconds, rounded to the nearest
// (0-86399; a fraction that rounds to midnight gives 0).
int SecondsOfSerial(double serial);

}  // namespace tarnwick
