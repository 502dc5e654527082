// Date serials as text in the host's short date and time formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <locale>
#include <string>

#include "base/host_conversions.h"
#include "conversions/host_settings_fixture.h"

namespace tarnwick {
namespace {

using DateTextTest = HostSettingsTest;

// Turns date serials into text under several date and time patterns, and derives such patterns
// from locales. Fixture tests start from the default settings, change them where needed and then
// compare DateToText with the expected words. Small locale facets stand in for hosts that write
// numbers and dates differently, so the outcome does not hang on the locales installed. The last
// test sets LC_ALL itself and puts it back.
struct DateCase {
  double serial;
  const char* text;
};

// The whole part counts days from 12/30/1899 and the fraction is the time of day: 0.5625 * 24 =
// 13.5, or 1:30 PM. A midnight time is dropped after a date, and a zero date part is dropped, so
// serial 0 still shows its time. For -1.25 the whole part is cut toward zero to -1, and 0.25 gives
// 6:00.
TEST_F(DateTextTest, MonthDayYear) {
  const DateCase cases[] = {
      {45366, "3/15/2024"},
      {45366.5625, "3/15/2024 1:30:00 PM"},
      {45366.25, "3/15/2024 6:00:00 AM"},
      {45366 + 1.0 / 86400, "3/15/2024 12:00:01 AM"},
      {45366.999999999, "3/16/2024"},  // rounds to the next midnight
      {0.5625, "1:30:00 PM"},
      {0.5, "12:00:00 PM"},
      {0, "12:00:00 AM"},  // date part 0: only the time
      {1, "12/31/1899"},
      {2, "1/1/1900"},
      {60, "2/28/1900"},
      {61, "3/1/1900"},
      {36526, "1/1/2000"},
      {-1, "12/29/1899"},
      {-1.25, "12/29/1899 6:00:00 AM"},  // the fraction's magnitude is the time
      {-0.5, "12:00:00 PM"},
      {2958465, "12/31/9999"},
      {-693593, "1/1/0001"},
  };
  for (const DateCase& c : cases) EXPECT_EQ(DateToText(c.serial), c.text) << c.serial;
}

TEST_F(DateTextTest, DayMonthYear) {
  Use([](THostSettings& s) {
    s.ShortDatePattern = "dd.MM.yyyy";
    s.TimePattern = "HH:mm:ss";
  });
  const DateCase cases[] = {
      {45366, "15.03.2024"},
      {45366.5625, "15.03.2024 13:30:00"},
      {45366.25, "15.03.2024 06:00:00"},
      {0.5625, "13:30:00"},
      {2, "01.01.1900"},
  };
  for (const DateCase& c : cases) EXPECT_EQ(DateToText(c.serial), c.text) << c.serial;
}

// Text in single quotes is copied as it stands, a doubled letter pads to two digits, and a single
// t gives only the first letter of AM or PM.
TEST_F(DateTextTest, PatternElements) {
  struct Case {
    const char* date_pattern;
    const char* time_pattern;
    const char* text;  // for 45366.5625 (2024-03-15 13:30)
  };
  const Case cases[] = {
      {"yyyy-MM-dd", "H:mm", "2024-03-15 13:30"},
      {"yy/M/d", "hh:mm t", "24/3/15 01:30 P"},
      {"d 'de' M", "h 'h' mm", "15 de 3 1 h 30"},
      {"M/d/yyyy", "h:mm:ss tt", "3/15/2024 1:30:00 PM"},
  };
  for (const Case& c : cases) {
    // Use takes a plain function pointer, which a lambda capturing c cannot become, so the
    // settings are built here.
    THostSettings settings = DefaultHostSettings();
    settings.ShortDatePattern = c.date_pattern;
    settings.TimePattern = c.time_pattern;
    SetHostSettings(settings);
    EXPECT_EQ(DateToText(45366.5625), c.text) << c.date_pattern;
  }
}

// These lie one day past each end of the calendar, 12/31/9999 and 1/1/0001, or much further out,
// and come back in general number notation.
TEST_F(DateTextTest, SerialsOutsideTheCalendarAreGivenAsNumbers) {
  const DateCase cases[] = {
      {2958466, "2958466"},
      {-693594, "-693594"},
      {-1e9, "-1000000000"},
      {1e300, "1E300"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {std::nan(""), "NAN"},
  };
  for (const DateCase& c : cases) EXPECT_EQ(DateToText(c.serial), c.text) << c.text;
}

std::string LocalDate(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
  return text;
}

TEST_F(DateTextTest, CurrentDateSerialIsTodayInLocalTime) {
  Use([](THostSettings& s) { s.ShortDatePattern = "yyyy-MM-dd"; });
  // The clock is read on both sides of the call. If midnight passes in between, neither date is
  // sure to be the one CurrentDateSerial saw, so the test is skipped.
  const std::time_t before = std::time(nullptr);
  const double now = CurrentDateSerial();
  const std::time_t after = std::time(nullptr);
  if (LocalDate(before) != LocalDate(after)) GTEST_SKIP() << "the date changed meanwhile";
  const double today = std::floor(now);
  EXPECT_EQ(DateToText(today), LocalDate(before));
  EXPECT_GE(now - today, 0.0);
  EXPECT_LT(now - today, 1.0);
}

// Locales that write numbers and dates as a day/month/year host does.
struct TCommaPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

// Writes a date only for the x conversion, from a layout such as "dmy": with '.' and padding, 5
// March 2024 becomes 05.03.2024. The layout pointer is kept, not the text, so it must outlive the
// locale; the string literals used here do.
class TDatesAs : public std::time_put<char> {
 public:
  // layout: "dmy" or "ymd" with the separator and whether to pad.
  TDatesAs(const char* layout, char separator, bool pad)
      : layout_(layout), separator_(separator), pad_(pad) {}

 protected:
  iter_type do_put(iter_type out, std::ios_base&, char, const std::tm* t, char format,
                   char) const override {
    if (format != 'x') return out;
    std::string text;
    for (const char* part = layout_; *part; ++part) {
      if (part != layout_) text += separator_;
      // tm_mon counts from 0 and tm_year from 1900. Any letter other than d or m yields the year.
      const int value = *part == 'd'   ? t->tm_mday
                        : *part == 'm' ? t->tm_mon + 1
                                       : t->tm_year + 1900;
      if (pad_ && value < 10) text += '0';
      text += std::to_string(value);
    }
    for (char c : text) *out++ = c;
    return out;
  }

 private:
  const char* layout_;
  char separator_;
  bool pad_;
};

TEST(HostSettingsFor, TakesSeparatorAndDateOrderFromTheLocales) {
  struct Case {
    const char* layout;
    char separator;
    bool pad;
    const char* pattern;
  };
  const Case cases[] = {
      {"dmy", '.', true, "dd'.'MM'.'yyyy"},
      {"dmy", '/', false, "d'/'M'/'yyyy"},
      {"ymd", '-', true, "yyyy'-'MM'-'dd"},
      {"mdy", '/', true, "M/d/yyyy"},  // month first keeps the default
  };
  // The locale takes ownership of a facet made with new and deletes it with the last locale that
  // uses it, so there is no delete here.
  const std::locale numeric(std::locale::classic(), new TCommaPoint);
  // Padded numbers give doubled letters and the separator comes out quoted. The month-first case
  // is padded too, yet its pattern has single letters, which shows that the default was kept.
  for (const Case& c : cases) {
    const std::locale time(std::locale::classic(), new TDatesAs(c.layout, c.separator, c.pad));
    const THostSettings settings = HostSettingsFor(numeric, time);
    EXPECT_EQ(settings.DecimalSeparator, ',');
    EXPECT_EQ(settings.ShortDatePattern, c.pattern) << c.layout;
    EXPECT_EQ(settings.TimePattern, DefaultHostSettings().TimePattern);
  }
}

TEST(HostSettingsFor, DatesThatAreNotThreeNumbersKeepTheDefault) {
  const std::locale time(std::locale::classic(), new TDatesAs("dm", '.', false));
  EXPECT_EQ(HostSettingsFor(std::locale::classic(), time).ShortDatePattern, "M/d/yyyy");
  EXPECT_EQ(HostSettingsFor(std::locale::classic(), time).DecimalSeparator, '.');
}

TEST_F(DateTextTest, DayMonthYearLocaleFormatsTheWayItWritesDates) {
  const std::locale time(std::locale::classic(), new TDatesAs("dmy", '.', true));
  SetHostSettings(HostSettingsFor(std::locale::classic(), time));
  EXPECT_EQ(DateToText(45366), "15.03.2024");
}

TEST(HostSettingsFromLocale, PlainOrUnknownLocalesKeepTheDefaults) {
  const char* saved = std::getenv("LC_ALL");
  // setenv may invalidate the pointer getenv returned, so the value is copied before the loop
  // changes it.
  const std::string saved_value = saved ? saved : "";
  for (const char* name : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
    setenv("LC_ALL", name, 1);
    const THostSettings settings = HostSettingsFromLocale();
    const THostSettings defaults = DefaultHostSettings();
    EXPECT_EQ(settings.DecimalSeparator, '.') << name;
    EXPECT_EQ(settings.ShortDatePattern, defaults.ShortDatePattern) << name;
    EXPECT_EQ(settings.TimePattern, defaults.TimePattern) << name;
    EXPECT_EQ(settings.CodePage, defaults.CodePage) << name;
  }
  // An unset variable differs from an empty one, so it is removed again rather than set to "". The
  // checks above are EXPECTs, which do not leave the test before this point.
  if (saved) {
    setenv("LC_ALL", saved_value.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace tarnwick
