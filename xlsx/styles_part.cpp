// Reading the styles part into the XF table through its record shapes.
#include "xlsx/styles_part.h"

#include <charconv>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "styles/style_records.h"
#include "styles/xf_list.h"
#include "xlsx/escaped_text.h"

namespace tarnwick {

namespace {

// Fonts and cell XFs beyond what a BIFF8 index can name are not stored.
constexpr size_t kMaxEntries = 0xFFFF - 16;

// from_chars leaves value alone when it finds no number, so an unreadable text gives the fallback
// just as a missing one does. What follows a number is ignored: "12pt" gives 12. The locale plays
// no part.
double Decimal(const char* text, double fallback) {
  if (!text) return fallback;
  double value = fallback;
  const std::string_view view(text);
  std::from_chars(view.data(), view.data() + view.size(), value);
  return value;
}

// A missing attribute counts as false; callers for which absence means something else test for
// null first.
bool True(const char* text) {
  return text && (std::string_view(text) == "1" || std::string_view(text) == "true");
}

// Collects the tables in the order of the part, since fonts and XFs are referred to by index. The
// flags and list_ remember the enclosing element, because the same names occur elsewhere in the
// part, such as the font of a dxf.
class TStylesHandler final : public IXmlPartHandler {
 public:
  bool Start(std::string_view name, const char** attrs) override {
    if (name == "numFmt") {
      const char* id = FindAttribute(attrs, "numFmtId");
      const char* code = FindAttribute(attrs, "formatCode");
      int64_t value = 0;
      if (id && code &&
          std::from_chars(id, id + std::char_traits<char>::length(id), value).ec == std::errc() &&
          value >= 0 && value <= 0xFFFF) {
        std::u16string text;
        AppendUnescapedText(text, code);
        formats.emplace_back(static_cast<uint16_t>(value), std::move(text));
      }
    } else if (name == "fonts") {
      in_fonts_ = true;
    } else if (name == "font" && in_fonts_ && fonts.size() < kMaxEntries) {
      fonts.emplace_back();
      // Set only for a font that was stored, so the properties of one beyond kMaxEntries do not
      // overwrite the last font.
      in_font_ = true;
    } else if (in_font_ && !fonts.empty()) {
      ReadFontProperty(name, attrs);
    } else if (name == "cellStyleXfs") {
      list_ = &style_xfs;
    } else if (name == "cellXfs") {
      list_ = &cell_xfs;
    } else if (name == "xf" && list_ && list_->size() < kMaxEntries) {
      TStyleXF xf;
      xf.Font = static_cast<uint32_t>(Decimal(FindAttribute(attrs, "fontId"), 0));
      xf.Format = static_cast<uint32_t>(Decimal(FindAttribute(attrs, "numFmtId"), 0));
      // Pushed at the start tag, so that the alignment and protection elements inside it find it
      // at the back of the list.
      list_->push_back(xf);
    } else if (name == "alignment" && list_ && !list_->empty()) {
      ReadAlignment(attrs, list_->back());
    } else if (name == "protection" && list_ && !list_->empty()) {
      // A missing locked keeps the default of TStyleXF, while a missing hidden sets false.
      if (const char* locked = FindAttribute(attrs, "locked")) list_->back().Locked = True(locked);
      list_->back().Hidden = True(FindAttribute(attrs, "hidden"));
    }
    return true;
  }
  bool End(std::string_view name) override {
    if (name == "fonts") in_fonts_ = false;
    if (name == "font") in_font_ = false;
    if (name == "cellStyleXfs" || name == "cellXfs") list_ = nullptr;
    return true;
  }

  std::vector<std::pair<uint16_t, std::u16string>> formats;
  std::vector<TStyleFont> fonts;
  std::vector<TStyleXF> style_xfs;
  std::vector<TStyleXF> cell_xfs;

 private:
  void ReadFontProperty(std::string_view name, const char** attrs) {
    TStyleFont& font = fonts.back();
    const char* value = FindAttribute(attrs, "val");
    // A flag element without val (or val="1"/"true") sets the flag.
    const bool on = !value || True(value);
    if (name == "b")
      font.Bold = on;
    else if (name == "i")
      font.Italic = on;
    else if (name == "strike")
      font.Strike = on;
    else if (name == "outline")
      font.Outline = on;
    else if (name == "shadow")
      font.Shadow = on;
    else if (name == "sz")
      font.Size = Decimal(value, 11);
    else if (name == "name" && value)
      font.Name = Utf8ToWide(value);
    else if (name == "family")
      font.Family = static_cast<uint8_t>(Decimal(value, 0));
    else if (name == "charset")
      font.CharSet = static_cast<uint8_t>(Decimal(value, 0));
    else if (name == "u") {
      // A u element without val means a single underline; so does a kind not listed here, by the
      // last branch.
      const std::string_view kind = value ? value : "single";
      font.Underline = kind == "double"             ? 2
                       : kind == "singleAccounting" ? 0x21
                       : kind == "doubleAccounting" ? 0x22
                       : kind == "none"             ? 0
                                                    : 1;
    } else if (name == "vertAlign" && value) {
      const std::string_view kind = value;
      font.Escapement = kind == "superscript" ? 1 : kind == "subscript" ? 2 : 0;
    }
  }

  // The position of a name in its list is the code that is stored, so the order of both lists must
  // stay.
  static void ReadAlignment(const char** attrs, TStyleXF& xf) {
    static constexpr std::string_view kHorizontal[] = {
        "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
    static constexpr std::string_view kVertical[] = {"top", "center", "bottom", "justify",
                                                     "distributed"};
    // General and bottom, which also stand when an attribute is missing or its value is not in the
    // list.
    uint8_t horizontal = 0, vertical = 2;
    if (const char* value = FindAttribute(attrs, "horizontal"))
      for (size_t k = 0; k < std::size(kHorizontal); ++k)
        if (kHorizontal[k] == value) horizontal = static_cast<uint8_t>(k);
    if (const char* value = FindAttribute(attrs, "vertical"))
      for (size_t k = 0; k < std::size(kVertical); ++k)
        if (kVertical[k] == value) vertical = static_cast<uint8_t>(k);
    // Horizontal takes bits 0 to 2, wrap bit 3 and vertical the bits from 4 up. Centred both ways
    // with wrapping gives 2 | 8 | 1 << 4 = 26.
    xf.Alignment = static_cast<uint8_t>(
        horizontal | (True(FindAttribute(attrs, "wrapText")) ? 8 : 0) | vertical << 4);
    xf.Rotation = static_cast<uint8_t>(Decimal(FindAttribute(attrs, "textRotation"), 0));
    xf.Indent =
        static_cast<uint8_t>(static_cast<int>(Decimal(FindAttribute(attrs, "indent"), 0)) & 0x0F);
  }

  bool in_fonts_ = false;
  bool in_font_ = false;
  std::vector<TStyleXF>* list_ = nullptr;
};

}  // namespace

TXmlResult ReadStyles(const TZipArchive& archive, const TZipEntry* entry, TXLSXFList& styles,
                      int32_t& cellXfCount) {
  TStylesHandler handler;
  TXmlResult result;
  if (entry) result = ReadXmlPart(archive, *entry, handler);
  // A part that is absent or lacks a table still yields one default entry in each: front() below
  // needs a style XF, and the cell XF count is at least 1.
  if (handler.fonts.empty()) handler.fonts.emplace_back();
  if (handler.cell_xfs.empty()) handler.cell_xfs.emplace_back();
  if (handler.style_xfs.empty()) handler.style_xfs.emplace_back();

  for (const auto& [id, text] : handler.formats) AddStyleFormat(styles, id, text);
  for (const TStyleFont& font : handler.fonts) AddStyleFont(styles, font);
  // Copies of the first style XF are added ahead of the cell XFs, so that cell XF k is number k +
  // kFirstCellXF among those added here, counted from 0.
  for (int32_t k = 0; k < kFirstCellXF; ++k) AddStyleXF(styles, handler.style_xfs.front(), true);
  for (const TStyleXF& xf : handler.cell_xfs) AddStyleXF(styles, xf, false);
  cellXfCount = static_cast<int32_t>(handler.cell_xfs.size());
  return result;
}

}  // namespace tarnwick
