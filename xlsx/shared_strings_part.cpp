// Reading the shared strings.
#include "xlsx/shared_strings_part.h"

#include "package/zip_archive.h"
#include "xlsx/rich_text.h"

namespace tarnwick {

namespace {

class TSharedStringsHandler final : public IXmlPartHandler {
 public:
  explicit TSharedStringsHandler(TSharedStrings& strings) : strings_(strings) {}

  bool Start(std::string_view name, const char**) override {
    if (name == "si")
      item_.Begin();
    else
      item_.Start(name);
    return true;
  }
  bool End(std::string_view name) override {
    // An item without text is added as well, since cells refer to texts by position. A false from
    // Add, at the limit, stops the read.
    if (name == "si") return !item_.Finish(text_) || strings_.Add(text_);
    item_.End(name);
    return true;
  }
  bool Text(std::string_view text) override {
    item_.Text(text);
    return true;
  }

 private:
  TSharedStrings& strings_;
  TRichText item_;
  std::u16string text_;
};

}  // namespace

// Stores where each text ends in the pool; At takes the end before it as the start. "ab", "" and
// "c" give ends 2, 2 and 3, so text 1 is empty. hints_ grows in step, because HintOf uses the same
// index.
bool TSharedStrings::Add(std::u16string_view text) {
  if (ends_.size() >= kMaxCount) return false;
  pool_.append(text);
  ends_.push_back(pool_.size());
  hints_.emplace_back();
  return true;
}

TXmlResult ReadSharedStrings(const TZipArchive& archive, const TZipEntry& entry,
                             TSharedStrings& strings) {
  TSharedStringsHandler handler(strings);
  TXmlResult result = ReadXmlPart(archive, entry, handler);
  // The handler refuses only when Add does, so Stopped can be put down to the limit of 4194304
  // texts.
  if (result.Status == TXmlStatus::Stopped)
    result.Reason =
        entry.Name + ": more than " + std::to_string(TSharedStrings::kMaxCount) + " shared strings";
  return result;
}

}  // namespace tarnwick
