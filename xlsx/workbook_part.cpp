// Reading the workbook part.
#include "xlsx/workbook_part.h"

#include <charconv>
#include <cstring>

#include "xlsx/escaped_text.h"

namespace tarnwick {

namespace {

// Collects from the workbook part what the reader needs before any sheet is opened: the sheet
// list, the date system, the tab positions and whether the schema is strict. The XML reader drives
// one handler, which fills the caller's struct as elements start; End has nothing to do, since
// everything comes from attributes.
constexpr std::string_view kStrictNamespace = "http://purl.oclc.org/ooxml/spreadsheetml/main";

bool True(const char* text) {
  return text && (std::string_view(text) == "1" || std::string_view(text) == "true");
}

// Absent, non-numeric, negative or overflowing text gives 0, because from_chars leaves value alone
// on failure. Trailing characters are ignored: "3x" gives 3.
uint32_t Unsigned(const char* text) {
  uint32_t value = 0;
  if (text) std::from_chars(text, text + std::strlen(text), value);
  return value;
}

class TWorkbookHandler final : public IXmlPartHandler {
 public:
  explicit TWorkbookHandler(TWorkbookPart& workbook) : workbook_(workbook) {}

  bool Start(std::string_view name, const char** attrs) override {
    // Only the root is checked for the strict namespace, under the default or a prefixed
    // declaration.
    if (first_) {
      first_ = false;
      for (const char** a = attrs; a[0]; a += 2)
        if (std::string_view(a[0]).starts_with("xmlns") && a[1] == kStrictNamespace)
          workbook_.Strict = true;
    }
    if (name == "workbookPr") {
      workbook_.Date1904 = True(FindAttribute(attrs, "date1904"));
    } else if (name == "workbookView" && !seen_view_) {
      // Later views are ignored, so the first one decides both tabs.
      seen_view_ = true;
      workbook_.ActiveTab = Unsigned(FindAttribute(attrs, "activeTab"));
      workbook_.FirstVisibleTab = Unsigned(FindAttribute(attrs, "firstSheet"));
    } else if (name == "sheet") {
      TWorkbookSheet sheet;
      if (const char* text = FindAttribute(attrs, "name")) AppendUnescapedText(sheet.Name, text);
      if (const char* id = FindAttribute(attrs, "id")) sheet.RelationshipId = id;
      if (const char* state = FindAttribute(attrs, "state")) sheet.State = state;
      workbook_.Sheets.push_back(std::move(sheet));
    }
    return true;
  }
  bool End(std::string_view) override { return true; }

 private:
  TWorkbookPart& workbook_;
  bool first_ = true;
  bool seen_view_ = false;
};

}  // namespace

TXmlResult ReadWorkbookPart(const TZipArchive& archive, const TZipEntry& entry,
                            TWorkbookPart& workbook) {
  TWorkbookHandler handler(workbook);
  return ReadXmlPart(archive, entry, handler);
}

}  // namespace tarnwick
