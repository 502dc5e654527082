// The date functions: DATE, TIME, YEAR, MONTH, DAY, HOUR, MINUTE, SECOND,
// WEEKDAY, DATEVALUE and TIMEVALUE, and the text a date or time is read
// from (which VALUE reads too). Serials are the workbook's own system.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/host_conversions.h"
#include "formula/calculator.h"
#include "formula/date_serial.h"
#include "formula/function_ids.h"

namespace tarnwick {

namespace {

// Text becomes a serial in stages: SplitParts cuts it into numbers and words, TextSerial picks a
// date layout from the first three parts, and ReadTime must use up what remains. Serials hold days
// in the whole part and time of day in the fraction, so the two are simply added. TextValue tries
// plain numbers and percents before falling back to TextSerial, while CallDate asks it for a date
// or a time alone. CallDate also builds serials from numeric arguments and takes them apart again,
// returning a calculation code and setting the value on success.
constexpr const char* kMonthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The parts of a date or time text: numbers and words, with the separator
// before each.
struct TPart {
  bool Number;
  int64_t Value;
  std::string Word;  // upper case
  // Lets "2:30:15" be told from "2/30/15" once the text is split.
  char Before;       // the separator before it, or 0
};

// Parts are appended in text order, and any character outside ASCII letters, digits, spaces and
// the five punctuation marks fails the whole text.
bool SplitParts(const std::string& text, std::vector<TPart>& parts) {
  char separator = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      size_t end = i;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      // Nine digits at most keeps the conversion and the later arithmetic on the value far from
      // overflow.
      if (end - i > 9) return false;
      parts.push_back({true, std::atoll(text.substr(i, end - i).c_str()), {}, separator});
      separator = 0;
      i = end;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      size_t end = i;
      while (end < text.size() &&
             ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= 'a' && text[end] <= 'z')))
        ++end;
      parts.push_back({false, 0, UpperAscii(text.substr(i, end - i)), separator});
      separator = 0;
      i = end;
    } else if (c == ' ') {
      // A space never replaces punctuation already seen, while punctuation replaces a space, so in
      // "Mar 15, 2024" the year is preceded by ',' and not by ' '.
      if (!separator) separator = ' ';
      ++i;
    } else if (c == '/' || c == '-' || c == ':' || c == '.' || c == ',') {
      separator = c;
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// Only the first three letters are compared, so "MAR" and "MARCH" both give 3; 0 means no month.
// The word must already be upper case, as SplitParts leaves it.
int MonthOfName(const std::string& word) {
  for (int m = 0; m < 12; ++m)
    if (word.size() >= 3 && word.compare(0, 3, kMonthNames[m]) == 0) return m + 1;
  return 0;
}

// The time of parts from at on: h:mm[:ss[.fff]] [AM|PM]; true with nothing.
bool ReadTime(const std::vector<TPart>& parts, size_t at, double& fraction) {
  fraction = 0;
  if (at == parts.size()) return true;
  double seconds = 0;
  int fields = 0;
  // The first number may follow any separator, since a date can precede it, but minutes and
  // seconds must follow a colon. Hours have no upper limit here, so "30:00" gives 1.25 days.
  while (at < parts.size() && parts[at].Number && fields < 3 &&
         (fields == 0 || parts[at].Before == ':')) {
    seconds += static_cast<double>(parts[at].Value) * (fields == 0 ? 3600 : fields == 1 ? 60 : 1);
    if (fields > 0 && parts[at].Value >= 60) return false;
    ++fields;
    ++at;
  }
  if (at < parts.size() && parts[at].Number && parts[at].Before == '.' && fields == 3) {
    const std::string digits = std::to_string(parts[at].Value);
    seconds += static_cast<double>(parts[at].Value) / std::pow(10, digits.size());
    ++at;
  }
  // A lone hour is acceptable only when a word follows, as in "2 PM"; the branch below then
  // insists that the word is AM or PM.
  if (fields < 2 && !(fields == 1 && at < parts.size() && !parts[at].Number)) return false;
  const double hours = std::floor(seconds / 3600);
  if (at < parts.size() && !parts[at].Number &&
      (parts[at].Word == "AM" || parts[at].Word == "PM")) {
    if (hours > 12 || hours == 0) return false;
    // Twelve counts as hour zero of its half day: "12:30 AM" becomes 0:30, and "12:30 PM" drops to
    // 0:30 and then gains twelve hours back.
    if (hours == 12) seconds -= 12 * 3600;
    if (parts[at].Word == "PM") seconds += 12 * 3600;
    ++at;
  } else if (fields < 2) {
    return false;
  }
  // Leftover parts mean the text is not purely a time, so an unknown trailing word is rejected
  // here.
  if (at != parts.size()) return false;
  fraction = seconds / 86400;
  return true;
}

// A date's year as written: two digits take 1930-2029.
int64_t FullYear(const TPart& part) {
  // 29 gives 2029 and 30 gives 1930.
  if (part.Value < 100 && part.Word.empty())
    return part.Value < 30 ? 2000 + part.Value : 1900 + part.Value;
  return part.Value;
}

}  // namespace

// A date and optional time ("2024-03-15", the host's day and month order
// with "/", "-" or ".", "15 Mar 2024", "Mar 15, 2024") or a time alone
// ("14:30", "2:30:15 PM"): its serial, false when text is neither.
bool TXLSCalculator::TextSerial(const std::string& text, bool dateWanted, bool timeWanted,
                                double& serial) {
  std::vector<TPart> parts;
  if (!SplitParts(text, parts) || parts.empty()) return false;
  const bool date1904 = workbook_.Date1904();
  // The pattern "M/d/yyyy" makes 03/04/2024 the 4th of March, and "dd.MM.yyyy" makes it the 3rd of
  // April.
  const bool monthFirst = HostSettings().ShortDatePattern.find_first_of("Mm") <
                          HostSettings().ShortDatePattern.find('d');
  int64_t year = 0;
  int64_t month = 0;
  int64_t day = 0;
  size_t at = 0;
  bool hasDate = false;
  // Without the colon test, "2:30:15" would pass the equal-separator test below and be taken for a
  // date.
  if (parts.size() >= 3 && parts[1].Before != ':') {
    const TPart& a = parts[0];
    const TPart& b = parts[1];
    const TPart& c = parts[2];
    // A first number above 31 cannot be a day or a month, so it is the year whatever the host's
    // order.
    if (a.Number && b.Number && c.Number && a.Value > 31 && b.Before == c.Before &&
        b.Before != ' ') {  // year first
      year = a.Value;
      month = b.Value;
      day = c.Value;
      hasDate = true;
    } else if (a.Number && b.Number && c.Number && b.Before == c.Before && b.Before != ' ' &&
               b.Before != ',') {
      year = FullYear(c);
      month = monthFirst ? a.Value : b.Value;
      day = monthFirst ? b.Value : a.Value;
      hasDate = true;
    } else if (a.Number && !b.Number && c.Number && MonthOfName(b.Word)) {  // 15 Mar 2024
      day = a.Value;
      month = MonthOfName(b.Word);
      year = FullYear(c);
      hasDate = true;
    } else if (!a.Number && b.Number && c.Number && MonthOfName(a.Word)) {  // Mar 15, 2024
      month = MonthOfName(a.Word);
      day = b.Value;
      year = FullYear(c);
      hasDate = true;
    }
    // The time, if there is one, starts after the three date parts; with no date it starts at the
    // first part.
    if (hasDate) at = 3;
  }
  double date = 0;
  if (hasDate) {
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 9999) return false;
    // The day must exist in its month (29 February 1900 does in the 1900
    // system).
    double next = 0;
    if (!SerialOfDate(year, month, day, date1904, date)) return false;
    // Day 0 of the next month stands for the last day of this one. For 31 April that is 30 April,
    // which lies before the requested date, so the text is refused. Days up to 28 exist in every
    // month and skip the test.
    if (day > 28 && (!SerialOfDate(year, month + 1, 0, date1904, next) || next < date))
      return false;
  }
  double time = 0;
  if (!ReadTime(parts, at, time)) return false;
  if (!hasDate && at == 0 && parts.size() < 2) return false;
  if (dateWanted && !hasDate) return false;
  // A caller wanting only the time gets it without the date's days, even when the text has both.
  serial = (timeWanted && !dateWanted) ? time : date + time;
  return true;
}

// VALUE: a number in host notation, a percent, a date or a time.
int TXLSCalculator::TextValue(const std::string& text, TXLSVariant& value) {
  double x = 0;
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (TextToNumber(trimmed, x) && std::isfinite(x)) {
    value = TXLSVariant::Double(x);
    return kCalcOk;
  }
  // Trimming may have left nothing, so emptiness is tested before the last character is read.
  // "12%" gives 0.12.
  if (!trimmed.empty() && trimmed.back() == '%' &&
      TextToNumber(trimmed.substr(0, trimmed.size() - 1), x) && std::isfinite(x)) {
    value = TXLSVariant::Double(x / 100);
    return kCalcOk;
  }
  if (TextSerial(trimmed, false, false, x)) {
    value = TXLSVariant::Double(x);
    return kCalcOk;
  }
  return kCalcWrongValue;
}

// DATE, TIME, DATEVALUE and TIMEVALUE return from inside the first switch; the functions that take
// a serial apart fall through to the shared checks after it.
int TXLSCalculator::CallDate(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  const int count = node.Count;
  const int function = node.Function;
  const bool date1904 = workbook_.Date1904();
  double x = 0;
  int code = kCalcOk;
  switch (function) {
    case kDate:
    case kTime: {
      if (count != 3) return kCalcWrongValue;
      double parts[3] = {};
      for (int i = 0; i < 3 && code == kCalcOk; ++i)
        code = ArgNumber(sheetIndex, tokens, index, i, parts[i]);
      if (code != kCalcOk) return code;
      for (double& part : parts) {
        // The limit is applied before the conversion to integers below, so that conversion stays
        // in range.
        if (std::fabs(part) > 1e9) return kCalcArithmeticFault;
        part = std::trunc(part);
      }
      if (function == kTime) {
        const double seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
        // Only the total has to be non-negative: TIME(1,-30,0) is 1800 seconds, a valid half hour.
        if (seconds < 0) return kCalcArithmeticFault;
        // Whole days are dropped, so TIME(25,0,0) equals TIME(1,0,0).
        value = TXLSVariant::Double(std::fmod(seconds, 86400) / 86400);
        return kCalcOk;
      }
      auto year = static_cast<int64_t>(parts[0]);
      // Years below 1900 are offsets here, unlike in date texts: DATE(24,1,1) falls in 1924, while
      // a text year of 24 means 2024.
      if (year >= 0 && year < 1900) year += 1900;
      double serial = 0;
      if (!SerialOfDate(year, static_cast<int64_t>(parts[1]), static_cast<int64_t>(parts[2]),
                        date1904, serial))
        return kCalcArithmeticFault;
      value = TXLSVariant::Double(serial);
      return kCalcOk;
    }
    case kDateValue:
    case kTimeValue: {
      if (count != 1) return kCalcWrongValue;
      std::string text;
      code = ArgText(sheetIndex, tokens, index, 0, text);
      if (code != kCalcOk) return code;
      double serial = 0;
      if (!TextSerial(text, function == kDateValue, function == kTimeValue, serial))
        return kCalcWrongValue;
      // DATEVALUE discards a time written after the date, and TIMEVALUE discards whole days, so
      // "30:00" yields 0.25.
      value = TXLSVariant::Double(function == kDateValue ? std::floor(serial)
                                                         : serial - std::floor(serial));
      return kCalcOk;
    }
    default:
      break;
  }
  if (count < 1 || count > (function == kWeekday ? 2 : 1)) return kCalcWrongValue;
  code = ArgNumber(sheetIndex, tokens, index, 0, x);
  if (code != kCalcOk) return code;
  if (x < 0) return kCalcArithmeticFault;
  if (function == kHour || function == kMinute || function == kSecond) {
    const int seconds = SecondsOfSerial(x);
    // For 52215 seconds the parts are 14, 30 and 15.
    const int part = function == kHour     ? seconds / 3600
                     : function == kMinute ? seconds / 60 % 60
                                           : seconds % 60;
    value = TXLSVariant::Double(part);
    return kCalcOk;
  }
  TXLSCivilDate date{};
  if (!DateOfSerial(x, date1904, date)) return kCalcArithmeticFault;
  switch (function) {
    case kYear:
      value = TXLSVariant::Double(date.Year);
      return kCalcOk;
    case kMonth:
      value = TXLSVariant::Double(date.Month);
      return kCalcOk;
    case kDay:
      value = TXLSVariant::Double(date.Day);
      return kCalcOk;
    default: {  // kWeekday
      double type = 1;
      if (count == 2) {
        code = ArgNumber(sheetIndex, tokens, index, 1, type);
        if (code != kCalcOk) return code;
      }
      // Sunday is 0 here. Type 1 numbers Sunday to Saturday 1 to 7; adding 6 modulo 7 moves the
      // start to Monday, so Sunday becomes 7 under type 2 and 6 under type 3.
      const int sunday0 = WeekdayOfSerial(x, date1904);
      const int kind = static_cast<int>(std::trunc(type));
      if (kind == 1)
        value = TXLSVariant::Double(sunday0 + 1);
      else if (kind == 2)
        value = TXLSVariant::Double((sunday0 + 6) % 7 + 1);
      else if (kind == 3)
        value = TXLSVariant::Double((sunday0 + 6) % 7);
      else
        return kCalcArithmeticFault;
      return kCalcOk;
    }
  }
}

}  // namespace tarnwick
