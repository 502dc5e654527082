// The cell-format table with its font, number-format and style tables.
#include "styles/xf_list.h"

#include <algorithm>

#include "base/blob.h"
#include "base/compiler_hints.h"
#include "styles/font_key.h"
#include "styles/xf_key.h"

namespace tarnwick {

namespace {

// Turns the FONT, XF, FORMAT and STYLE records of a workbook into entries of four tables and
// answers what font, number format or date test applies to a cell format. Fonts and XFs are text
// keys with fields at fixed places, so a lookup reads digits from the XF key, may fall back to the
// key of a parent style's XF, and then goes to the font or format table. Number-format and date
// answers are remembered under a stamp made of the tables' change counters. Fonts and XFs are
// numbered by arrival, so records must be handed over in file order, with Reset before another
// workbook.
constexpr int kBiff8 = 0x600;
constexpr int32_t kDefaultCellXF = 15;
// XF indexes whose number format is remembered: those a record can name.
constexpr int32_t kMemoLimit = 0xFFFF;
constexpr int32_t kAutomaticColour = 0x7FFF;
constexpr int32_t kReportedAutomaticColour = -4105;

}  // namespace

// The format list keeps a pointer to this object's change counter, which lives in the base and so
// exists before the member is built.
TXLSXFList::TXLSXFList() : num_formats_(std::make_unique<TXLSNumFormatList>(GenerationCounter())) {
  SetBaseIndex(0);
  SetFixedCount(16);
}

int TXLSXFList::ReadFont(const TXLSBlob& body, int version) {
  // The index is taken before the body is checked, so a rejected FONT still fills its place and
  // later fonts keep the numbers that XF records use.
  const int32_t index = font_records_++;
  std::u16string key;
  if (!FontKeyFromRecord(body, version, key)) {
    fonts_.PutAt(index, fonts_.DefaultKey());
    return -1;
  }
  fonts_.PutAt(index, key);
  return 1;
}

int TXLSXFList::ReadXF(const TXLSBlob& body, int version) {
  PutAt(xf_records_++, XFKeyFromRecord(body, version));
  return 1;
}

// FORMAT: id at 0, then the text (BIFF8: 16-bit count and option byte;
// BIFF5: 8-bit count).
int TXLSXFList::ReadFormat(const TXLSBlob& body, int version) {
  const bool biff8 = version == kBiff8;
  uint32_t position = 2;
  const std::u16string text = body.ReadString(position, !biff8, biff8);
  // An id below 164 is accepted too; a non-empty text there hides the built-in one. The write
  // advances the shared counter, which outdates the remembered answers.
  num_formats_->PutAt(body.ReadWord(0), text);
  return 1;
}

// STYLE: XF index in bits 0-11 and the built-in flag in bit 15 of the word
// at 0; then the built-in style id at 2, or the name at 2 (BIFF8: 16-bit
// count and option byte; BIFF5: 8-bit count).
int TXLSXFList::ReadStyle(const TXLSBlob& body, int version) {
  const uint16_t word = body.ReadWord(0);
  // For example, the word 0x8010 gives XF 16 with the built-in flag set.
  const int32_t xf = word & 0x0FFF;
  if (word & 0x8000) {
    styles_.AddBuiltinStyle(body.ReadByte(2), xf);
    return 1;
  }
  const bool biff8 = version == kBiff8;
  uint32_t position = 2;
  const std::u16string name = body.ReadString(position, !biff8, biff8);
  if (!name.empty()) styles_.AddUserStyle(name, xf);
  return 1;
}

void TXLSXFList::AddDefaults() {
  // The order of these calls matters: a non-zero parent field is looked up as a place in the style
  // table, not as a style id.
  styles_.AddBuiltinStyle(3, 10);
  styles_.AddBuiltinStyle(4, 12);
  styles_.AddBuiltinStyle(6, 11);
  styles_.AddBuiltinStyle(7, 13);
  styles_.AddBuiltinStyle(5, 14);
  styles_.AddBuiltinStyle(0, 0);

  num_formats_->PutAt(5, u"(\"$\"#,##0_);(\"$\"#,##0)");
  num_formats_->PutAt(6, u"(\"$\"#,##0_);[Red](\"$\"#,##0)");
  num_formats_->PutAt(7, u"(\"$\"#,##0.00_);(\"$\"#,##0.00)");
  num_formats_->PutAt(8, u"(\"$\"#,##0.00_);[Red](\"$\"#,##0.00)");

  for (int32_t i = 0; i < 4; ++i) fonts_.PutAt(i, fonts_.DefaultKey());
  fonts_.SetIndexOf(fonts_.DefaultKey(), 0);

  PutAt(0, xf_key::kDefaultStyle);
  for (int32_t i = 1; i < kDefaultCellXF; ++i) PutAt(i, xf_key::kDefaultStyles);
  PutAt(kDefaultCellXF, xf_key::kDefaultCell);
}

// References obtained from NumFormats() before this call dangle afterwards, because the list
// object itself is replaced. Building the new list does not advance the counter, so the stamp has
// to move through the Clear calls.
void TXLSXFList::Reset() {
  Clear();
  styles_.Clear();
  num_formats_ = std::make_unique<TXLSNumFormatList>(GenerationCounter());
  fonts_.Clear();
  font_records_ = 0;
  xf_records_ = 0;
}

// Index 0 means the real XF 0 here; the callers turn 0 into 15 themselves, since Effective also
// needs XF 0 as a parent. An entry counts as present only when its key has the full 43 digits. The
// view points into the table, so it must not be held across a change.
std::u16string_view TXLSXFList::XFKey(int32_t xfIndex) const {
  for (const int32_t index : {xfIndex, kDefaultCellXF, 0}) {
    const std::u16string& key = KeyAt(index);
    if (key.size() == xf_key::kLength) return key;
  }
  return xf_key::kDefaultCell;
}

uint32_t TXLSXFList::Effective(int32_t xfIndex, TKeyField field, uint32_t ownBit) const {
  const std::u16string_view key = XFKey(xfIndex == 0 ? kDefaultCellXF : xfIndex);
  const uint32_t candidate = ReadHexField(key, field);
  if (ReadHexField(key, xf_key::kOwnFlags) & ownBit) return candidate;
  const uint32_t parent_field = ReadHexField(key, xf_key::kParent);
  int32_t parent = 0;
  // XFAt gives -1 for a missing style, which max turns into XF 0.
  if (parent_field != 0) parent = std::max(styles_.XFAt(static_cast<int32_t>(parent_field)), 0);
  const std::u16string_view parent_key = XFKey(parent);
  // In a parent the bit works the other way round: set means the style does not supply this group.
  // With own flags F4, as in default XFs 1 to 14, font (0x02) and number format (0x01) are clear
  // and so are passed on.
  if (ReadHexField(parent_key, xf_key::kOwnFlags) & ownBit) return candidate;
  return ReadHexField(parent_key, field);
}

void TXLSXFList::RefreshMemos() const {
  if (MemosCurrent()) return;
  num_format_memo_.clear();
  date_memo_.clear();
  date_memo_past0_ = 0;
  memo_stamp_ = MemoStamp();
}

// The answer is remembered per XF index until the keys or the styles change.
int32_t TXLSXFList::GetNumFormatIndex(int32_t xfIndex) const {
  const auto compute = [&] {
    return static_cast<int32_t>(Effective(xfIndex, xf_key::kNumFormat, xf_key::kOwnNumFormat));
  };
  // Indexes outside the limit are computed each time, which keeps a stray large index from growing
  // the vector.
  if (xfIndex < 0 || xfIndex > kMemoLimit) return compute();
  RefreshMemos();
  const auto slot = static_cast<size_t>(xfIndex);
  if (slot >= num_format_memo_.size()) num_format_memo_.resize(slot + 1, -1);
  // A computed value comes from 4 hexadecimal digits, at most 65535, so -1 cannot be mistaken for
  // an answer.
  if (num_format_memo_[slot] < 0) num_format_memo_[slot] = compute();
  return num_format_memo_[slot];
}

std::u16string TXLSXFList::GetNumFormatText(int32_t xfIndex) const {
  return num_formats_->FormatText(GetNumFormatIndex(xfIndex));
}

TARNWICK_COLD bool TXLSXFList::LearnDateFormat(int32_t xfIndex) const {
  const bool date = num_formats_->IsDateFormat(GetNumFormatIndex(xfIndex));
  if (xfIndex < 0 || xfIndex > kMemoLimit) return date;
  RefreshMemos();
  const auto slot = static_cast<size_t>(xfIndex);
  if (slot >= date_memo_.size()) {
    date_memo_.resize(slot + 1, kDateUnknown);
    // Kept at size minus 1: asking for XF 20 first gives 21 slots and the value 20, so
    // KnownNotDateAbove0 accepts indexes 1 to 20. It must change together with the vector's size.
    date_memo_past0_ = static_cast<uint32_t>(slot);
  }
  date_memo_[slot] = date ? kDateYes : kDateNo;
  return date;
}

int32_t TXLSXFList::GetFontIndex(int32_t xfIndex) const {
  return static_cast<int32_t>(Effective(xfIndex, xf_key::kFont, xf_key::kOwnFont));
}

std::u16string_view TXLSXFList::FontKey(int32_t xfIndex) const {
  return fonts_.KeyAt(GetFontIndex(xfIndex));
}

bool TXLSXFList::FontFlag(int32_t xfIndex, TKeyField field) const {
  return ReadHexField(FontKey(xfIndex), field) == 1;
}

float TXLSXFList::FontSize(int32_t xfIndex) const {
  // Twips are twentieths of a point: 00C8 is 200, giving 10 points.
  return static_cast<float>(ReadHexField(FontKey(xfIndex), font_key::kHeight)) / 20.0f;
}

int32_t TXLSXFList::FontColorIndex(int32_t xfIndex) const {
  const auto colour = static_cast<int32_t>(ReadHexField(FontKey(xfIndex), font_key::kColour));
  return colour == kAutomaticColour ? kReportedAutomaticColour : colour;
}

bool TXLSXFList::FontBold(int32_t xfIndex) const {
  return FontFlag(xfIndex, font_key::kBold);
}
bool TXLSXFList::FontItalic(int32_t xfIndex) const {
  return FontFlag(xfIndex, font_key::kItalic);
}
bool TXLSXFList::FontStrikeout(int32_t xfIndex) const {
  return FontFlag(xfIndex, font_key::kStrikeout);
}
bool TXLSXFList::FontOutline(int32_t xfIndex) const {
  return FontFlag(xfIndex, font_key::kOutline);
}
bool TXLSXFList::FontShadow(int32_t xfIndex) const {
  return FontFlag(xfIndex, font_key::kShadow);
}
bool TXLSXFList::FontSubscript(int32_t xfIndex) const {
  return FontFlag(xfIndex, font_key::kSubscript);
}
bool TXLSXFList::FontSuperscript(int32_t xfIndex) const {
  return FontFlag(xfIndex, font_key::kSuperscript);
}

int32_t TXLSXFList::FontUnderline(int32_t xfIndex) const {
  return static_cast<int32_t>(ReadHexField(FontKey(xfIndex), font_key::kUnderline));
}

int32_t TXLSXFList::FontFamily(int32_t xfIndex) const {
  return static_cast<int32_t>(ReadHexField(FontKey(xfIndex), font_key::kFamily));
}

int32_t TXLSXFList::FontCharSet(int32_t xfIndex) const {
  return static_cast<int32_t>(ReadHexField(FontKey(xfIndex), font_key::kCharSet));
}

std::u16string TXLSXFList::FontName(int32_t xfIndex) const {
  const std::u16string_view key = FontKey(xfIndex);
  return key.size() > font_key::kNameOffset ? std::u16string(key.substr(font_key::kNameOffset))
                                            : std::u16string();
}

// Works on a copy of the key, sets the field and marks its group as the XF's own; without that bit
// Effective could return the parent's value instead. SetNumFormat(0, 14, false) starts from XF 15,
// writes 000E at positions 5-8 and turns own flags 00 into 01. A value too wide for the field
// loses its high digits.
int32_t TXLSXFList::Derive(int32_t xfIndex, TKeyField field, uint32_t ownBit, uint32_t value,
                           bool keepIndex) {
  if (xfIndex == 0) xfIndex = kDefaultCellXF;
  std::u16string key(XFKey(xfIndex));
  WriteHexField(key, field, value);
  WriteHexField(key, xf_key::kOwnFlags, ReadHexField(key, xf_key::kOwnFlags) | ownBit);
  // An index of 0 tells ChangeKey that no XF gives up a use.
  return ChangeKey(keepIndex ? xfIndex : 0, key);
}

int32_t TXLSXFList::SetNumFormat(int32_t xfIndex, int32_t formatId, bool keepIndex) {
  return Derive(xfIndex, xf_key::kNumFormat, xf_key::kOwnNumFormat, static_cast<uint32_t>(formatId),
                keepIndex);
}

int32_t TXLSXFList::SetNumFormatText(int32_t xfIndex, std::u16string_view text, bool keepIndex) {
  // FindFormat may add the text as a new format, so even this lookup can outdate the remembered
  // answers.
  return SetNumFormat(xfIndex, num_formats_->FindFormat(text), keepIndex);
}

int32_t TXLSXFList::SetFont(int32_t xfIndex, int32_t fontIndex, bool keepIndex) {
  return Derive(xfIndex, xf_key::kFont, xf_key::kOwnFont, static_cast<uint32_t>(fontIndex),
                keepIndex);
}

}  // namespace tarnwick
