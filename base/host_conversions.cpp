// The host's text, number and date conversions.
#include "base/host_conversions.h"

#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

#include "base/civil_date.h"

namespace tarnwick {

namespace {

// Windows-1252 from 0x80 to 0x9F; every other byte is its own code unit. The
// five bytes Windows leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the same code unit as the byte, as Windows converts them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The settings with the code page's reverse table: the byte of every code
// unit, or -1 for one without a byte (the lowest byte wins for duplicates).
struct THostState {
  THostSettings settings;
  std::vector<int16_t> byte_of;
};

// The reverse table has 65536 slots, one for each value a char16_t can hold, so WideToAnsi can
// index it by any code unit without a range check.
THostState MakeState(const THostSettings& settings) {
  THostState state{settings, std::vector<int16_t>(0x10000, -1)};
  // Counting down lets a lower byte overwrite a higher one with the same code unit, which is how
  // the lowest byte wins.
  for (int byte = 255; byte >= 0; --byte) {
    state.byte_of[settings.CodePage[byte]] = static_cast<int16_t>(byte);
  }
  return state;
}

// Built from the defaults on the first call, so a conversion works even when nobody has set the
// host settings before it.
THostState& State() {
  static THostState state = MakeState(DefaultHostSettings());
  return state;
}

constexpr double kMsPerDay = 86400000.0;
// 1970-01-01 as a date serial.
constexpr int64_t kUnixEpochSerial = 25569;
// 0001-01-01 and 10000-01-01 as date serials: the years a date is shown for.
constexpr int64_t kFirstSerialDay = -693593;
// Exclusive: 2958465 is 9999-12-31, the last day shown as a date.
constexpr int64_t kEndSerialDay = 2958466;

// The hour is kept as 0 to 23; AppendPattern derives the 12-hour number and the AM/PM choice from
// it.
struct TDateTimeFields {
  int64_t year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Pads with zeros on the left but never cuts: 5 with two digits gives "05", 2024 with two digits
// stays "2024".
void AppendNumber(std::string& out, int64_t value, int min_digits) {
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < min_digits) out.append(min_digits - digits.size(), '0');
  out += digits;
}

// Expands a date or time pattern (see THostSettings) for the fields.
void AppendPattern(std::string& out, std::string_view pattern, const TDateTimeFields& fields,
                   const THostSettings& settings) {
  // The loop header has no step because each turn consumes a whole token, either a quoted literal
  // or a run of one character.
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      // An unclosed quote takes the rest of the pattern as literal text; i then lands one past the
      // end, which also stops the loop. Two quotes in a row give no text.
      const size_t close = pattern.find('\'', i + 1);
      const size_t end = close == std::string_view::npos ? pattern.size() : close;
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    // Longer runs of a field letter count as two, so "dddd" gives the same digits as "dd" and not
    // a day name.
    const int width = run >= 2 ? 2 : 1;
    switch (c) {
      case 'd':
        AppendNumber(out, fields.day, width);
        break;
      case 'M':
        AppendNumber(out, fields.month, width);
        break;
      case 'y':
        // For 2005, "yyy" and longer give "2005", "yy" gives "05" and "y" gives "5".
        if (run >= 3) {
          AppendNumber(out, fields.year, 4);
        } else {
          AppendNumber(out, fields.year % 100, width);
        }
        break;
      case 'h':
        // Hours 0 and 12 both show as 12 on a 12-hour clock: 0 is 12 AM, 12 is 12 PM and 13 is 1
        // PM.
        AppendNumber(out, fields.hour % 12 == 0 ? 12 : fields.hour % 12, width);
        break;
      case 'H':
        AppendNumber(out, fields.hour, width);
        break;
      case 'm':
        AppendNumber(out, fields.minute, width);
        break;
      case 's':
        AppendNumber(out, fields.second, width);
        break;
      case 't': {
        const std::string& designator =
            fields.hour < 12 ? settings.AmDesignator : settings.PmDesignator;
        // An empty designator is allowed: taking its first letter gives an empty string.
        out.append(run >= 2 ? designator : designator.substr(0, 1));
        break;
      }
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
}

// The locale named for a category by the environment, else the current C
// locale.
std::string LocaleName(int category, const char* category_variable) {
  // The first variable that is set and not empty decides, so LC_ALL overrides the category's own
  // variable and LANG is only the fallback.
  for (const char* variable : {"LC_ALL", category_variable, "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  // With a null name setlocale only reports the current locale and changes nothing.
  const char* current = std::setlocale(category, nullptr);
  return current ? current : "C";
}

bool IsPlainLocale(const std::string& name) {
  // The "C." prefix covers names such as "C.UTF-8", which format numbers and dates as C does.
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// The locale's %x text for a date.
std::string LocaleDate(const std::locale& locale, int year, int month, int day) {
  std::tm date{};
  // std::tm counts years from 1900 and months from 0, so November 2024 is stored as 124 and 10.
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  std::ostringstream out;
  out.imbue(locale);
  out << std::put_time(&date, "%x");
  return out.str();
}

struct TDigitGroup {
  size_t begin, end;
};

// Gives each unbroken run of digits as a half-open range: "05.11.2024" gives 0-2, 3-5 and 6-10.
std::vector<TDigitGroup> DigitGroups(const std::string& text) {
  std::vector<TDigitGroup> groups;
  for (size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    groups.push_back({i, end});
    i = end;
  }
  return groups;
}

// Separator text is quoted so that AppendPattern never reads a letter in it as a field. Single
// quotes are dropped because the pattern notation has no escape for them.
void AppendLiteral(std::string& pattern, std::string_view text) {
  std::string literal;
  for (char c : text) {
    if (c != '\'') literal += c;
  }
  if (!literal.empty()) pattern += "'" + literal + "'";
}

// A short date pattern in the locale's order and separators, or the empty
// string when the locale's date is not three plain numbers in day/month/year
// or year/month/day order (month/day/year keeps the defaults). 2024-11-05
// tells the order and the day's padding, 2024-03-25 the month's.
std::string ShortDatePatternOf(const std::locale& locale) {
  // The year, month and day of this date have different digits, so each group can be recognised by
  // its value alone. A locale that writes 05.11.2024 ends up with the pattern dd'.'MM'.'yyyy.
  const std::string order_text = LocaleDate(locale, 2024, 11, 5);
  const std::string month_text = LocaleDate(locale, 2024, 3, 25);
  const std::vector<TDigitGroup> groups = DigitGroups(order_text);
  const std::vector<TDigitGroup> month_groups = DigitGroups(month_text);
  if (groups.size() != 3 || month_groups.size() != 3) return "";
  std::string pattern;
  std::string order;
  size_t last = 0;
  for (size_t g = 0; g < 3; ++g) {
    const std::string digits = order_text.substr(groups[g].begin, groups[g].end - groups[g].begin);
    AppendLiteral(pattern, std::string_view(order_text).substr(last, groups[g].begin - last));
    last = groups[g].end;
    if (digits == "2024" || digits == "24") {
      pattern += digits.size() == 4 ? "yyyy" : "yy";
      order += 'y';
    } else if (digits == "11") {
      // November has two digits with or without padding, so the width comes from the same group of
      // the March date: "03" gives MM and "3" gives M.
      const size_t width = month_groups[g].end - month_groups[g].begin;
      pattern += width == 2 ? "MM" : "M";
      order += 'M';
    } else if (digits == "5" || digits == "05") {
      pattern += digits.size() == 2 ? "dd" : "d";
      order += 'd';
    } else {
      return "";
    }
  }
  // Keeps text after the last number, such as a closing full stop.
  AppendLiteral(pattern, std::string_view(order_text).substr(last));
  if (order != "dMy" && order != "yMd") return "";
  return pattern;
}

}  // namespace

const THostSettings& HostSettings() {
  return State().settings;
}

void SetHostSettings(const THostSettings& settings) {
  // The whole state is rebuilt so that the reverse table always matches the code page. It is
  // assigned into the same object, so a reference obtained earlier from HostSettings shows the new
  // settings.
  State() = MakeState(settings);
}

THostSettings DefaultHostSettings() {
  THostSettings settings;
  // Every byte first maps to itself, then the range 0x80 to 0x9F is overwritten from the table, so
  // the order of the two loops matters.
  for (int byte = 0; byte < 256; ++byte) settings.CodePage[byte] = static_cast<char16_t>(byte);
  for (int byte = 0x80; byte < 0xA0; ++byte)
    settings.CodePage[byte] = kWindows1252High[byte - 0x80];
  return settings;
}

THostSettings HostSettingsFor(const std::locale& numeric, const std::locale& time) {
  THostSettings settings = DefaultHostSettings();
  settings.DecimalSeparator = std::use_facet<std::numpunct<char>>(numeric).decimal_point();
  std::string pattern = ShortDatePatternOf(time);
  if (!pattern.empty()) settings.ShortDatePattern = std::move(pattern);
  return settings;
}

THostSettings HostSettingsFromLocale() {
  // A locale the host does not have, like C and POSIX, leaves the defaults.
  auto named = [](int category, const char* variable) {
    // Numbers and dates are resolved separately, so the decimal separator and the date pattern can
    // come from two different locales.
    const std::string name = LocaleName(category, variable);
    if (IsPlainLocale(name)) return std::locale::classic();
    // The std::locale constructor throws runtime_error for a name the system does not know.
    try {
      return std::locale(name);
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  };
  return HostSettingsFor(named(LC_NUMERIC, "LC_NUMERIC"), named(LC_TIME, "LC_TIME"));
}

std::u16string AnsiToWide(std::string_view text) {
  const THostSettings& settings = State().settings;
  std::u16string wide(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // char may be signed; without the cast, bytes from 0x80 up would become huge indexes.
    wide[i] = settings.CodePage[static_cast<unsigned char>(text[i])];
  }
  return wide;
}

std::string WideToAnsi(std::u16string_view text) {
  const std::vector<int16_t>& byte_of = State().byte_of;
  std::string ansi;
  ansi.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A surrogate pair is one character and becomes one "?".
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ansi += '?';
      ++i;
      continue;
    }
    const int16_t byte = byte_of[c];
    // An unpaired surrogate is looked up here like any other code unit and gives "?" unless the
    // code page maps a byte to it.
    ansi += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return ansi;
}

std::string NumberToText(double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  // Negative zero compares equal to 0 as well, so it is written without a sign.
  if (x == 0) return "0";
  // 15 significant digits, correctly rounded: d.dddddddddddddde[+-]x
  char buffer[32];
  // Precision 14 counts digits after the point, which with the one before it makes 15. The sign is
  // left to the code below, so the digit positions are fixed.
  const std::to_chars_result printed = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(x),
                                                     std::chars_format::scientific, 14);
  const std::string_view scientific(buffer, printed.ptr - buffer);
  const size_t e = scientific.find('e');
  std::string digits;
  digits += scientific[0];
  // Skips the point at position 1 and stops before the "e". For 1234.5 the buffer holds
  // 1.23450000000000e+03, which leaves the digits "12345" and the exponent 3 once the zeros are
  // stripped.
  digits.append(scientific.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::string_view exponent_text = scientific.substr(e + 1);
  // from_chars does not accept a leading plus.
  if (exponent_text[0] == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  const char separator = State().settings.DecimalSeparator;
  std::string text = x < 0 ? "-" : "";
  // The exponent is taken after rounding, so 999999999999999.9, which rounds up to 1E15 at 15
  // digits, is written in scientific notation.
  if (exponent >= -4 && exponent < 15) {
    if (exponent >= 0) {
      const size_t integer_digits = static_cast<size_t>(exponent) + 1;
      // No fraction is left, so the stripped zeros are put back: 1500 has the digits "15" and
      // exponent 3, giving "15" and then "00". With 1234.5 the other branch splits "12345" after
      // four digits.
      if (digits.size() <= integer_digits) {
        text += digits;
        text.append(integer_digits - digits.size(), '0');
      } else {
        text.append(digits, 0, integer_digits);
        text += separator;
        text.append(digits, integer_digits);
      }
    } else {
      // 0.0012 has the digits "12" and exponent -3, so two zeros go between the separator and the
      // digits.
      text += '0';
      text += separator;
      text.append(static_cast<size_t>(-exponent - 1), '0');
      text += digits;
    }
  } else {
    text += digits[0];
    if (digits.size() > 1) {
      text += separator;
      text.append(digits, 1);
    }
    text += 'E';
    text += std::to_string(exponent);
  }
  return text;
}

// value is written only on success, so a caller's earlier value survives a false return.
bool TextToNumber(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const char separator = State().settings.DecimalSeparator;
  // Rewritten in the notation of from_chars: "-" only, "." as separator.
  std::string plain;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  // Digits on both sides of the separator count together, so ".5" and "5." are numbers while a
  // lone separator is not.
  size_t mantissa_digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    plain += text[i++];
    ++mantissa_digits;
  }
  if (i < text.size() && text[i] == separator) {
    plain += '.';
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      plain += text[i++];
      ++mantissa_digits;
    }
  }
  if (mantissa_digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    size_t exponent_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      plain += text[i++];
      ++exponent_digits;
    }
    // Without this check "1e" would depend on from_chars stopping early; an exponent marker must
    // be followed by digits.
    if (exponent_digits == 0) return false;
  }
  // Anything left over, such as a grouping separator, an inner blank or a unit, makes the text no
  // number.
  if (i != text.size()) return false;
  double parsed = 0;
  const std::from_chars_result result =
      std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
  // A well-formed number too large for a double, such as 1E999, fails here through the error code.
  if (result.ec != std::errc() || result.ptr != plain.data() + plain.size()) return false;
  value = parsed;
  return true;
}

std::string DateToText(double serial) {
  // The lower bound is one day early because the fraction is cut toward zero: -693593.5 still
  // belongs to day -693593 at 12:00.
  if (!std::isfinite(serial) || serial <= kFirstSerialDay - 1 || serial >= kEndSerialDay) {
    return NumberToText(serial);
  }
  // The day is the serial without its fraction; the time of day is the
  // fraction's magnitude (so -1.25 is 1899-12-29 06:00), to the millisecond.
  const double day_part = std::trunc(serial);
  int64_t day = static_cast<int64_t>(day_part);
  int64_t ms = std::llround(std::fabs(serial - day_part) * kMsPerDay);
  // A fraction just below 1 can round up to a full 86400000 ms; it becomes midnight of the next
  // day, as hour 24 does not exist in the fields.
  if (ms >= static_cast<int64_t>(kMsPerDay)) {
    ms = 0;
    ++day;
  }
  // Checked again because that carry can move the last day of 9999 to 10000-01-01.
  if (day >= kEndSerialDay) return NumberToText(serial);

  // CivilFromDays counts from 1970-01-01, hence the shift from the serial's own starting day.
  const TCivilDate date = CivilFromDays(day - kUnixEpochSerial);
  const int64_t seconds = ms / 1000;
  const TDateTimeFields fields{date.Year,
                               date.Month,
                               date.Day,
                               static_cast<int>(seconds / 3600),
                               static_cast<int>(seconds / 60 % 60),
                               static_cast<int>(seconds % 60)};
  const THostSettings& settings = State().settings;
  std::string text;
  // Serials between -1 and 1 come here, so 0.5 gives "12:00:00 PM" under the defaults, while
  // 45000.5 gives "3/15/2023 12:00:00 PM".
  if (day == 0) {
    AppendPattern(text, settings.TimePattern, fields, settings);
    return text;
  }
  AppendPattern(text, settings.ShortDatePattern, fields, settings);
  if (ms != 0) {
    text += ' ';
    AppendPattern(text, settings.TimePattern, fields, settings);
  }
  return text;
}

std::string BoolToText(bool value) {
  return value ? "True" : "False";
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Only ASCII letters are touched, so the result does not depend on the C locale or the code
    // page.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

double CurrentDateSerial() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Taken from the same clock reading as the seconds, so both describe one instant.
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // The local calendar fields are converted as they stand, so the serial follows the host's time
  // zone: 18:00 local time gives a fraction of 0.75.
  const int64_t day =
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + kUnixEpochSerial;
  const double time_of_day = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                              (ms < 0 ? ms + 1000 : ms) / 1000.0) /
                             86400.0;
  return static_cast<double>(day) + time_of_day;
}

}  // namespace tarnwick
