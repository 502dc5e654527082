// Number-format codes.
#include "formula/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/host_conversions.h"
#include "formula/date_serial.h"

namespace tarnwick {

namespace {

// Turns a number into text by a format code and rounds to decimals. FormatNumber splits the code
// into sections, picks one by the number's sign and reads it into a list of items. A list with a
// date, elapsed or AM/PM item goes to FormatDate, which rounds the serial once and then writes
// item by item. Any other list goes to FormatPlain, which gathers the placeholders into a TLayout,
// lets Digits build the number's text and sets it among the literals. MarkMinutes has to run
// before DateCode, because an "m" counts as a month until it is marked.
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Indexed by the result of WeekdayOfSerial, so 0 has to mean Sunday there.
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// at must not exceed text.size(), or the unsigned subtraction wraps around.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != Lower(word[i])) return false;
  return true;
}

struct TItem {
  enum TKind {
    kLiteral,
    kDigit,
    kPoint,
    kComma,
    kPercent,
    kExponent,
    kDate,
    kElapsed,
    kAmPm,
    kGeneral,
    kTextAt
  };
  TKind Kind;
  std::string Text;  // a literal's text; a date code's letter repeated; "AM/PM" or "A/P"
  char Letter = 0;   // a digit's placeholder, an exponent's sign, a date code's letter
  // Set by MarkMinutes on an "m" code that shows minutes instead of the month.
  bool Minute = false;
};

std::vector<TItem> ReadSection(std::string_view s) {
  std::vector<TItem> items;
  auto literal = [&items](std::string text) {
    if (!items.empty() && items.back().Kind == TItem::kLiteral)
      items.back().Text += text;
    else
      items.push_back({TItem::kLiteral, std::move(text)});
  };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const char lower = Lower(c);
    if (c == '"') {
      // Without a closing quote the rest of the section is literal text.
      const size_t end = s.find('"', i + 1);
      literal(
          std::string(s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1)));
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '\\' || c == '_' || c == '*') {
      // "\" shows the next character itself, "_" shows one blank in its place and "*" drops it. At
      // the end of the section nothing is added, and i passes the end, which the loop test allows.
      if (i + 1 < s.size() && c != '*') literal(c == '_' ? " " : std::string(1, s[i + 1]));
      i += 2;
    } else if (c == '[') {
      const size_t end = s.find(']', i);
      const std::string_view inside =
          s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1);
      const char first = inside.empty() ? 0 : Lower(inside[0]);
      // Only one letter repeated, as in "[hh]", is an elapsed code. Bracketed text that is neither
      // this nor starts with "$", such as "[Red]", leaves no item.
      if ((first == 'h' || first == 'm' || first == 's') &&
          inside.find_first_not_of(inside[0]) == std::string_view::npos) {
        items.push_back({TItem::kElapsed, std::string(inside), first});
      } else if (first == '$') {
        // "[$EUR-407]" gives "EUR" and "[$-409]" an empty literal. Without a "-" the count becomes
        // npos - 1, which substr cuts to the rest of the text.
        const std::string_view symbol = inside.substr(1, inside.find('-') - 1);
        literal(std::string(symbol));
      }
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '0' || c == '#' || c == '?') {
      items.push_back({TItem::kDigit, {}, c});
      ++i;
    } else if (c == '.') {
      items.push_back({TItem::kPoint, {}});
      ++i;
    } else if (c == ',') {
      items.push_back({TItem::kComma, {}});
      ++i;
    } else if (c == '%') {
      items.push_back({TItem::kPercent, {}});
      ++i;
    } else if (lower == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      // An "e" without a sign after it does not get here and ends as a literal.
      items.push_back({TItem::kExponent, {}, s[i + 1]});
      i += 2;
    } else if (StartsWithNoCase(s, i, "general")) {
      items.push_back({TItem::kGeneral, {}});
      i += 7;
    } else if (StartsWithNoCase(s, i, "am/pm")) {
      // Has to be recognised at its "a"; otherwise the "m" after it would be read as a month code.
      items.push_back({TItem::kAmPm, "AM/PM"});
      i += 5;
    } else if (StartsWithNoCase(s, i, "a/p")) {
      items.push_back({TItem::kAmPm, "A/P"});
      i += 3;
    } else if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') {
      size_t end = i;
      while (end < s.size() && Lower(s[end]) == lower) ++end;
      // The length of the run selects the form shown, and the letter is stored in lower case for
      // the comparisons later on.
      items.push_back({TItem::kDate, std::string(end - i, lower), lower});
      i = end;
    } else if (c == '@') {
      items.push_back({TItem::kTextAt, {}});
      ++i;
    } else {
      literal(std::string(1, c));
      ++i;
    }
  }
  return items;
}

// Splits at ";" outside quotes and after "\".
std::vector<std::string_view> Sections(std::string_view format) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '"') quoted = !quoted;
    if (!quoted && format[i] == '\\') ++i;
    if (!quoted && i < format.size() && format[i] == ';') {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  // Added even when empty, so there is at least one section and FormatNumber can index the first.
  sections.push_back(format.substr(start));
  return sections;
}

// One such item makes the whole section a date, even beside digit placeholders as in "ss.00".
bool IsDateSection(const std::vector<TItem>& items) {
  for (const TItem& item : items)
    if (item.Kind == TItem::kDate || item.Kind == TItem::kElapsed || item.Kind == TItem::kAmPm)
      return true;
  return false;
}

std::string Padded(int64_t value, size_t width) {
  // The width is a minimum: 7 in width 2 gives "07", 123 stays "123".
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Marks each "m" that stands for minutes: after an hour or before a
// second (the nearest date or elapsed code either way).
void MarkMinutes(std::vector<TItem>& items) {
  const auto isCode = [](const TItem& item) {
    return item.Kind == TItem::kDate || item.Kind == TItem::kElapsed;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    TItem& item = items[i];
    // Three or more letters are a month's name or initial, whatever stands beside them.
    if (item.Kind != TItem::kDate || item.Letter != 'm' || item.Text.size() > 2) continue;
    for (size_t j = i; j-- > 0;) {
      if (!isCode(items[j])) continue;
      // Only the nearest code counts. In "yyyy-mm-dd hh:mm" the first "mm" has a year before it
      // and a day after it and stays a month; the second follows an hour and becomes minutes.
      item.Minute = items[j].Letter == 'h';
      break;
    }
    for (size_t j = i + 1; j < items.size() && !item.Minute; ++j) {
      if (!isCode(items[j])) continue;
      item.Minute = items[j].Letter == 's';
      break;
    }
  }
}

// The decimals of the seconds shown ("ss.00"), at most 3.
int SecondDecimals(const std::vector<TItem>& items) {
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].Kind != TItem::kPoint || items[i - 1].Kind != TItem::kDate ||
        items[i - 1].Letter != 's')
      continue;
    size_t j = i + 1;
    while (j < items.size() && items[j].Kind == TItem::kDigit && items[j].Letter == '0') ++j;
    // j - i - 1 is the number of zeros after the point, 2 for "ss.00".
    return static_cast<int>(std::min<size_t>(j - i - 1, 3));
  }
  return 0;
}

// The moment a date format shows: the serial rounded to the shown part of
// a second.
struct TMoment {
  TXLSCivilDate Date;
  double Days;
  double TotalSeconds;
  int64_t SecondOfDay;
  int64_t Fraction;  // of the second, in the decimals shown
  bool TwelveHours;
};

std::string DateCode(const TItem& item, const TMoment& m, bool date1904) {
  const size_t n = item.Text.size();
  const int hour = static_cast<int>(m.SecondOfDay / 3600);
  switch (item.Letter) {
    case 'y':
      // One or two letters show the last two digits, 2024 as "24"; longer runs show the full year.
      return n <= 2 ? Padded(m.Date.Year % 100, 2) : Padded(m.Date.Year, 4);
    case 'm':
      if (item.Minute) return Padded(m.SecondOfDay / 60 % 60, n);
      if (n <= 2) return Padded(m.Date.Month, n);
      if (n == 3) return std::string(kMonths[m.Date.Month - 1]).substr(0, 3);
      if (n == 4) return kMonths[m.Date.Month - 1];
      // Five or more letters show the month's initial.
      return std::string(1, kMonths[m.Date.Month - 1][0]);
    case 'd': {
      if (n <= 2) return Padded(m.Date.Day, n);
      const std::string day = kDays[WeekdayOfSerial(m.Days, date1904)];
      return n == 3 ? day.substr(0, 3) : day;
    }
    case 'h': {
      // On the 12-hour clock hours 0 and 12 both show as 12, and 13 as 1.
      const int shown = m.TwelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
      return Padded(shown, std::min<size_t>(n, 2));
    }
    default:  // 's'
      return Padded(m.SecondOfDay % 60, std::min<size_t>(n, 2));
  }
}

bool FormatDate(double x, std::vector<TItem>& items, bool date1904, std::string& text) {
  MarkMinutes(items);
  const int decimals = SecondDecimals(items);
  if (x < 0) return false;
  TMoment m{};
  // An AM/PM mark changes the hour codes before it as well, so it is looked for before any text is
  // written.
  for (const TItem& item : items) m.TwelveHours |= item.Kind == TItem::kAmPm;
  const double perSecond = std::pow(10, decimals);
  // Rounds in the smallest unit shown before splitting into day and time, so that a carry reaches
  // the date. Without decimals, 1.999999999 is 172799.99991 seconds, rounds to 172800 and shows as
  // day 2 at 0:00:00.
  const double units = std::floor(x * 86400 * perSecond + 0.5);
  m.TotalSeconds = std::floor(units / perSecond);
  m.Days = std::floor(m.TotalSeconds / 86400);
  m.SecondOfDay = static_cast<int64_t>(m.TotalSeconds - m.Days * 86400);
  // For "ss.00" and 1.257 seconds, units is 126 and TotalSeconds 1, which leaves 26.
  m.Fraction = static_cast<int64_t>(units - m.TotalSeconds * perSecond);
  // text is cleared only after this test, so a failure leaves the caller's string as it was.
  if (!DateOfSerial(m.Days, date1904, m.Date)) return false;
  text.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem& item = items[i];
    switch (item.Kind) {
      case TItem::kLiteral:
        text += item.Text;
        break;
      case TItem::kElapsed: {
        // Elapsed codes count from serial 0 and do not wrap at a day: 1.5 shows as 36 under "[h]",
        // where a plain "h" shows 12.
        const double total = item.Letter == 'h'   ? std::floor(m.TotalSeconds / 3600)
                             : item.Letter == 'm' ? std::floor(m.TotalSeconds / 60)
                                                  : m.TotalSeconds;
        text += Padded(static_cast<int64_t>(total), item.Text.size());
        break;
      }
      case TItem::kAmPm: {
        const bool pm = m.SecondOfDay >= 12 * 3600;
        text += item.Text == "A/P" ? (pm ? "P" : "A") : (pm ? "PM" : "AM");
        break;
      }
      case TItem::kPoint:
        text += '.';
        if (decimals > 0 && i > 0 && items[i - 1].Kind == TItem::kDate &&
            items[i - 1].Letter == 's') {
          text += Padded(m.Fraction, static_cast<size_t>(decimals));
          // Steps over the zero placeholders that the fraction has just filled.
          i += static_cast<size_t>(decimals);
        }
        break;
      case TItem::kDate:
        text += DateCode(item, m, date1904);
        break;
      default:
        break;
    }
  }
  return true;
}

// What a number section asks for: its placeholders before and after the
// point and in the exponent, grouping, thousands scaling, percent, and
// where the digits stand among the literals.
struct TLayout {
  std::string IntegerPlaces;
  std::string FractionPlaces;
  std::string ExponentPlaces;
  char ExponentSign = 0;
  bool Point = false;
  bool Grouping = false;
  int ScaleDown = 0;
  int Percents = 0;
  bool General = false;
  size_t FirstDigit;
  size_t LastDigit = 0;
};

TLayout ReadLayout(const std::vector<TItem>& items) {
  TLayout l;
  // One past the last item means that no placeholder was found; FormatPlain tests for it.
  l.FirstDigit = items.size();
  const auto digitsAt = [&l](size_t i) {
    l.FirstDigit = std::min(l.FirstDigit, i);
    l.LastDigit = std::max(l.LastDigit, i);
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem& item = items[i];
    switch (item.Kind) {
      case TItem::kDigit:
        (l.ExponentSign ? l.ExponentPlaces
         : l.Point      ? l.FractionPlaces
                        : l.IntegerPlaces) += item.Letter;
        digitsAt(i);
        break;
      case TItem::kPoint:
        if (!l.ExponentSign) l.Point = true;
        digitsAt(i);
        break;
      case TItem::kComma: {
        const bool digitAfter = i + 1 < items.size() && items[i + 1].Kind == TItem::kDigit;
        // A comma between integer placeholders groups; one after the last placeholder divides by
        // 1000. "#,##0," does both and shows 1234567 as "1,235". A comma before the first
        // placeholder has no effect.
        if (!l.Point && !l.IntegerPlaces.empty() && digitAfter)
          l.Grouping = true;
        else if (!l.IntegerPlaces.empty() || !l.FractionPlaces.empty())
          ++l.ScaleDown;
        break;
      }
      case TItem::kPercent:
        ++l.Percents;
        break;
      case TItem::kExponent:
        l.ExponentSign = item.Letter;
        digitsAt(i);
        break;
      case TItem::kGeneral:
        l.General = true;
        digitsAt(i);
        break;
      default:
        break;
    }
  }
  return l;
}

// The whole digits with the integer places' zeros ("0") and blanks ("?")
// in front, and the grouping.
std::string WholePart(std::string whole, const TLayout& l) {
  // Zero has no whole digits of its own: "#.00" shows 0.5 as ".50", while a "0" place brings the
  // digit back through the padding below.
  if (whole == "0") whole.clear();
  const std::string& places = l.IntegerPlaces;
  // The places from the first "0" or "?" on must be filled, so "##00" needs two; with "#" alone
  // the result is 0.
  const size_t shown = places.size() - std::min(places.size(), places.find_first_of("0?"));
  if (whole.size() < shown) {
    std::string pad;
    // Walks the required places that the digits do not reach: 5 in "?00" gets a blank and a zero,
    // " 05".
    for (size_t k = places.size() - shown; k < places.size() - whole.size(); ++k)
      pad += places[k] == '?' ? ' ' : '0';
    whole = pad + whole;
  }
  if (!l.Grouping) return whole;
  std::string grouped;
  const size_t start = whole.find_first_not_of(' ');
  for (size_t k = 0; k < whole.size(); ++k) {
    grouped += whole[k];
    const size_t left = whole.size() - k - 1;
    // A comma follows wherever a multiple of three digits remains, as in "1,234,567". The test
    // against start keeps commas out of the padding blanks.
    if (start != std::string::npos && k >= start && left > 0 && left % 3 == 0) grouped += ',';
  }
  return grouped;
}

// The digits of a non-negative value as the layout shows them.
std::string Digits(double value, const TLayout& l) {
  const int decimals = static_cast<int>(l.FractionPlaces.size());
  int exponent = 0;
  // Zero has no logarithm, so it skips the scaling and shows exponent 0.
  if (l.ExponentSign && value != 0) {
    const int integerDigits = std::max(1, static_cast<int>(l.IntegerPlaces.size()));
    // 12345 in "0.00E+00" has floor(log10) 4 and one integer digit, so the exponent is 4, the
    // mantissa 1.23 and the text "1.23E+04".
    exponent = static_cast<int>(std::floor(std::log10(value))) - (integerDigits - 1);
    double mantissa = RoundDecimal(value / std::pow(10, exponent), decimals);
    // Rounding can add a digit: 9.999 with two decimals becomes 10.00, so the exponent rises by
    // one and the mantissa is taken again as 1.00.
    if (mantissa >= std::pow(10, integerDigits)) {
      ++exponent;
      mantissa = RoundDecimal(value / std::pow(10, exponent), decimals);
    }
    value = mantissa;
  } else {
    value = RoundDecimal(value, decimals);
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  const std::string digits = buffer;
  const size_t dot = digits.find('.');
  std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
  // Trailing "#" places drop zeros, "?" places show blanks.
  for (size_t k = l.FractionPlaces.size(); k-- > 0;) {
    // Works from the right and stops at the first non-zero digit or "0" place: 1.5 in "0.0##"
    // starts with the fraction "500" and keeps "5".
    if (fraction[k] != '0' || l.FractionPlaces[k] == '0') break;
    if (l.FractionPlaces[k] == '#')
      fraction.erase(k, 1);
    else
      fraction[k] = ' ';
  }
  std::string number = WholePart(digits.substr(0, dot), l);
  // The point stays even when its digits are all dropped: 2 in "0.##" shows as "2.".
  if (l.Point) number += '.' + fraction;
  if (l.ExponentSign) {
    number += 'E';
    // "E-" shows a sign only for negative exponents, "E+" for the others too.
    number += exponent < 0 ? "-" : l.ExponentSign == '+' ? "+" : "";
    number += Padded(std::abs(exponent), l.ExponentPlaces.size());
  }
  return number;
}

bool FormatPlain(double x, const std::vector<TItem>& items, bool signed_, std::string& text) {
  const TLayout l = ReadLayout(items);
  // Scaling comes before rounding, so 0.256 in "0%" becomes 25.6 and shows as "26%". The sign is
  // left out here and added to the text afterwards.
  const double value = std::fabs(x) * std::pow(100, l.Percents) / std::pow(1000, l.ScaleDown);
  const bool hasDigits = l.FirstDigit != items.size();
  std::string number;
  if (l.General) {
    number = NumberToText(value);
    if (signed_ && x < 0) number.insert(0, "-");
  } else if (hasDigits) {
    number = Digits(value, l);
    // A number that rounds to zero gets no minus: -0.004 in "0.00" shows as "0.00".
    if (signed_ && x < 0 && number.find_first_of("123456789") != std::string::npos)
      number.insert(0, "-");
  }
  // The literals in place, the digits at the first placeholder (a literal
  // among the placeholders goes after them).
  text.clear();
  bool placed = false;
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem& item = items[i];
    if (hasDigits && i >= l.FirstDigit && i <= l.LastDigit) {
      // The whole number goes in at the first placeholder; the later ones add nothing.
      if (!placed) text += number;
      placed = true;
      if (item.Kind != TItem::kLiteral) continue;
    }
    if (item.Kind == TItem::kLiteral) text += item.Text;
    if (item.Kind == TItem::kPercent) text += '%';
  }
  if (!placed) text += number;
  return true;
}

}  // namespace

double RoundDecimal(double x, int digits) {
  // Beyond 300 places the power of ten comes close to the limit of a double, about 1.8e308, so x
  // is returned unchanged.
  if (!std::isfinite(x) || digits > 300 || digits < -300) return x;
  const double scale = std::pow(10, std::abs(digits));
  double y = digits >= 0 ? x * scale : x / scale;
  char buffer[64];
  // Fifteen significant digits remove the binary error of the scaling: 1.005 * 100 is
  // 100.49999999999999, reads back as 100.5 and rounds to 101, which gives 1.01.
  std::snprintf(buffer, sizeof buffer, "%.15g", y);
  y = std::strtod(buffer, nullptr);
  // Halves go away from zero: 2.5 to 3 and -2.5 to -3.
  y = std::round(y);
  const double result = digits >= 0 ? y / scale : y * scale;
  // Adding 0.0 turns a negative zero, as from -0.2 rounded to no decimals, into a plain zero.
  return result + 0.0;
}

bool FormatNumber(double x, std::string_view format, bool date1904, std::string& text) {
  const std::vector<std::string_view> sections = Sections(format);
  if (sections.size() > 4) return false;
  // With two sections zero uses the first; with three or more it has the third. A fourth section
  // is accepted but not chosen for a number.
  size_t chosen = 0;
  if (x < 0 && sections.size() >= 2) chosen = 1;
  if (x == 0 && sections.size() >= 3) chosen = 2;
  std::vector<TItem> items = ReadSection(sections[chosen]);
  if (IsDateSection(items)) return FormatDate(x, items, date1904, text);
  // A negative number reaches the first section only when there is no second, and then needs a
  // minus added. A section of its own supplies its own marks: "0;(0)" shows -5 as "(5)".
  return FormatPlain(x, items, chosen == 0, text);
}

}  // namespace tarnwick
