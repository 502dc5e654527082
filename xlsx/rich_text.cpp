/*
 * Gathers the raw UTF-8 of an item piece by piece between Begin and Finish and decodes it only at
 * the end, so that an escape split over several Text calls is still recognised.
 */
#include "xlsx/rich_text.h"

#include "xlsx/escaped_text.h"

namespace tarnwick {

void TRichText::Begin() {
  raw_.clear();
  in_item_ = true;
  in_text_ = false;
  in_phonetic_ = 0;
}

void TRichText::Start(std::string_view name) {
  if (name == "rPh")
    ++in_phonetic_;
  else if (name == "t" && in_item_ && in_phonetic_ == 0)
    in_text_ = true;
}

void TRichText::End(std::string_view name) {
  if (name == "t")
    in_text_ = false;
  else if (name == "rPh" && in_phonetic_ > 0)
    --in_phonetic_;
}

void TRichText::Text(std::string_view text) {
  if (in_text_) raw_ += text;
}

bool TRichText::Finish(std::u16string& out) {
  // A second Finish, or one without Begin, gives false and leaves out untouched.
  if (!in_item_) return false;
  in_item_ = false;
  out.clear();
  AppendUnescapedText(out, raw_);
  return true;
}

}  // namespace tarnwick
