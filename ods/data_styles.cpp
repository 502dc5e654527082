// Data styles written as number-format texts: each element of a data style
// gives its piece of the text (a day "d" or "dd", a long month "mmmm", a
// number "#,##0.00", a literal text quoted).
#include "ods/data_styles.h"

#include <algorithm>
#include <charconv>

#include "base/utf8.h"
#include "package/xml_part.h"

namespace tarnwick {

namespace {

constexpr int kMaxParentChain = 32;
constexpr int kMaxDecimals = 30;

bool Long(const char** attrs) {
  const char* style = FindAttribute(attrs, "style");
  return style && std::string_view(style) == "long";
}

bool True(const char* value) {
  return value && std::string_view(value) == "true";
}

int Count(const char** attrs, std::string_view name, int fallback) {
  const char* text = FindAttribute(attrs, name);
  if (!text) return fallback;
  int value = fallback;
  const std::string_view view(text);
  std::from_chars(view.data(), view.data() + view.size(), value);
  return std::clamp(value, 0, kMaxDecimals);
}

std::u16string Repeated(char16_t unit, int count) {
  return std::u16string(static_cast<size_t>(count), unit);
}

// "#,##0.00": the integer digits (at least one), the grouping, the
// decimals.
std::u16string NumberPiece(const char** attrs) {
  const int integers = std::max(Count(attrs, "min-integer-digits", 1), 1);
  std::u16string text =
      True(FindAttribute(attrs, "grouping")) ? u"#,##0" : Repeated(u'0', integers);
  const int decimals = Count(attrs, "decimal-places", 0);
  if (decimals > 0) text += u"." + Repeated(u'0', decimals);
  return text;
}

// Literal text: a few characters stand unquoted in a number format, the
// rest is quoted.
std::u16string LiteralPiece(std::string_view text) {
  std::u16string wide = Utf8ToWide(text);
  if (wide.size() == 1 &&
      std::u16string_view(u" -/.:,%()$").find(wide[0]) != std::u16string_view::npos)
    return wide;
  std::u16string quoted = u"\"";
  for (const char16_t unit : wide)
    if (unit != u'"') quoted += unit;
  return quoted + u"\"";
}

}  // namespace

void TOdsStyles::Start(std::string_view name, const char** attrs) {
  if (in_data_style_) return StartDataPart(name, attrs);
  if (name == "style") {
    const char* family = FindAttribute(attrs, "family");
    const char* style_name = FindAttribute(attrs, "name");
    if (!family || !style_name) return;
    const std::string_view kind(family);
    if (kind == "table") table_style_ = style_name;
    if (kind == "table-cell" && cell_styles_.size() < kMaxCellStyles &&
        !cell_style_index_.contains(std::string_view(style_name))) {
      const char* parent = FindAttribute(attrs, "parent-style-name");
      const char* data = FindAttribute(attrs, "data-style-name");
      cell_style_index_.emplace(style_name, cell_styles_.size());
      cell_styles_.push_back({style_name, parent ? parent : "", data ? data : ""});
    }
  } else if (name == "table-properties" && !table_style_.empty()) {
    const char* display = FindAttribute(attrs, "display");
    if (display && std::string_view(display) == "false") hiding_tables_.insert(table_style_);
  } else if (name.ends_with("-style") && name != "default-style" && name != "page-layout") {
    const char* style_name = FindAttribute(attrs, "name");
    if (!style_name) return;
    in_data_style_ = true;
    data_name_ = style_name;
    data_text_.clear();
    elapsed_hours_ = name == "time-style" && FindAttribute(attrs, "truncate-on-overflow") &&
                     std::string_view(FindAttribute(attrs, "truncate-on-overflow")) == "false";
  }
}

void TOdsStyles::StartDataPart(std::string_view name, const char** attrs) {
  if (name == "number") {
    data_text_ += NumberPiece(attrs);
  } else if (name == "scientific-number") {
    std::u16string mantissa = NumberPiece(attrs);
    data_text_ +=
        mantissa + u"E+" + Repeated(u'0', std::max(Count(attrs, "min-exponent-digits", 2), 1));
  } else if (name == "fraction") {
    data_text_ += u"# " + Repeated(u'?', std::max(Count(attrs, "min-numerator-digits", 1), 1)) +
                  u"/" + Repeated(u'?', std::max(Count(attrs, "min-denominator-digits", 1), 1));
  } else if (name == "day") {
    data_text_ += Long(attrs) ? u"dd" : u"d";
  } else if (name == "month") {
    const bool textual = True(FindAttribute(attrs, "textual"));
    data_text_ += textual ? (Long(attrs) ? u"mmmm" : u"mmm") : (Long(attrs) ? u"mm" : u"m");
  } else if (name == "year") {
    data_text_ += Long(attrs) ? u"yyyy" : u"yy";
  } else if (name == "day-of-week") {
    data_text_ += Long(attrs) ? u"dddd" : u"ddd";
  } else if (name == "hours") {
    const std::u16string hours = Long(attrs) ? u"hh" : u"h";
    data_text_ += elapsed_hours_ ? u"[" + hours + u"]" : hours;
  } else if (name == "minutes") {
    data_text_ += Long(attrs) ? u"mm" : u"m";
  } else if (name == "seconds") {
    data_text_ += Long(attrs) ? u"ss" : u"s";
    const int decimals = Count(attrs, "decimal-places", 0);
    if (decimals > 0) data_text_ += u"." + Repeated(u'0', decimals);
  } else if (name == "am-pm") {
    data_text_ += u"AM/PM";
  } else if (name == "text-content") {
    data_text_ += u"@";
  } else if (name == "text" || name == "currency-symbol") {
    in_text_ = true;
    literal_.clear();
  }
}

void TOdsStyles::End(std::string_view name) {
  if (in_text_ && (name == "text" || name == "currency-symbol")) {
    in_text_ = false;
    data_text_ += LiteralPiece(literal_);
    return;
  }
  if (in_data_style_ && name.ends_with("-style")) {
    in_data_style_ = false;
    data_styles_.emplace(std::move(data_name_), std::move(data_text_));
  }
  if (name == "style") table_style_.clear();
}

bool TOdsStyles::HidesTable(std::string_view tableStyle) const {
  return hiding_tables_.find(tableStyle) != hiding_tables_.end();
}

void TOdsStyles::Text(std::string_view text) {
  if (in_text_ && literal_.size() < 1024) literal_ += text;
}

std::u16string TOdsStyles::FormatOf(const TCellStyle& style) const {
  const TCellStyle* at = &style;
  for (int step = 0; step < kMaxParentChain && at; ++step) {
    if (!at->DataStyle.empty()) {
      const auto data = data_styles_.find(at->DataStyle);
      return data == data_styles_.end() ? std::u16string() : data->second;
    }
    const auto parent = cell_style_index_.find(at->Parent);
    at = parent == cell_style_index_.end() ? nullptr : &cell_styles_[parent->second];
  }
  return {};
}

}  // namespace tarnwick
