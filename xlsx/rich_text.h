// The text of a rich-text item of the workbook's XML parts (a shared
// string's `<si>`, a comment's `<text>`): its `<t>` runs joined, the
// phonetic runs (`<rPh>`) left out, the `_xHHHH_` escapes replaced.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

class TRichText {
 public:
  // Starts an item; the elements and text inside it are fed to Start, End
  // and Text until Finish.
  void Begin();
  void Start(std::string_view name);
  void End(std::string_view name);
  void Text(std::string_view text);
  // Ends the item: whether one was begun, and its text in out.
  bool Finish(std::u16string& out);

 private:
  std::string raw_;
  bool in_item_ = false;
  bool in_text_ = false;
  int in_phonetic_ = 0;
};

}  // namespace tarnwick
