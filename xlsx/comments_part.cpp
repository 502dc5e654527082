// Reading the comments part.
#include "xlsx/comments_part.h"

#include <string>

#include "model/cell_ref.h"
#include "model/range.h"
#include "model/worksheet.h"
#include "xlsx/cell_reference.h"
#include "xlsx/escaped_text.h"

namespace tarnwick {

namespace {

class TCommentsHandler final : public IXmlPartHandler {
 public:
  explicit TCommentsHandler(IXLSWorksheet& sheet) : sheet_(sheet) {}

  bool Start(std::string_view name, const char** attrs) override {
    if (name == "comment") {
      const char* ref = FindAttribute(attrs, "ref");
      in_comment_ = ref && ParseCellReference(ref, position_);
      raw_.clear();
    } else if (name == "rPh") {
      ++in_phonetic_;
    } else if (name == "t" && in_comment_ && in_phonetic_ == 0) {
      in_text_ = true;
    }
    return true;
  }
  bool End(std::string_view name) override {
    if (name == "t") {
      in_text_ = false;
    } else if (name == "rPh") {
      if (in_phonetic_ > 0) --in_phonetic_;
    } else if (name == "comment" && in_comment_) {
      in_comment_ = false;
      if (position_.Row > MaxRow || position_.Col > MaxCol) return true;
      std::u16string text;
      AppendUnescapedText(text, raw_);
      if (TXLSRef<IXLSRange> cell = sheet_.Cells()->Item(static_cast<int>(position_.Row) + 1,
                                                         static_cast<int>(position_.Col) + 1))
        cell->AddComment(text);
    }
    return true;
  }
  bool Text(std::string_view text) override {
    if (in_text_) raw_ += text;
    return true;
  }

 private:
  IXLSWorksheet& sheet_;
  TCellPosition position_;
  std::string raw_;
  bool in_comment_ = false;
  bool in_text_ = false;
  int in_phonetic_ = 0;
};

}  // namespace

TXmlResult ReadComments(const TZipArchive& archive, const TZipEntry& entry, IXLSWorksheet& sheet) {
  TCommentsHandler handler(sheet);
  return ReadXmlPart(archive, entry, handler);
}

}  // namespace tarnwick
