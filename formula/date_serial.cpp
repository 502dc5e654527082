// Date serials.
#include "formula/date_serial.h"

#include <cmath>

#include "base/civil_date.h"

namespace tarnwick {

namespace {

// Converts between calendar dates and serials by way of day counts since 1970, and splits a serial
// into weekday and time of day. The two conversions mirror each other around the 1900 system's
// extra day 60, so a change to that rule in one needs its match in the other. WeekdayOfSerial and
// SecondsOfSerial do no range check of their own.
const int64_t kDay1899_12_30 = DaysFromCivil(1899, 12, 30);
const int64_t kDay1904_01_01 = DaysFromCivil(1904, 1, 1);

}  // namespace

bool SerialOfDate(int64_t year, int64_t month, int64_t day, bool date1904, double& serial) {
  if (year < 0 || year > 10000 || month < -120000 || month > 120000 || day < -4000000 ||
      day > 4000000)
    return false;
  // Months outside 1-12 move the year.
  year += (month - 1 >= 0 ? (month - 1) / 12 : (month - 12) / 12);
  month = ((month - 1) % 12 + 12) % 12 + 1;
  const int64_t first = DaysFromCivil(year, month, 1);
  int64_t days = 0;
  if (date1904) {
    days = first - kDay1904_01_01 + day - 1;
  } else {
    // The first of a month before March 1900 is one day earlier, as
    // February 1900 counts 29 days.
    const int64_t real = first - kDay1899_12_30;
    // 1900-01-01 has real 2 and gives 1; 1900-02-29 starts from real 33 and gives 32 + 28 = 60;
    // 1900-03-01 has real 61 and stays 61.
    days = (real < 61 ? real - 1 : real) + day - 1;
  }
  const double last = date1904 ? kMaxDateSerial1904 : kMaxDateSerial1900;
  if (days < 0 || static_cast<double>(days) > last) return false;
  serial = static_cast<double>(days);
  return true;
}

bool DateOfSerial(double serial, bool date1904, TXLSCivilDate& date) {
  // Written as a negation so that NaN is refused too; the + 1 admits times within the last day.
  if (!(serial >= 0) || serial >= (date1904 ? kMaxDateSerial1904 : kMaxDateSerial1900) + 1)
    return false;
  const auto days = static_cast<int64_t>(std::floor(serial));
  const auto civil = [&date](int64_t since1970) {
    const TCivilDate found = CivilFromDays(since1970);
    date = {static_cast<int>(found.Year), found.Month, found.Day};
  };
  if (date1904) {
    civil(kDay1904_01_01 + days);
  } else if (days == 0) {
    date = {1900, 1, 0};
  } else if (days == 60) {
    date = {1900, 2, 29};
  } else {
    civil(kDay1899_12_30 + (days < 60 ? days + 1 : days));
  }
  return true;
}

int WeekdayOfSerial(double serial, bool date1904) {
  const auto days = static_cast<int64_t>(std::floor(serial)) + (date1904 ? 1462 : 0);
  // Serial 1 gives 7 % 7 = 0, Sunday; the + 7 keeps negative serials within 0-6.
  return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

int SecondsOfSerial(double serial) {
  const double fraction = serial - std::floor(serial);
  const auto seconds = static_cast<int>(std::floor(fraction * 86400 + 0.5));
  return seconds >= 86400 ? 0 : seconds;
}

}  // namespace tarnwick
