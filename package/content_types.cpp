// Reading `[Content_Types].xml`.
#include "package/content_types.h"

#include "package/xml_part.h"
#include "package/zip_archive.h"

namespace tarnwick {

namespace {

// Part names appear as "/xl/workbook.xml" in the content types and without the slash elsewhere;
// dropping it lets both forms match.
std::string_view WithoutSlash(std::string_view name) {
  return !name.empty() && name.front() == '/' ? name.substr(1) : name;
}

class TContentTypesHandler final : public IXmlPartHandler {
 public:
  explicit TContentTypesHandler(TContentTypes& types) : types_(types) {}
  bool Start(std::string_view name, const char** attrs) override {
    const char* type = FindAttribute(attrs, "ContentType");
    // Elements without a content type, the root among them, are passed over without ending the
    // read.
    if (!type) return true;
    if (name == "Default") {
      if (const char* extension = FindAttribute(attrs, "Extension"))
        types_.AddDefault(extension, type);
    } else if (name == "Override") {
      if (const char* part = FindAttribute(attrs, "PartName")) types_.AddOverride(part, type);
    }
    return true;
  }
  bool End(std::string_view) override { return true; }

 private:
  TContentTypes& types_;
};

}  // namespace

bool TContentTypes::Read(const TZipArchive& archive, std::string& reason) {
  const TZipEntry* entry = archive.Find("[Content_Types].xml");
  if (!entry) {
    reason = "no [Content_Types].xml";
    return false;
  }
  TContentTypesHandler handler(*this);
  // Entries go into this object as they are met, so a failed read leaves those that came before
  // the failure. Nothing is cleared first: a second Read() adds to the lists.
  const TXmlResult result = ReadXmlPart(archive, *entry, handler);
  if (!result.ok()) {
    reason = result.Reason;
    return false;
  }
  return true;
}

void TContentTypes::AddDefault(std::string extension, std::string type) {
  defaults_.emplace_back(std::move(extension), std::move(type));
}

void TContentTypes::AddOverride(std::string_view partName, std::string type) {
  overrides_.emplace_back(std::string(WithoutSlash(partName)), std::move(type));
}

std::string TContentTypes::TypeOf(std::string_view partName) const {
  partName = WithoutSlash(partName);
  // Overrides are searched first, so a part's own entry wins over the default for its extension.
  // Among entries of the same name the first one added wins.
  for (const auto& [name, type] : overrides_)
    if (EqualPartNames(name, partName)) return type;
  const size_t dot = partName.rfind('.');
  if (dot == std::string_view::npos) return "";
  // "xl/media/image1.png" without an override is looked up as "png", the extension without its
  // dot.
  const std::string_view extension = partName.substr(dot + 1);
  for (const auto& [name, type] : defaults_)
    if (EqualPartNames(name, extension)) return type;
  return "";
}

}  // namespace tarnwick
