// Date serials.
#include "formula/date_serial.h"

#include <cmath>

namespace tarnwick {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

TXLSCivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shifted = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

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
    days = (real < 61 ? real - 1 : real) + day - 1;
  }
  const double last = date1904 ? kMaxDateSerial1904 : kMaxDateSerial1900;
  if (days < 0 || static_cast<double>(days) > last) return false;
  serial = static_cast<double>(days);
  return true;
}

bool DateOfSerial(double serial, bool date1904, TXLSCivilDate& date) {
  if (!(serial >= 0) || serial >= (date1904 ? kMaxDateSerial1904 : kMaxDateSerial1900) + 1)
    return false;
  const auto days = static_cast<int64_t>(std::floor(serial));
  if (date1904) {
    date = CivilFromDays(kDay1904_01_01 + days);
  } else if (days == 0) {
    date = {1900, 1, 0};
  } else if (days == 60) {
    date = {1900, 2, 29};
  } else {
    date = CivilFromDays(kDay1899_12_30 + (days < 60 ? days + 1 : days));
  }
  return true;
}

int WeekdayOfSerial(double serial, bool date1904) {
  const auto days = static_cast<int64_t>(std::floor(serial)) + (date1904 ? 1462 : 0);
  return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

int SecondsOfSerial(double serial) {
  const double fraction = serial - std::floor(serial);
  const auto seconds = static_cast<int>(std::floor(fraction * 86400 + 0.5));
  return seconds >= 86400 ? 0 : seconds;
}

}  // namespace tarnwick
