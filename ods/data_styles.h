// The styles of an OpenDocument spreadsheet that decide how a cell's number
// reads: the data styles (`number:number-style`, `date-style`,
// `time-style`, `percentage-style`, `currency-style`, `text-style`,
// `boolean-style`) written as number-format texts of the kind the style
// tables hold for .xls (so that a date style gives a text the date-format
// test takes for a date), the cell styles (`style:style` of the family
// `table-cell`) with their parents, and the table styles that hide their
// sheet (`table:display="false"`).
//
// Elements are fed as they come, from `styles.xml` and from the automatic
// styles of `content.xml`; the collector ignores what is no style.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class TOdsStyles {
 public:
  // The most cell styles kept; further ones read as the default style.
  static constexpr size_t kMaxCellStyles = 0xFFFF - 32;

  void Start(std::string_view name, const char** attrs);
  void End(std::string_view name);
  void Text(std::string_view text);

  struct TCellStyle {
    std::string Name;
    std::string Parent;
    std::string DataStyle;
  };
  const std::vector<TCellStyle>& CellStyles() const { return cell_styles_; }
  // The number-format text of a cell style, through its parents ("" for
  // the general format).
  std::u16string FormatOf(const TCellStyle& style) const;
  // Whether the table style hides its sheet.
  bool HidesTable(std::string_view tableStyle) const;

 private:
  void StartDataPart(std::string_view name, const char** attrs);

  std::vector<TCellStyle> cell_styles_;
  std::map<std::string, size_t, std::less<>> cell_style_index_;
  std::map<std::string, std::u16string, std::less<>> data_styles_;
  std::set<std::string, std::less<>> hiding_tables_;
  std::string table_style_;  // the table style being read

  // The data style being read.
  std::string data_name_;
  std::u16string data_text_;
  bool in_data_style_ = false;
  bool elapsed_hours_ = false;  // a time style that does not wrap at 24 hours
  bool in_text_ = false;
  std::string literal_;
};

}  // namespace tarnwick
