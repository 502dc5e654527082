// Reading the styles part into BIFF8-shaped records for the XF table.
#include "xlsx/styles_part.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "base/blob.h"
#include "base/utf8.h"
#include "styles/xf_list.h"
#include "xlsx/escaped_text.h"

namespace tarnwick {

namespace {

constexpr int kBiff8 = 0x600;
constexpr uint16_t kAutomaticColour = 0x7FFF;
// Fonts and cell XFs beyond what a BIFF8 index can name are not stored.
constexpr size_t kMaxEntries = 0xFFFF - 16;

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// A BIFF8 text: 16-bit (or 8-bit when shortLength) count, option byte 1,
// UTF-16LE units (at most 255 or 65535 of them).
void PutText(std::vector<uint8_t>& out, std::u16string_view text, bool shortLength) {
  const size_t limit = shortLength ? 255 : 65535;
  if (text.size() > limit) text = text.substr(0, limit);
  if (shortLength)
    out.push_back(static_cast<uint8_t>(text.size()));
  else
    PutWord(out, static_cast<uint32_t>(text.size()));
  out.push_back(1);
  for (const char16_t unit : text) PutWord(out, unit);
}

double Decimal(const char* text, double fallback) {
  if (!text) return fallback;
  double value = fallback;
  const std::string_view view(text);
  std::from_chars(view.data(), view.data() + view.size(), value);
  return value;
}

bool True(const char* text) {
  return text && (std::string_view(text) == "1" || std::string_view(text) == "true");
}

struct TFont {
  double Size = 11;
  bool Bold = false, Italic = false, Strike = false, Outline = false, Shadow = false;
  uint8_t Underline = 0;
  uint16_t Escapement = 0;
  uint8_t Family = 0, CharSet = 0;
  std::u16string Name = u"Calibri";
};

struct TXF {
  uint32_t Font = 0, Format = 0;
  bool Locked = true, Hidden = false;
  uint8_t Alignment = 0x20;  // general, bottom
  uint8_t Rotation = 0, Indent = 0;
};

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
      in_font_ = true;
    } else if (in_font_ && !fonts.empty()) {
      ReadFontProperty(name, attrs);
    } else if (name == "cellStyleXfs") {
      list_ = &style_xfs;
    } else if (name == "cellXfs") {
      list_ = &cell_xfs;
    } else if (name == "xf" && list_ && list_->size() < kMaxEntries) {
      TXF xf;
      xf.Font = static_cast<uint32_t>(Decimal(FindAttribute(attrs, "fontId"), 0));
      xf.Format = static_cast<uint32_t>(Decimal(FindAttribute(attrs, "numFmtId"), 0));
      list_->push_back(xf);
    } else if (name == "alignment" && list_ && !list_->empty()) {
      ReadAlignment(attrs, list_->back());
    } else if (name == "protection" && list_ && !list_->empty()) {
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
  std::vector<TFont> fonts;
  std::vector<TXF> style_xfs;
  std::vector<TXF> cell_xfs;

 private:
  void ReadFontProperty(std::string_view name, const char** attrs) {
    TFont& font = fonts.back();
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

  static void ReadAlignment(const char** attrs, TXF& xf) {
    static constexpr std::string_view kHorizontal[] = {
        "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
    static constexpr std::string_view kVertical[] = {"top", "center", "bottom", "justify",
                                                     "distributed"};
    uint8_t horizontal = 0, vertical = 2;
    if (const char* value = FindAttribute(attrs, "horizontal"))
      for (size_t k = 0; k < std::size(kHorizontal); ++k)
        if (kHorizontal[k] == value) horizontal = static_cast<uint8_t>(k);
    if (const char* value = FindAttribute(attrs, "vertical"))
      for (size_t k = 0; k < std::size(kVertical); ++k)
        if (kVertical[k] == value) vertical = static_cast<uint8_t>(k);
    xf.Alignment = static_cast<uint8_t>(
        horizontal | (True(FindAttribute(attrs, "wrapText")) ? 8 : 0) | vertical << 4);
    xf.Rotation = static_cast<uint8_t>(Decimal(FindAttribute(attrs, "textRotation"), 0));
    xf.Indent =
        static_cast<uint8_t>(static_cast<int>(Decimal(FindAttribute(attrs, "indent"), 0)) & 0x0F);
  }

  bool in_fonts_ = false;
  bool in_font_ = false;
  std::vector<TXF>* list_ = nullptr;
};

// FONT (BIFF8): height in twips 0, options 2, colour 4, weight 6,
// escapement 8, underline 10, family 11, character set 12, name at 14.
void StoreFont(TXLSXFList& styles, const TFont& font) {
  std::vector<uint8_t> body;
  PutWord(body, static_cast<uint32_t>(std::lround(std::clamp(font.Size, 0.0, 3000.0) * 20)));
  PutWord(body, (font.Italic ? 0x02 : 0) | (font.Strike ? 0x08 : 0) | (font.Outline ? 0x10 : 0) |
                    (font.Shadow ? 0x20 : 0));
  PutWord(body, kAutomaticColour);
  PutWord(body, font.Bold ? 700 : 400);
  PutWord(body, font.Escapement);
  body.push_back(font.Underline);
  body.push_back(font.Family);
  body.push_back(font.CharSet);
  body.push_back(0);
  PutText(body, font.Name, true);
  TXLSBlob blob(0);
  blob.Borrow(body.data(), static_cast<uint32_t>(body.size()), 0);
  styles.ReadFont(blob, kBiff8);
}

// XF (BIFF8): font 0 (the file numbering, which skips 4), format 2, flags
// and parent 4, alignment 6, rotation 7, indent 8, own flags 9, borders
// 10-17, fill colours 18.
void StoreXF(TXLSXFList& styles, const TXF& xf, bool style) {
  std::vector<uint8_t> body;
  PutWord(body, xf.Font >= 4 ? xf.Font + 1 : xf.Font);
  PutWord(body, xf.Format);
  PutWord(body, (xf.Locked ? 1 : 0) | (xf.Hidden ? 2 : 0) | (style ? 0xFFF4 : 0));
  body.push_back(xf.Alignment);
  body.push_back(xf.Rotation);
  body.push_back(xf.Indent);
  body.push_back(style ? 0 : 0xFC);
  for (int k = 0; k < 8; ++k) body.push_back(0);
  PutWord(body, 64 | 65 << 7);
  TXLSBlob blob(0);
  blob.Borrow(body.data(), static_cast<uint32_t>(body.size()), 0);
  styles.ReadXF(blob, kBiff8);
}

// FORMAT (BIFF8): id 0, text from 2.
void StoreFormat(TXLSXFList& styles, uint16_t id, std::u16string_view text) {
  std::vector<uint8_t> body;
  PutWord(body, id);
  PutText(body, text, false);
  TXLSBlob blob(0);
  blob.Borrow(body.data(), static_cast<uint32_t>(body.size()), 0);
  styles.ReadFormat(blob, kBiff8);
}

}  // namespace

TXmlResult ReadStyles(const TZipArchive& archive, const TZipEntry* entry, TXLSXFList& styles,
                      int32_t& cellXfCount) {
  TStylesHandler handler;
  TXmlResult result;
  if (entry) result = ReadXmlPart(archive, *entry, handler);
  if (handler.fonts.empty()) handler.fonts.emplace_back();
  if (handler.cell_xfs.empty()) handler.cell_xfs.emplace_back();
  if (handler.style_xfs.empty()) handler.style_xfs.emplace_back();

  for (const auto& [id, text] : handler.formats) StoreFormat(styles, id, text);
  for (const TFont& font : handler.fonts) StoreFont(styles, font);
  for (int32_t k = 0; k < kFirstCellXF; ++k) StoreXF(styles, handler.style_xfs.front(), true);
  for (const TXF& xf : handler.cell_xfs) StoreXF(styles, xf, false);
  cellXfCount = static_cast<int32_t>(handler.cell_xfs.size());
  return result;
}

}  // namespace tarnwick
