// The host's text, number and date conversions, gathered in one place: the
// 8-bit code page between wide text and 8-bit text, numbers, dates and
// logical values as text, text read as a number, and the current date.
//
// What a Windows host takes from its ANSI code page and user locale is held
// here in THostSettings; the defaults reproduce a Western Windows host
// (Windows-1252, "." as decimal separator, month/day/year dates, 12-hour
// times). Date serials count days since 1899-12-30, the fraction being the
// time of day.
#pragma once

#include <array>
#include <locale>
#include <string>
#include <string_view>

namespace tarnwick {

struct THostSettings {
  // The wide code unit of every byte of the 8-bit code page.
  std::array<char16_t, 256> CodePage{};
  char DecimalSeparator = '.';
  // Patterns in the host's notation: d/dd day, M/MM month, yy/yyyy year,
  // h/hh 12-hour and H/HH 24-hour hour, m/mm minute, s/ss second, tt the
  // AM/PM designator (t its first letter), text in single quotes literal,
  // any other character as it is.
  std::string ShortDatePattern = "M/d/yyyy";
  std::string TimePattern = "h:mm:ss tt";
  std::string AmDesignator = "AM";
  std::string PmDesignator = "PM";
};

// The settings every conversion uses; DefaultHostSettings until set.
const THostSettings& HostSettings();
void SetHostSettings(const THostSettings& settings);

// Windows-1252, ".", M/d/yyyy, h:mm:ss tt.
THostSettings DefaultHostSettings();
// The defaults with the decimal separator of numeric and, when time writes
// its dates (%x) day/month/year or year/month/day, a short date in that
// order with its separators and padding.
THostSettings HostSettingsFor(const std::locale& numeric, const std::locale& time);
// HostSettingsFor the locales named for numbers and for times by LC_ALL,
// LC_NUMERIC / LC_TIME or LANG in the environment, else by the current C
// locale. C, POSIX and locales the host does not have give the defaults.
THostSettings HostSettingsFromLocale();

// One code unit per byte through the code page.
std::u16string AnsiToWide(std::string_view text);
// Back through the code page; a character without a byte becomes "?".
std::string WideToAnsi(std::u16string_view text);

// General decimal text: 15 significant digits, fixed notation for 0 and for
// magnitudes from 0.0001 below 1E15, else scientific ("1E-5", "1E20").
std::string NumberToText(double x);
// Reads text in host notation (the settings' decimal separator, optional
// sign and exponent, surrounding blanks allowed). False when text is no
// number or out of the range of a double.
bool TextToNumber(std::string_view text, double& value);

// The short date, with the time appended when it is not midnight; only the
// time when the date part is 0. A serial outside the years 1 to 9999, or
// not finite, is given as a number by NumberToText.
std::string DateToText(double serial);
std::string BoolToText(bool value);  // "True" / "False"
// a-z to A-Z, every other byte unchanged.
std::string UpperAscii(std::string_view text);

// The local date and time as a date serial.
double CurrentDateSerial();

}  // namespace tarnwick
