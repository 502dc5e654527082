// The number-format table and the built-in formats.
#include "styles/num_format_list.h"

#include <iterator>

#include "styles/date_format.h"

namespace tarnwick {

namespace {

struct TBuiltinFormat {
  int32_t Id;
  std::u16string_view Text;
};

// Ids not listed have no built-in text. 41 is the accounting format
// without currency symbol or decimals, 42 the same with the currency
// symbol, so that each id shows what it stands for.
constexpr TBuiltinFormat kBuiltinFormats[] = {
    {0, u"General"},
    {1, u"0"},
    {2, u"0.00"},
    {3, u"#,##0"},
    {4, u"#,##0.00"},
    {5, u"\"$\"#,##0_);(\"$\"#,##0)"},
    {6, u"\"$\"#,##0_);[Red](\"$\"#,##0)"},
    {7, u"\"$\"#,##0.00_);(\"$\"#,##0.00)"},
    {8, u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
    {9, u"0%"},
    {10, u"0.00%"},
    {11, u"0.00E+00"},
    {12, u"# ?/?"},
    {13, u"# ?\?/??"},  // "\?" keeps "??/" from reading as a trigraph
    {14, u"M/D/YY"},
    {15, u"D-MM-YY"},
    {16, u"D-MMM"},
    {17, u"MMM-YY"},
    {18, u"h:mm AM/PM"},
    {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},
    {21, u"h:mm:ss"},
    {22, u"M/D/YY h:mm"},
    {37, u"_(#,##0_);(#,##0)"},
    {38, u"_(#,##0_);[Red](#,##0)"},
    {39, u"_(#,##0.00_);(#,##0.00)"},
    {40, u"_(#,##0.00_);[Red](#,##0.00)"},
    {41, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {42, u"_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)"},
    {43, u"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)"},
    {44, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"},
    {45, u"mm:ss"},
    {46, u"[h]:mm:ss"},
    {47, u"mm:ss.0"},
    {48, u"##0.0E+0"},
    {49, u"@"},
};

constexpr uint8_t kUnknown = 0, kNotDate = 1, kDate = 2;

}  // namespace

TXLSNumFormatList::TXLSNumFormatList() {
  TXLSStringList::PutAt(kFirstCustomId - 1, u"");
  for (const TBuiltinFormat& format : kBuiltinFormats) builtin_.PutAt(format.Id, format.Text);
}

TXLSNumFormatList::TXLSNumFormatList(uint64_t& changes) : TXLSNumFormatList() {
  changes_ = &changes;
}

std::u16string TXLSNumFormatList::FormatText(int32_t id) const {
  std::u16string text = Item(id);
  if (text.empty() && id < kFirstCustomId) text = builtin_.Item(id);
  return text;
}

int32_t TXLSNumFormatList::FindFormat(std::u16string_view text) {
  if (!text.empty() && Contains(text)) {
    // The text index keeps a text that was overwritten later, so the id it
    // gives must still hold the text.
    const int32_t id = IndexOf(text);
    if (Item(id) == text) return id;
    for (int32_t other = 0; other < Count(); ++other) {
      if (Item(other) == text) return other;
    }
  }
  if (builtin_.Contains(text)) {
    // A built-in id hidden by a custom text no longer shows this text.
    const int32_t id = builtin_.IndexOf(text);
    if (FormatText(id) == text) return id;
  }
  const int32_t id = Count();
  PutAt(id, text);
  return id;
}

bool TXLSNumFormatList::IsDateFormat(int32_t id) const {
  // Ids from XF keys have 4 hexadecimal digits; others are not remembered.
  if (id < 0 || id > 0xFFFF) return IsDateFormatText(FormatText(id));
  const auto slot = static_cast<size_t>(id);
  if (slot >= date_flags_.size()) date_flags_.resize(slot + 1, kUnknown);
  if (date_flags_[slot] == kUnknown) {
    date_flags_[slot] = IsDateFormatText(FormatText(id)) ? kDate : kNotDate;
  }
  return date_flags_[slot] == kDate;
}

int32_t TXLSNumFormatList::Add(std::u16string_view text) {
  Changed();
  return TXLSStringList::Add(text);
}

void TXLSNumFormatList::PutAt(int32_t id, std::u16string_view text) {
  Changed();
  TXLSStringList::PutAt(id, text);
}

void TXLSNumFormatList::Changed() {
  date_flags_.clear();
  if (changes_) ++*changes_;
}

void TXLSNumFormatList::Clear() {
  Changed();
  TXLSStringList::Clear();
  TXLSStringList::PutAt(kFirstCustomId - 1, u"");
}

}  // namespace tarnwick
