// Civil dates to serials.
#include "base/iso_date.h"

#include <charconv>
#include <cstdint>

#include "base/civil_date.h"

namespace tarnwick {

namespace {

// Reads ISO text from left to right with a shared cursor, at, which Number and Expect move only
// when they succeed. ParseIsoDate chooses between a bare time and a date by looking for a colon in
// third place, and Time serves both forms. The text is accepted only if the cursor ends exactly at
// its end, so serial is meaningful only when the result is true.
bool Number(std::string_view text, size_t& at, size_t digits, int& value) {
  // The cursor never passes the end of text, so this unsigned subtraction cannot wrap.
  if (text.size() - at < digits) return false;
  const auto result = std::from_chars(text.data() + at, text.data() + at + digits, value);
  if (result.ec != std::errc() || result.ptr != text.data() + at + digits) return false;
  at += digits;
  return true;
}

bool Expect(std::string_view text, size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// "HH:MM[:SS[.fff]]" from at, as a fraction of a day.
bool Time(std::string_view text, size_t& at, double& fraction) {
  int hours = 0, minutes = 0, seconds = 0;
  if (!Number(text, at, 2, hours) || !Expect(text, at, ':') || !Number(text, at, 2, minutes))
    return false;
  double second_part = 0;
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (!Number(text, at, 2, seconds)) return false;
    if (at < text.size() && text[at] == '.') {
      const size_t start = at;
      ++at;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
      // The point is parsed along with the digits, so ".5" gives 0.5; a point with no digits
      // leaves the part at 0.
      std::from_chars(text.data() + start, text.data() + at, second_part);
    }
  }
  // Hour 24 and second 60 are accepted, so "24:00" gives a fraction of 1, the start of the next
  // day.
  if (hours > 24 || minutes > 59 || seconds > 60) return false;
  fraction = (hours * 3600.0 + minutes * 60.0 + seconds + second_part) / 86400.0;
  return true;
}

}  // namespace

bool ParseIsoDate(std::string_view text, double& serial) {
  size_t at = 0;
  double fraction = 0;
  if (text.size() >= 3 && text[2] == ':') {
    if (!Time(text, at, fraction)) return false;
    serial = fraction;
  } else {
    int year = 0, month = 0, day = 0;
    if (!Number(text, at, 4, year) || !Expect(text, at, '-') || !Number(text, at, 2, month) ||
        !Expect(text, at, '-') || !Number(text, at, 2, day))
      return false;
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    if (at < text.size() && text[at] == 'T') {
      ++at;
      if (!Time(text, at, fraction)) return false;
    }
    // 2024-03-15 gives 45366. 1900-01-01 lies 2 days after the start and becomes 1, 1900-02-28
    // goes from 60 to 59, and 1900-03-01 stays 61.
    int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30);
    // Serials count 1900 as a leap year: days before 1 March 1900 are one less.
    if (days >= 2 && days <= 60) --days;
    serial = static_cast<double>(days) + fraction;
  }
  if (at < text.size() && text[at] == 'Z') ++at;
  return at == text.size();
}

}  // namespace tarnwick
