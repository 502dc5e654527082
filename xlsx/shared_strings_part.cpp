// Reading the shared strings.
#include "xlsx/shared_strings_part.h"

#include "package/zip_archive.h"
#include "xlsx/escaped_text.h"

namespace tarnwick {

namespace {

class TSharedStringsHandler final : public IXmlPartHandler {
 public:
  explicit TSharedStringsHandler(TSharedStrings& strings) : strings_(strings) {}

  bool Start(std::string_view name, const char**) override {
    if (name == "si") {
      in_item_ = true;
      raw_.clear();
    } else if (name == "rPh") {
      ++in_phonetic_;
    } else if (name == "t" && in_item_ && in_phonetic_ == 0) {
      in_text_ = true;
    }
    return true;
  }
  bool End(std::string_view name) override {
    if (name == "t") {
      in_text_ = false;
    } else if (name == "rPh") {
      if (in_phonetic_ > 0) --in_phonetic_;
    } else if (name == "si" && in_item_) {
      in_item_ = false;
      text_.clear();
      AppendUnescapedText(text_, raw_);
      if (!strings_.Add(text_)) return false;
    }
    return true;
  }
  bool Text(std::string_view text) override {
    if (in_text_) raw_ += text;
    return true;
  }

 private:
  TSharedStrings& strings_;
  std::string raw_;
  std::u16string text_;
  bool in_item_ = false;
  bool in_text_ = false;
  int in_phonetic_ = 0;
};

}  // namespace

bool TSharedStrings::Add(std::u16string_view text) {
  if (ends_.size() >= kMaxCount) return false;
  pool_.append(text);
  ends_.push_back(pool_.size());
  return true;
}

TXmlResult ReadSharedStrings(const TZipArchive& archive, const TZipEntry& entry,
                             TSharedStrings& strings) {
  TSharedStringsHandler handler(strings);
  TXmlResult result = ReadXmlPart(archive, entry, handler);
  if (result.Status == TXmlStatus::Stopped)
    result.Reason =
        entry.Name + ": more than " + std::to_string(TSharedStrings::kMaxCount) + " shared strings";
  return result;
}

}  // namespace tarnwick
