// The worksheet part's elements, one handler for the whole part.
#include "xlsx/worksheet_part.h"

#include <algorithm>
#include <unordered_map>

#include "formula/array_formula.h"
#include "formula/compiled_formula.h"
#include "formula/formula_grammars.h"
#include "formula/repeated_formula_texts.h"

#include "base/iso_date.h"
#include "model/cell_ref.h"
#include "model/cell_sink.h"
#include "model/merged_areas.h"
#include "model/range.h"
#include "model/worksheet.h"
#include "package/xml_scanner.h"
#include "xlsx/cell_reference.h"
#include "base/decimal_number.h"
#include "xlsx/escaped_text.h"
#include "xlsx/shared_strings_part.h"
#include "xlsx/styles_part.h"

namespace tarnwick {

namespace {

enum class TCellType { Number, Shared, FormulaText, Inline, Boolean, Error, Date };

// Read by its characters, with no measuring of t: every cell has one.
TCellType CellType(const char* t) {
  if (!t) return TCellType::Number;
  const bool one = t[0] != '\0' && t[1] == '\0';
  switch (t[0]) {
    case 's':
      if (one) return TCellType::Shared;
      if (std::string_view(t) == "str") return TCellType::FormulaText;
      break;
    case 'i':
      if (std::string_view(t) == "inlineStr") return TCellType::Inline;
      break;
    case 'b':
      if (one) return TCellType::Boolean;
      break;
    case 'e':
      if (one) return TCellType::Error;
      break;
    case 'd':
      if (one) return TCellType::Date;
      break;
    default:
      break;
  }
  return TCellType::Number;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' ||
                           text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

bool ParseNumber(std::string_view text, double& value) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return ParseDecimalNumber(text, value);
}

bool True(const char* text) {
  return text && (std::string_view(text) == "1" || std::string_view(text) == "true");
}

double Decimal(const char* text, double fallback) {
  if (!text) return fallback;
  double value = fallback;
  return ParseNumber(text, value) ? value : fallback;
}

// A position that fits an int, beyond the model when it is far away: the
// sink passes it over.
int Clamp(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, -1, INT32_MAX));
}

class TWorksheetHandler final : public IXmlPartHandler {
 public:
  TWorksheetHandler(const TWorksheetContext& context, IXLSWorksheet& sheet)
      : context_(context), sheet_(sheet), sink_(sheet), formulas_(context.Calculator) {}

  bool Start(std::string_view name, const char** attrs) override {
    if (in_cell_) return StartInCell(name, attrs);
    if (name == "c") {
      StartCell(attrs);
    } else if (name == "row") {
      StartRow(attrs);
    } else if (name == "col") {
      ReadColumn(attrs);
    } else if (name == "mergeCell") {
      TCellPosition first, last;
      const char* ref = FindAttribute(attrs, "ref");
      if (ref && ParseRangeReference(ref, first, last)) merges_.push_back({first, last});
    }
    return true;
  }

  bool End(std::string_view name) override {
    if (!in_cell_) return true;
    if (name == "c") {
      EndCell();
    } else if (name == "v" || name == "f" || name == "t") {
      collect_ = nullptr;
    } else if (name == "rPh") {
      if (in_phonetic_ > 0) --in_phonetic_;
    }
    return true;
  }

  bool Text(std::string_view text) override {
    if (collect_ && collect_->size() < kMaxCollected)
      collect_->append(text.substr(0, kMaxCollected - collect_->size()));
    return true;
  }

  // Ends the cell stores and merges the areas read.
  uint64_t Finish() {
    sink_.Finish();
    const TXLSMergedAreas& merged = sheet_.CellHeap().MergedAreas();
    for (const auto& [first, last] : merges_) {
      if (first.Row > MaxRow || first.Col > MaxCol || first.Row < 0 || first.Col < 0) continue;
      const int last_row = Clamp(std::min<int64_t>(last.Row, MaxRow));
      const int last_col = Clamp(std::min<int64_t>(last.Col, MaxCol));
      const TXLSRef<IXLSRange> range =
          sheet_.GetRange(Clamp(first.Row) + 1, Clamp(first.Col) + 1, last_row + 1, last_col + 1);
      const TXLSMergedArea area{range->FirstRow(), range->FirstCol(), range->LastRow(),
                                range->LastCol()};
      // Overlapping areas are passed over, as for .xls.
      if (!merged.Intersecting(area).empty()) continue;
      range->Merge(false);
    }
    return sink_.PassedOver();
  }

 private:
  void StartRow(const char** attrs) {
    const char* r = nullptr;
    const char* height = nullptr;
    const char* hidden = nullptr;
    const char* formatted = nullptr;
    const char* style = nullptr;
    const char* custom_height = nullptr;
    for (; attrs[0]; attrs += 2) {
      const std::string_view name = attrs[0];
      if (name == "r")
        r = attrs[1];
      else if (name == "ht")
        height = attrs[1];
      else if (name == "hidden")
        hidden = attrs[1];
      else if (name == "customFormat")
        formatted = attrs[1];
      else if (name == "s")
        style = attrs[1];
      else if (name == "customHeight")
        custom_height = attrs[1];
    }
    int64_t number = 0;
    row_ = r && ParseDecimal(r, number) && number > 0 ? number - 1 : row_ + 1;
    col_ = -1;
    if (row_ > MaxRow) return;
    const bool is_hidden = True(hidden);
    const bool is_formatted = True(formatted);
    if (!height && !is_hidden && !is_formatted) return;
    const double points = Decimal(height, 0);
    const auto twips = static_cast<uint16_t>(std::clamp(points * 20 + 0.5, 0.0, 8192.0));
    sheet_.RowInfo().SetRowInfo(Clamp(row_), twips, is_hidden, is_formatted,
                                static_cast<uint32_t>(CellXF(style)), True(custom_height));
  }

  // `<col min= max= width= style= hidden=>`, 1-based columns; widths in
  // characters become 1/256 of a character.
  void ReadColumn(const char** attrs) {
    const int64_t first = static_cast<int64_t>(Decimal(FindAttribute(attrs, "min"), 0)) - 1;
    const int64_t last = std::min<int64_t>(
        static_cast<int64_t>(Decimal(FindAttribute(attrs, "max"), 0)) - 1, MaxCol);
    const double width = Decimal(FindAttribute(attrs, "width"), 8.43);
    const auto units = static_cast<uint16_t>(std::clamp(width * 256 + 0.5, 0.0, 65535.0));
    const bool hidden = True(FindAttribute(attrs, "hidden"));
    const auto xf = static_cast<uint32_t>(CellXF(FindAttribute(attrs, "style")));
    for (int64_t col = std::max<int64_t>(first, 0); col <= last; ++col)
      sheet_.ColumnInfo().SetColumnInfo(static_cast<int>(col), units, xf, hidden);
  }

  // A single digit is read in place, with no measuring of s: most cells
  // have one.
  int CellXF(const char* s) const {
    int64_t index = 0;
    if (!s) return kFirstCellXF;
    if (s[0] >= '0' && s[0] <= '9' && s[1] == '\0')
      index = s[0] - '0';
    else if (!ParseDecimal(s, index))
      return kFirstCellXF;
    if (index >= context_.CellXfCount) return kFirstCellXF;
    return kFirstCellXF + static_cast<int>(index);
  }

  void StartCell(const char** attrs) {
    in_cell_ = true;
    value_.clear();
    text_.clear();
    has_value_ = false;
    has_inline_ = false;
    formula_kind_ = TFormulaKind::None;
    in_phonetic_ = 0;
    collect_ = nullptr;
    // One pass over the attributes: a cell's are r, s and t, unprefixed.
    const char* r = nullptr;
    const char* s = nullptr;
    const char* t = nullptr;
    for (; attrs[0]; attrs += 2) {
      const char* name = attrs[0];
      if (name[0] == '\0' || name[1] != '\0') continue;
      if (name[0] == 'r')
        r = attrs[1];
      else if (name[0] == 's')
        s = attrs[1];
      else if (name[0] == 't')
        t = attrs[1];
    }
    TCellPosition position;
    if (r && ParseCellReference(r, position)) {
      row_ = position.Row;
      col_ = position.Col;
    } else {
      ++col_;
      if (row_ < 0) row_ = 0;
    }
    xf_ = CellXF(s);
    type_ = CellType(t);
  }

  bool StartInCell(std::string_view name, const char** attrs) {
    if (name == "v") {
      has_value_ = true;
      collect_ = &value_;
    } else if (name == "f") {
      const char* t = FindAttribute(attrs, "t");
      const std::string_view kind = t ? t : "normal";
      formula_kind_ = kind == "array"       ? TFormulaKind::Array
                      : kind == "dataTable" ? TFormulaKind::Table
                      : kind == "shared"    ? TFormulaKind::Shared
                                            : TFormulaKind::Normal;
      formula_.clear();
      array_ref_.clear();
      if (const char* ref = FindAttribute(attrs, "ref");
          ref && formula_kind_ == TFormulaKind::Array)
        array_ref_ = ref;
      shared_index_ = -1;
      int64_t index = 0;
      if (const char* si = FindAttribute(attrs, "si"); si && ParseDecimal(si, index))
        shared_index_ = index;
      collect_ = &formula_;
    } else if (name == "is") {
      has_inline_ = true;
    } else if (name == "rPh") {
      ++in_phonetic_;
    } else if (name == "t" && has_inline_ && in_phonetic_ == 0) {
      collect_ = &text_;
    }
    return true;
  }

  void EndCell() {
    in_cell_ = false;
    collect_ = nullptr;
    const int row = Clamp(row_), col = Clamp(col_);
    // A formula's cached value is not its value: the formula is evaluated.
    if (formula_kind_ != TFormulaKind::None) return StoreFormula(row, col);
    if (!arrays_.empty() && StoreArrayCell(row, col)) return;
    double number = 0;
    switch (type_) {
      case TCellType::Number:
        if (has_value_ && ParseNumber(value_, number)) return sink_.Number(row, col, xf_, number);
        break;
      case TCellType::Date:
        if (has_value_ && ParseIsoDate(Trimmed(value_), number)) {
          if (context_.Date1904) number -= 1462;
          return sink_.Number(row, col, xf_, number);
        }
        break;
      case TCellType::Shared: {
        int64_t index = 0;
        if (has_value_ && ParseDecimal(Trimmed(value_), index) &&
            static_cast<uint64_t>(index) < context_.SharedStrings.Count()) {
          TSharedStrings& strings = context_.SharedStrings;
          const auto at = static_cast<size_t>(index);
          return sink_.Text(row, col, xf_, strings.HintOf(at), [&] { return strings.At(at); });
        }
        break;
      }
      case TCellType::Inline:
      case TCellType::FormulaText: {
        std::u16string& text = unescaped_;
        text.clear();
        AppendUnescapedText(text, type_ == TCellType::Inline ? text_ : value_);
        if (type_ == TCellType::Inline || has_value_) return sink_.Text(row, col, xf_, text);
        break;
      }
      case TCellType::Boolean:
      case TCellType::Error:
        // Not kept, as the BIFF reader keeps no BOOLERR cell.
        return;
    }
    sink_.Blank(row, col, xf_);
  }

  // The range of the array formula of the top-left cell just read, kept
  // for the other cells of the range (a copy of formula for each), when it
  // has more than one cell; at most kMaxArrays per sheet.
  void KeepArray(const TXLSCompiledFormula* formula) {
    TCellPosition first, last;
    if (!formula || arrays_.size() >= kMaxArrays || !ParseRangeReference(array_ref_, first, last) ||
        (first.Row == last.Row && first.Col == last.Col))
      return;
    arrays_.push_back({first, last, formula_.size(), CopyWithOffset(*formula, 0, 0)});
  }

  // A cell inside the range of an array formula, other than its top-left
  // one: a copy of the formula with the cell's value as its saved result.
  // False when the cell lies in no such range, or when the copies of the
  // sheet's array formulas have reached kMaxArrayTextBytes of formula text
  // (the cell keeps its value then).
  bool StoreArrayCell(int row, int col) {
    for (const TArrayRange& array : arrays_) {
      if (row < array.First.Row || row > array.Last.Row || col < array.First.Col ||
          col > array.Last.Col)
        continue;
      if (array_text_copied_ + array.TextBytes > kMaxArrayTextBytes) return false;
      array_text_copied_ += array.TextBytes;
      sink_.Formula(row, col, xf_,
                    TXLSCompiledFormula::WithSavedResult(CopyWithOffset(*array.Formula, 0, 0),
                                                         SavedResult()));
      return true;
    }
    return false;
  }

  // The result the producer saved beside the formula (`<v>`), or the value
  // of a cell of an array formula's range: a number, a text or a boolean;
  // Null for none or an error.
  TXLSVariant SavedResult() {
    if (!has_value_) return TXLSVariant::Null();
    double number = 0;
    int64_t index = 0;
    switch (type_) {
      case TCellType::Number:
        return ParseNumber(value_, number) ? TXLSVariant::Double(number) : TXLSVariant::Null();
      case TCellType::Shared:
        if (!ParseDecimal(Trimmed(value_), index) ||
            static_cast<uint64_t>(index) >= context_.SharedStrings.Count())
          return TXLSVariant::Null();
        return TXLSVariant::Wide(
            std::u16string(context_.SharedStrings.At(static_cast<size_t>(index))));
      case TCellType::FormulaText: {
        std::u16string text;
        AppendUnescapedText(text, value_);
        return TXLSVariant::Wide(std::move(text));
      }
      case TCellType::Boolean: {
        const std::string_view value = Trimmed(value_);
        return TXLSVariant::Bool(value == "1" || value == "true");
      }
      default:
        return TXLSVariant::Null();
    }
  }

  // The cells of an array formula's range hold it under an array node, each
  // with its saved result (StoreArrayCell for the others); data-table cells
  // keep only their format and the saved result, as in .xls; a shared cell
  // whose group has no master yet, and a text that does not compile, too.
  void StoreFormula(int row, int col) {
    if (formula_kind_ == TFormulaKind::Shared && !Trimmed(formula_).empty() && shared_index_ >= 0) {
      TSharedMaster& group = masters_[shared_index_];
      group.Row = row_;
      group.Col = col_;
      group.Formula = row_ <= MaxRow && col_ <= MaxCol
                          ? CompileOoxmlFormula(context_.Calculator, formula_, row, col)
                          : nullptr;
    }
    if (row > MaxRow || col > MaxCol || row < 0 || col < 0) return sink_.Blank(row, col, xf_);
    std::unique_ptr<TXLSCompiledFormula> formula;
    if (formula_kind_ == TFormulaKind::Normal) {
      formula = formulas_.Compile(formula_, row, col);
    } else if (formula_kind_ == TFormulaKind::Array) {
      formula = CompileOoxmlFormula(context_.Calculator, formula_, row, col);
      formula = formula ? NewArrayFormula(std::move(formula->Tree)) : nullptr;
      KeepArray(formula.get());
    } else if (const auto master = masters_.find(shared_index_);
               formula_kind_ == TFormulaKind::Shared && master != masters_.end()) {
      const TSharedMaster& group = master->second;
      if (group.Formula)
        formula = CopyWithOffset(*group.Formula, row - static_cast<int>(group.Row),
                                 col - static_cast<int>(group.Col));
    }
    formula = TXLSCompiledFormula::WithSavedResult(std::move(formula), SavedResult());
    sink_.Formula(row, col, xf_, std::move(formula));
  }

  enum class TFormulaKind { None, Normal, Shared, Array, Table };
  // A shared formula group's master: its cell and its formula, compiled
  // once, which each cell of the group gets a moved copy of (nullptr when
  // the master lies beyond the model or its text does not compile).
  struct TSharedMaster {
    int64_t Row = 0;
    int64_t Col = 0;
    std::unique_ptr<TXLSCompiledFormula> Formula;
  };
  // No text of a cell is kept longer than this (a BIFF text holds at most
  // 32767 characters, a formula text is compiled up to its own bound).
  static constexpr size_t kMaxCollected = 256 * 1024;
  // The bounds of the array formulas of a sheet: a sound sheet stays far
  // below, a few bytes of XML naming cells inside a huge range cannot
  // build gigabytes of trees, and a cell is looked for in at most
  // kMaxArrays ranges.
  static constexpr size_t kMaxArrays = 256;
  static constexpr uint64_t kMaxArrayTextBytes = 1u << 20;
  struct TArrayRange {
    TCellPosition First;
    TCellPosition Last;
    size_t TextBytes;
    std::unique_ptr<TXLSCompiledFormula> Formula;
  };

  const TWorksheetContext& context_;
  IXLSWorksheet& sheet_;
  TXLSCellSink sink_;
  int64_t row_ = -1;
  int64_t col_ = -1;
  bool in_cell_ = false;
  int xf_ = kFirstCellXF;
  TCellType type_ = TCellType::Number;
  TFormulaKind formula_kind_ = TFormulaKind::None;
  bool has_value_ = false;
  bool has_inline_ = false;
  int in_phonetic_ = 0;
  std::string value_;
  std::string text_;
  std::string formula_;
  std::string array_ref_;  // the ref of an array formula's <f>
  std::vector<TArrayRange> arrays_;
  uint64_t array_text_copied_ = 0;
  int64_t shared_index_ = -1;
  // The shared formula groups by their si.
  std::unordered_map<int64_t, TSharedMaster> masters_;
  TRepeatedFormulaTexts formulas_;
  std::u16string unescaped_;
  std::string* collect_ = nullptr;
  std::vector<std::pair<TCellPosition, TCellPosition>> merges_;
};

}  // namespace

TWorksheetResult ReadWorksheet(const TZipArchive& archive, const TZipEntry& entry,
                               const TWorksheetContext& context, IXLSWorksheet& sheet) {
  TWorksheetResult result;
  TWorksheetHandler handler(context, sheet);
  result.Xml = ScanXmlPart(archive, entry, handler, context.AbsoluteBound);
  result.PassedOver = handler.Finish();
  return result;
}

}  // namespace tarnwick
