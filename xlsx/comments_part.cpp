// Reading the comments part.
#include "xlsx/comments_part.h"

#include <string>

#include "model/cell_ref.h"
#include "model/range.h"
#include "model/worksheet.h"
#include "xlsx/cell_reference.h"
#include "xlsx/rich_text.h"

namespace tarnwick {

namespace {

// Takes the position from the start tag of a comment, gathers its text in item_ and adds the note
// at the end tag, when the text is whole.
class TCommentsHandler final : public IXmlPartHandler {
 public:
  explicit TCommentsHandler(IXLSWorksheet& sheet) : sheet_(sheet) {}

  bool Start(std::string_view name, const char** attrs) override {
    if (name == "comment") {
      const char* ref = FindAttribute(attrs, "ref");
      // Without a readable ref no item is begun, so Finish returns false at the end tag and the
      // comment is passed over.
      if (ref && ParseCellReference(ref, position_)) item_.Begin();
    } else {
      item_.Start(name);
    }
    return true;
  }
  bool End(std::string_view name) override {
    if (name != "comment") {
      item_.End(name);
      return true;
    }
    std::u16string text;
    // The limits are checked while the positions are 64-bit; a saturated one (2^40) would not
    // survive the cast to int. Item counts from 1: "B2" is parsed as 1, 1 and asked for as 2, 2.
    if (!item_.Finish(text) || position_.Row > MaxRow || position_.Col > MaxCol) return true;
    if (TXLSRef<IXLSRange> cell = sheet_.Cells()->Item(static_cast<int>(position_.Row) + 1,
                                                       static_cast<int>(position_.Col) + 1))
      cell->AddComment(text);
    return true;
  }
  bool Text(std::string_view text) override {
    item_.Text(text);
    return true;
  }

 private:
  IXLSWorksheet& sheet_;
  TCellPosition position_;
  TRichText item_;
};

}  // namespace

TXmlResult ReadComments(const TZipArchive& archive, const TZipEntry& entry, IXLSWorksheet& sheet) {
  TCommentsHandler handler(sheet);
  return ReadXmlPart(archive, entry, handler);
}

}  // namespace tarnwick
