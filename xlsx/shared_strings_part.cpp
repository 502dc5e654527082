// Reading the shared strings.
#include "xlsx/shared_strings_part.h"

#include "xlsx/escaped_text.h"

namespace tarnwick {

namespace {

class TSharedStringsHandler final : public IXmlPartHandler {
 public:
  explicit TSharedStringsHandler(std::vector<std::u16string>& strings) : strings_(strings) {}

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
      std::u16string text;
      AppendUnescapedText(text, raw_);
      strings_.push_back(std::move(text));
    }
    return true;
  }
  bool Text(std::string_view text) override {
    if (in_text_) raw_ += text;
    return true;
  }

 private:
  std::vector<std::u16string>& strings_;
  std::string raw_;
  bool in_item_ = false;
  bool in_text_ = false;
  int in_phonetic_ = 0;
};

}  // namespace

TXmlResult ReadSharedStrings(const TZipArchive& archive, const TZipEntry& entry,
                             std::vector<std::u16string>& strings) {
  TSharedStringsHandler handler(strings);
  return ReadXmlPart(archive, entry, handler);
}

}  // namespace tarnwick
