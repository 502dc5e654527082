// The handler of `content.xml`: styles until the body starts, then tables,
// rows and cells.
#include "ods/content_part.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/compiler_hints.h"
#include "base/utf8.h"
#include "formula/array_formula.h"
#include "formula/compiled_formula.h"
#include "formula/formula_grammars.h"
#include "model/cell_sink.h"
#include "model/merged_areas.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "ods/data_styles.h"
#include "ods/ods_values.h"
#include "ods/text_index.h"
#include "package/xml_scanner.h"
#include "styles/style_records.h"

namespace tarnwick {

namespace {

// XFs 0 to 14 are style XFs, 15 the default cell format; the cell styles
// follow.
constexpr int kDefaultXF = 15;
// The UTF-8 bytes of a cell text kept as it is read: each UTF-16 unit comes
// from at most three bytes, so the first kMaxOdsCellText units of a text lie
// within its first kMaxCellBytes - 3 bytes, whatever follows them.
constexpr size_t kMaxCellBytes = 4 * kMaxOdsCellText;
// The most merged areas and comments a sheet takes (repeats can name far
// more positions than any sound sheet has areas or notes).
constexpr size_t kMaxSheetAreas = 65536;
// The most cells a read stores as copies of a repeated cell element (its
// columns after the first, the rows of a repeated row after the first): a
// few bytes of XML can name every position of a sheet. Values and formulas
// past the bound end the read as partial; blanks with only a format are
// passed over (they read as Null either way).
constexpr uint64_t kMaxRepeatedValues = 4'000'000;  // about 64 MB of cells
constexpr uint64_t kMaxRepeatedFormulas = 65'536;   // each is compiled
constexpr uint64_t kMaxRepeatedBlanks = 4'000'000;
constexpr uint16_t kFirstCustomFormat = 164;
// The bytes of a chunk of formula texts (a longer text has one of its own):
// below the size whose release has malloc consolidate its free lists.
constexpr size_t kFormulaChunk = size_t{16} << 10;

// A repeat or span count: 1 when absent or not a whole number above 0.
// Inline: a cell element asks for three, mostly absent.
TARNWICK_ALWAYS_INLINE inline int64_t Count(const char* text) {
  if (!text) return 1;
  int64_t value = 1;
  const std::string_view view(text);
  const auto result = std::from_chars(view.data(), view.data() + view.size(), value);
  return result.ec == std::errc() && value > 0 ? value : 1;
}

uint64_t SaturatingProduct(uint64_t a, uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

enum class TValueKind { None, Number, Text, Blank };

// One cell element of the row being read, for the columns it covers that
// the model holds.
struct TRowCell {
  int Col = 0;
  int Count = 1;
  int XF = kDefaultXF;
  TValueKind Kind = TValueKind::None;
  double Number = 0;
  uint32_t Text = 0;     // the entry of the handler's text index
  uint32_t Formula = 0;  // into the formula texts, plus one; 0 for none
  int RowSpan = 1, ColSpan = 1;
  size_t Comment = 0;  // into the sheet's comment texts, plus one; 0 for none
};

// The producer's result beside a formula.
enum class TSavedKind : uint8_t { None, Number, Bool, Text };

// A formula text, in one of the handler's chunks of formula bytes, with the
// producer's result beside it.
struct TFormulaText {
  double Number = 0;  // a number result; a boolean's is 1 for true
  uint32_t Chunk = 0;
  uint32_t Offset = 0;  // within the chunk
  uint32_t Length = 0;
  uint32_t Row = 0;        // the row element it was read in, counted (modulo 2^32)
  uint32_t SavedText = 0;  // into the saved texts, for a text result
  TSavedKind Saved = TSavedKind::None;
  bool Array = false;  // held by a cell of an array formula
};

// A formula cell waiting for every sheet to be added; its text is one of
// the handler's formula texts.
struct TPendingFormula {
  uint32_t Sheet;  // into the sheets read
  int Row, Col, XF;
  uint32_t Text;
};

class TContentHandler final : public IXmlPartHandler {
 public:
  TContentHandler(TOdsStyles& styles, TXLSWorkbook& workbook)
      : styles_(styles), workbook_(workbook) {}

  bool Start(std::string_view name, const char** attrs) override {
    if (!in_body_) {
      if (name == "body") {
        in_body_ = true;
        BuildStyles();
      } else {
        styles_.Start(name, attrs);
      }
      return true;
    }
    if (in_cell_) {
      StartInCell(name, attrs);
      return true;
    }
    if (name == "table-cell" || name == "covered-table-cell") {
      StartCell(attrs, name == "covered-table-cell");
    } else if (name == "table-row") {
      rows_repeated_ = Count(FindAttribute(attrs, "number-rows-repeated"));
      ++row_serial_;
      col_ = 0;
      row_cells_.clear();
      texts_.Trim();
    } else if (name == "table-column") {
      ReadColumn(attrs);
    } else if (name == "table") {
      StartTable(attrs);
    } else if (name == "null-date") {
      const char* value = FindAttribute(attrs, "date-value");
      date1904_ = value && std::string_view(value).starts_with("1904-01-01");
      workbook_.SetDate1904(date1904_);
    }
    return true;
  }

  bool End(std::string_view name) override {
    if (!in_body_) {
      styles_.End(name);
      return true;
    }
    if (in_cell_) {
      EndInCell(name);
      return true;
    }
    if (name == "table-row") {
      EndRow();
    } else if (name == "table") {
      EndTable();
    }
    return true;
  }

  bool Text(std::string_view text) override {
    if (!in_body_) {
      styles_.Text(text);
    } else if (paragraph_depth_ > 0) {
      if (in_annotation_)
        AppendWide(comment_, text);
      else if (cell_.Kind == TValueKind::Text)
        AppendCellText(text);
    }
    return true;
  }

  // Compiles the formulas held back and stores them, letting go of what was
  // held for them as it goes, so that the compiled formulas take the room:
  // the formulas of a row element come one after the other, rows in order,
  // and refer to the texts read in that row element only.
  void StoreFormulas() {
    EndTable();
    texts_ = TOdsTextIndex();
    if (formulas_.empty()) return;
    TXLSCalculator& calculator = workbook_.EnsureCalculator();
    uint32_t sheet = UINT32_MAX;
    std::unique_ptr<TXLSCellSink> sink;
    size_t first_text = 0;     // the index of formula_texts_.front()
    uint32_t first_chunk = 0;  // the chunks before it are let go
    for (; !formulas_.empty(); formulas_.pop_front()) {
      const TPendingFormula& formula = formulas_.front();
      const uint32_t row = formula_texts_[formula.Text - first_text].Row;
      for (; formula_texts_.front().Row != row; ++first_text) formula_texts_.pop_front();
      for (; first_chunk < formula_texts_.front().Chunk; ++first_chunk)
        std::string().swap(formula_chunks_[first_chunk]);
      if (formula.Sheet != sheet) {
        sink.reset();
        sheet = formula.Sheet;
        sink = std::make_unique<TXLSCellSink>(*sheets_[sheet]);
      }
      const TFormulaText& text = formula_texts_[formula.Text - first_text];
      std::unique_ptr<TXLSCompiledFormula> compiled = CompileOpenFormula(
          calculator,
          std::string_view(formula_chunks_[text.Chunk]).substr(text.Offset, text.Length),
          formula.Row, formula.Col);
      // The top-left cell of an array formula holds it under an array node
      // (the other cells of its span keep their values).
      if (compiled && text.Array) compiled = NewArrayFormula(std::move(compiled->Tree));
      // The saved result stands in where the calculator cannot evaluate,
      // as an .xls FORMULA record's does.
      compiled = TXLSCompiledFormula::WithSavedResult(std::move(compiled), SavedResult(text));
      sink->Formula(formula.Row, formula.Col, formula.XF, std::move(compiled));
    }
  }

  uint64_t PassedOver() const { return passed_over_; }
  bool RepeatsCut() const { return repeats_cut_; }
  bool StoredAny() const { return stored_any_; }

 private:
  // The producer's result beside a formula text.
  TXLSVariant SavedResult(const TFormulaText& text) const {
    switch (text.Saved) {
      case TSavedKind::Number:
        return TXLSVariant::Double(text.Number);
      case TSavedKind::Bool:
        return TXLSVariant::Bool(text.Number != 0);
      case TSavedKind::Text:
        return TXLSVariant::Wide(saved_texts_[text.SavedText]);
      case TSavedKind::None:
        break;
    }
    return TXLSVariant::Null();
  }

  // The font, the formats and the XFs: the style XFs, the default cell
  // format, then one XF per cell style.
  void BuildStyles() {
    TXLSXFList& tables = workbook_.Styles();
    AddStyleFont(tables, TStyleFont{10, false, false, false, false, false, 0, 0, 0, 0, u"Arial"});
    std::map<std::u16string, uint16_t> format_ids;
    std::vector<uint16_t> style_formats;
    for (const TOdsStyles::TCellStyle& style : styles_.CellStyles()) {
      const std::u16string text = styles_.FormatOf(style);
      uint16_t id = 0;
      if (!text.empty() && text != u"General") {
        const auto [at, added] =
            format_ids.emplace(text, static_cast<uint16_t>(kFirstCustomFormat + format_ids.size()));
        if (added) AddStyleFormat(tables, at->second, text);
        id = at->second;
      }
      style_formats.push_back(id);
    }
    for (int k = 0; k < kDefaultXF; ++k) AddStyleXF(tables, TStyleXF{}, true);
    AddStyleXF(tables, TStyleXF{}, false);
    for (size_t k = 0; k < style_formats.size(); ++k) {
      TStyleXF xf;
      xf.Format = style_formats[k];
      AddStyleXF(tables, xf, false);
      xf_of_style_.emplace(styles_.CellStyles()[k].Name, kDefaultXF + 1 + static_cast<int>(k));
    }
  }

  int XFOf(const char* styleName) const {
    if (!styleName) return kDefaultXF;
    const auto at = xf_of_style_.find(std::string_view(styleName));
    return at == xf_of_style_.end() ? kDefaultXF : at->second;
  }

  void StartTable(const char** attrs) {
    EndTable();
    sheet_ = workbook_.Sheets().Add();
    if (!sheet_) return;
    sheets_.push_back(sheet_);
    stored_any_ = true;
    if (const char* name = FindAttribute(attrs, "name")) sheet_->SetName(Utf8ToWide(name));
    if (const char* style = FindAttribute(attrs, "style-name"))
      sheet_->SetSheetHidden(styles_.HidesTable(style));
    sink_ = std::make_unique<TXLSCellSink>(*sheet_);
    row_ = 0;
    column_xfs_.clear();
  }

  void EndTable() {
    matrices_.clear();
    matrix_text_joined_ = 0;
    if (!sink_) return;
    sink_->Finish();
    sink_.reset();
    for (const TXLSMergedArea& area : merges_) {
      const TXLSRef<IXLSRange> range = sheet_->GetRange(area.FirstRow + 1, area.FirstCol + 1,
                                                        area.LastRow + 1, area.LastCol + 1);
      if (sheet_->CellHeap().MergedAreas().Intersecting(area).empty()) range->Merge(false);
    }
    merges_.clear();
    for (const auto& [row, col, text] : comments_)
      if (TXLSRef<IXLSRange> cell = sheet_->Cells()->Item(row + 1, col + 1))
        cell->AddComment(comment_texts_[text]);
    comments_.clear();
    comment_texts_.clear();
  }

  // `table:table-column`: the default cell style of the columns it covers.
  void ReadColumn(const char** attrs) {
    const int64_t repeated = Count(FindAttribute(attrs, "number-columns-repeated"));
    const int xf = XFOf(FindAttribute(attrs, "default-cell-style-name"));
    for (int64_t k = 0; k < repeated && column_xfs_.size() <= MaxCol; ++k)
      column_xfs_.push_back(xf);
  }

  int ColumnXF(int64_t col) const {
    return col < static_cast<int64_t>(column_xfs_.size()) ? column_xfs_[static_cast<size_t>(col)]
                                                          : kDefaultXF;
  }

  // The attributes of a cell element, found in one pass over them by their
  // local names (LibreOffice's value type of an error result is the one in
  // its own `calcext` namespace).
  struct TCellAttributes {
    const char* repeated = nullptr;
    const char* rows_spanned = nullptr;
    const char* columns_spanned = nullptr;
    const char* style = nullptr;
    const char* formula = nullptr;
    // The span of an array formula (the cell is its top-left one).
    const char* matrix_rows = nullptr;
    const char* matrix_columns = nullptr;
    const char* value_type = nullptr;
    const char* calc_value_type = nullptr;
    const char* value = nullptr;
    const char* date_value = nullptr;
    const char* time_value = nullptr;
    const char* string_value = nullptr;
    const char* boolean_value = nullptr;
  };

  // The member of found that the attribute of local name `name` sets, or
  // nullptr for another name; calcext for the `calcext` prefix.
  static const char** Slot(TCellAttributes& found, std::string_view name, bool calcext) {
    if (name == "number-columns-repeated") return &found.repeated;
    if (name == "number-rows-spanned") return &found.rows_spanned;
    if (name == "number-columns-spanned") return &found.columns_spanned;
    if (name == "style-name") return &found.style;
    if (name == "formula") return &found.formula;
    if (name == "number-matrix-rows-spanned") return &found.matrix_rows;
    if (name == "number-matrix-columns-spanned") return &found.matrix_columns;
    if (name == "value-type") return calcext ? &found.calc_value_type : &found.value_type;
    if (name == "value") return &found.value;
    if (name == "date-value") return &found.date_value;
    if (name == "time-value") return &found.time_value;
    if (name == "string-value") return &found.string_value;
    if (name == "boolean-value") return &found.boolean_value;
    return nullptr;
  }

  // Slot for the qualified names producers write (the usual prefixes), by
  // their length and one compare; nullptr for any other name.
  static const char** UsualSlot(TCellAttributes& found, std::string_view qualified) {
    switch (qualified.size()) {
      case 12:
        if (qualified == "office:value") return &found.value;
        break;
      case 13:
        if (qualified == "table:formula") return &found.formula;
        break;
      case 16:
        if (qualified == "table:style-name") return &found.style;
        break;
      case 17:
        if (qualified == "office:value-type") return &found.value_type;
        if (qualified == "office:date-value") return &found.date_value;
        if (qualified == "office:time-value") return &found.time_value;
        break;
      case 18:
        if (qualified == "calcext:value-type") return &found.calc_value_type;
        break;
      case 19:
        if (qualified == "office:string-value") return &found.string_value;
        break;
      case 20:
        if (qualified == "office:boolean-value") return &found.boolean_value;
        break;
      case 25:
        if (qualified == "table:number-rows-spanned") return &found.rows_spanned;
        break;
      case 28:
        if (qualified == "table:number-columns-spanned") return &found.columns_spanned;
        break;
      case 29:
        if (qualified == "table:number-columns-repeated") return &found.repeated;
        break;
      case 32:
        if (qualified == "table:number-matrix-rows-spanned") return &found.matrix_rows;
        break;
      case 35:
        if (qualified == "table:number-matrix-columns-spanned") return &found.matrix_columns;
        break;
      default:
        break;
    }
    return nullptr;
  }

  static TCellAttributes CellAttributes(const char** attrs) {
    TCellAttributes found;
    for (; attrs[0]; attrs += 2) {
      const std::string_view qualified(attrs[0]);
      const char** slot = UsualSlot(found, qualified);
      if (!slot) slot = Slot(found, LocalName(qualified), qualified.starts_with("calcext:"));
      if (slot) *slot = attrs[1];
    }
    return found;
  }

  // A covered cell of a merged area is a blank with its format at least,
  // as producers write it to .xls.
  void StartCell(const char** attrs, bool covered) {
    const TCellAttributes found = CellAttributes(attrs);
    in_cell_ = true;
    cell_ = TRowCell{};
    cell_repeated_ = Count(found.repeated);
    cell_.RowSpan = static_cast<int>(std::min<int64_t>(Count(found.rows_spanned), MaxRow + 1));
    cell_.ColSpan = static_cast<int>(std::min<int64_t>(Count(found.columns_spanned), MaxCol + 1));
    cell_.XF = found.style ? XFOf(found.style) : ColumnXF(col_);
    text_.clear();
    wide_text_.clear();
    wide_ = false;
    comment_.clear();
    paragraphs_ = 0;
    in_annotation_ = false;
    if (found.formula) {
      HoldFormulaText(found.formula);
      const bool matrix = found.matrix_rows || found.matrix_columns;
      formula_texts_.back().Array = matrix;
      if (matrix && matrices_.size() < kMaxMatrices)
        matrices_.push_back({row_, col_, Count(found.matrix_rows), Count(found.matrix_columns),
                             formula_texts_.size() - 1});
    }
    const std::string_view kind = found.value_type ? found.value_type : "";
    string_value_given_ = false;
    const bool error = found.calc_value_type && std::string_view(found.calc_value_type) == "error";
    // A cell with only a format, a formula or a merged area's cover, an error
    // result and a boolean (not kept, as in .xls) are blanks with their format.
    cell_.Kind = found.style || found.formula || covered ? TValueKind::Blank : TValueKind::None;
    if (error || kind == "boolean") {
      cell_.Kind = TValueKind::Blank;
      if (kind == "boolean" && found.formula && found.boolean_value) {
        formula_texts_.back().Saved = TSavedKind::Bool;
        formula_texts_.back().Number = std::string_view(found.boolean_value) == "true" ? 1 : 0;
      }
    } else if (kind == "float" || kind == "percentage" || kind == "currency") {
      cell_.Kind =
          ParseOdsNumber(found.value, cell_.Number) ? TValueKind::Number : TValueKind::Blank;
    } else if (kind == "date") {
      cell_.Kind = ParseOdsDate(found.date_value, date1904_, cell_.Number) ? TValueKind::Number
                                                                           : TValueKind::Blank;
    } else if (kind == "time") {
      cell_.Kind =
          ParseOdsDuration(found.time_value, cell_.Number) ? TValueKind::Number : TValueKind::Blank;
    } else if (kind == "string") {
      cell_.Kind = TValueKind::Text;
      string_value_given_ = found.string_value != nullptr;
      if (string_value_given_) string_value_ = found.string_value;
    }
  }

  void StartInCell(std::string_view name, const char** attrs) {
    if (name == "annotation") {
      in_annotation_ = true;
      annotation_paragraphs_ = 0;
      return;
    }
    if (name == "p") {
      int& paragraphs = in_annotation_ ? annotation_paragraphs_ : paragraphs_;
      if (paragraphs++ > 0) AppendAscii('\n', 1);
      ++paragraph_depth_;
    } else if (paragraph_depth_ > 0) {
      if (name == "s") {
        AppendAscii(' ', static_cast<size_t>(Count(FindAttribute(attrs, "c"))));
      } else if (name == "tab") {
        AppendAscii('\t', 1);
      } else if (name == "line-break") {
        AppendAscii('\n', 1);
      }
    }
  }

  void EndInCell(std::string_view name) {
    if (name == "p" && paragraph_depth_ > 0) {
      --paragraph_depth_;
    } else if (name == "annotation") {
      in_annotation_ = false;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      in_cell_ = false;
      EndCell();
    }
  }

  // Appends the character data to a UTF-16 text, up to the longest text.
  static void AppendWide(std::u16string& target, std::string_view text) {
    if (target.size() >= kMaxOdsCellText) return;
    AppendUtf8ToWide(target, text);
    if (target.size() > kMaxOdsCellText) target.resize(kMaxOdsCellText);
  }

  // Appends the character data to the cell's text, kept as UTF-8 bytes. The
  // model's text is each piece of character data converted on its own; the
  // joined bytes convert the same except where a piece starts with a
  // continuation byte after a non-ASCII byte (a character's bytes split by
  // markup), so from there on the text is kept in UTF-16.
  void AppendCellText(std::string_view text) {
    if (!wide_ && !text_.empty() && !text.empty() && static_cast<uint8_t>(text_.back()) >= 0x80 &&
        (static_cast<uint8_t>(text.front()) & 0xC0) == 0x80) {
      wide_ = true;
      DecodeOdsText(TOdsTextForm::Utf8Cut, text_, wide_text_);
      text_.clear();
    }
    if (wide_)
      AppendWide(wide_text_, text);
    else if (text_.size() < kMaxCellBytes)
      text_.append(text.substr(0, kMaxCellBytes - text_.size()));
  }

  // Appends count copies of c to the text being read (a text cell's or a
  // comment's), up to the longest text.
  void AppendAscii(char c, size_t count) {
    if (in_annotation_) {
      comment_.append(std::min(count, kMaxOdsCellText - comment_.size()), static_cast<char16_t>(c));
      return;
    }
    if (cell_.Kind != TValueKind::Text) return;
    if (wide_)
      wide_text_.append(std::min(count, kMaxOdsCellText - wide_text_.size()),
                        static_cast<char16_t>(c));
    else
      text_.append(std::min(count, kMaxCellBytes - text_.size()), c);
  }

  // The cell's text as its entry in the text index is keyed: its
  // paragraphs', or the string value given when they hold none.
  std::pair<TOdsTextForm, std::string_view> CellText() const {
    if (wide_)
      return {TOdsTextForm::Wide, std::string_view(reinterpret_cast<const char*>(wide_text_.data()),
                                                   wide_text_.size() * sizeof(char16_t))};
    if (string_value_given_ && text_.empty()) return {TOdsTextForm::Utf8, string_value_};
    return {text_.size() > kMaxOdsCellText ? TOdsTextForm::Utf8Cut : TOdsTextForm::Utf8, text_};
  }

  // A value cell inside the span of an array formula, other than its
  // top-left one, becomes a cell of that formula with its value as the
  // saved result; once the table's cells have joined kMaxMatrixTextBytes of
  // formula text (each is compiled), the others keep their values.
  void JoinMatrix() {
    for (const TMatrix& matrix : matrices_) {
      if (row_ < matrix.Row || row_ - matrix.Row >= matrix.Rows || col_ < matrix.Col ||
          col_ - matrix.Col >= matrix.Cols)
        continue;
      const TFormulaText& top_left = formula_texts_[matrix.Text];
      if (matrix_text_joined_ + top_left.Length > kMaxMatrixTextBytes) return;
      matrix_text_joined_ += top_left.Length;
      // A copy in the current chunk, as every text of the row lies.
      const std::string_view chunk = formula_chunks_[top_left.Chunk];
      const std::string text(chunk.substr(top_left.Offset, top_left.Length));
      HoldFormulaText(text);
      formula_texts_.back().Array = true;
      return;
    }
  }

  // Holds text as the cell's formula text, read in the current row
  // element; the producer's result beside it is set as the cell ends.
  void HoldFormulaText(std::string_view text) {
    if (formula_chunks_.empty() || (!formula_chunks_.back().empty() &&
                                    formula_chunks_.back().size() + text.size() > kFormulaChunk))
      formula_chunks_.emplace_back().reserve(std::max(kFormulaChunk, text.size()));
    std::string& chunk = formula_chunks_.back();
    TFormulaText& held = formula_texts_.emplace_back();
    held.Chunk = static_cast<uint32_t>(formula_chunks_.size() - 1);
    held.Offset = static_cast<uint32_t>(chunk.size());
    held.Length = static_cast<uint32_t>(text.size());
    held.Row = row_serial_;
    chunk += text;
    cell_.Formula = static_cast<uint32_t>(formula_texts_.size());
  }

  void EndCell() {
    if (!cell_.Formula && !matrices_.empty() &&
        (cell_.Kind == TValueKind::Number || cell_.Kind == TValueKind::Text))
      JoinMatrix();
    if (cell_.Formula) {
      TFormulaText& formula = formula_texts_.back();
      if (cell_.Kind == TValueKind::Number) {
        formula.Saved = TSavedKind::Number;
        formula.Number = cell_.Number;
      } else if (cell_.Kind == TValueKind::Text) {
        const auto [form, bytes] = CellText();
        formula.Saved = TSavedKind::Text;
        formula.SavedText = static_cast<uint32_t>(saved_texts_.size());
        DecodeOdsText(form, bytes, saved_texts_.emplace_back());
      }
    }
    const int64_t first = col_;
    col_ = std::min<int64_t>(col_ + cell_repeated_, INT64_MAX / 4);
    if (cell_.Kind == TValueKind::None && comment_.empty()) return;
    const int64_t held = first > MaxCol ? 0 : std::min<int64_t>(cell_repeated_, MaxCol + 1 - first);
    // The columns beyond IV, in every repeat of the row; EndRow counts the
    // held columns of the repeats beyond row 65536.
    if (cell_.Kind != TValueKind::Blank && cell_.Kind != TValueKind::None)
      passed_over_ += SaturatingProduct(static_cast<uint64_t>(cell_repeated_ - held),
                                        static_cast<uint64_t>(rows_repeated_));
    if (held == 0) return;
    cell_.Col = static_cast<int>(first);
    cell_.Count = static_cast<int>(held);
    if (cell_.Kind == TValueKind::Text) {
      const auto [form, bytes] = CellText();
      cell_.Text = texts_.Find(form, bytes);
    }
    if (!comment_.empty()) {
      comment_texts_.push_back(std::move(comment_));
      cell_.Comment = comment_texts_.size();
    }
    row_cells_.push_back(cell_);
  }

  // How many of the current row's repeats the model holds.
  int64_t RowsHeld() const {
    return row_ > MaxRow ? 0 : std::min<int64_t>(rows_repeated_, MaxRow + 1 - row_);
  }

  void EndRow() {
    const int64_t held = RowsHeld();
    // Cells with a value in the repeats beyond the model.
    uint64_t valued = 0;
    for (const TRowCell& cell : row_cells_)
      if (cell.Kind == TValueKind::Number || cell.Kind == TValueKind::Text)
        valued += static_cast<uint64_t>(cell.Count);
    passed_over_ += SaturatingProduct(valued, static_cast<uint64_t>(rows_repeated_ - held));
    if (sink_) {
      for (int64_t k = 0; k < held; ++k) StoreRow(static_cast<int>(row_ + k), k == 0);
    }
    row_ = std::min<int64_t>(row_ + rows_repeated_, INT64_MAX / 4);
    row_cells_.clear();
  }

  // Whether a copy of cell (a repeat after its element's first position)
  // is within the read's bounds; counts it.
  bool TakeCopy(const TRowCell& cell) {
    const bool valued =
        cell.Kind == TValueKind::Number || cell.Kind == TValueKind::Text || cell.Formula;
    if (!valued && !cell.Comment && cell.RowSpan == 1 && cell.ColSpan == 1)
      return ++repeated_blanks_ <= kMaxRepeatedBlanks;
    const bool taken = ++repeated_values_ <= kMaxRepeatedValues &&
                       (!cell.Formula || ++repeated_formulas_ <= kMaxRepeatedFormulas);
    if (!taken) repeats_cut_ = true;
    return taken;
  }

  // One copy of the row being read at row; firstRow for its own position.
  void StoreRow(int row, bool firstRow) {
    for (const TRowCell& cell : row_cells_) {
      for (int col = cell.Col; col < cell.Col + cell.Count; ++col) {
        if ((!firstRow || col != cell.Col) && !TakeCopy(cell)) continue;
        switch (cell.Kind) {
          case TValueKind::Number:
            sink_->Number(row, col, cell.XF, cell.Number);
            break;
          case TValueKind::Text:
            sink_->Text(row, col, cell.XF, texts_.Hint(cell.Text),
                        [&] { return texts_.Text(cell.Text); });
            break;
          case TValueKind::Blank:
            sink_->Blank(row, col, cell.XF);
            break;
          case TValueKind::None:
            break;
        }
        if (cell.Formula)
          formulas_.push_back(
              {static_cast<uint32_t>(sheets_.size() - 1), row, col, cell.XF, cell.Formula - 1});
        if (cell.Comment && comments_.size() < kMaxSheetAreas)
          comments_.push_back({row, col, cell.Comment - 1});
        if ((cell.RowSpan > 1 || cell.ColSpan > 1) && merges_.size() < kMaxSheetAreas)
          merges_.push_back({row, col, std::min(row + cell.RowSpan - 1, MaxRow),
                             std::min(col + cell.ColSpan - 1, MaxCol)});
      }
    }
  }

  struct TComment {
    int Row, Col;
    size_t Text;  // into comment_texts_
  };

  TOdsStyles& styles_;
  TXLSWorkbook& workbook_;
  std::map<std::string, int, std::less<>> xf_of_style_;
  bool in_body_ = false;
  bool date1904_ = false;

  IXLSWorksheet* sheet_ = nullptr;
  std::vector<IXLSWorksheet*> sheets_;
  std::unique_ptr<TXLSCellSink> sink_;
  std::vector<int> column_xfs_;
  std::vector<TXLSMergedArea> merges_;
  std::vector<TComment> comments_;
  std::vector<std::u16string> comment_texts_;
  int64_t row_ = 0;
  int64_t rows_repeated_ = 1;
  int64_t col_ = 0;
  std::vector<TRowCell> row_cells_;
  // The texts of the cells read; entries are kept from row to row until
  // trimmed as a row starts.
  TOdsTextIndex texts_;

  bool in_cell_ = false;
  TRowCell cell_;
  int64_t cell_repeated_ = 1;
  // The text of a text cell's paragraphs (those of other cells are not kept).
  std::string text_;          // unless wide_
  std::u16string wide_text_;  // the same, when wide_
  bool wide_ = false;
  std::u16string comment_;
  std::string string_value_;
  bool string_value_given_ = false;
  int paragraphs_ = 0;
  int paragraph_depth_ = 0;
  bool in_annotation_ = false;
  int annotation_paragraphs_ = 0;

  // The formula texts side by side in chunks.
  std::vector<std::string> formula_chunks_;
  std::deque<TFormulaText> formula_texts_;
  uint32_t row_serial_ = 0;
  std::vector<std::u16string> saved_texts_;
  // The array formulas of the current table: top-left cell, span, text; at
  // most kMaxMatrices, so that a cell is looked for in few spans.
  struct TMatrix {
    int64_t Row;
    int64_t Col;
    int64_t Rows;
    int64_t Cols;
    size_t Text;
  };
  static constexpr size_t kMaxMatrices = 256;
  static constexpr uint64_t kMaxMatrixTextBytes = 1u << 20;
  std::vector<TMatrix> matrices_;
  uint64_t matrix_text_joined_ = 0;
  std::deque<TPendingFormula> formulas_;
  uint64_t passed_over_ = 0;
  bool stored_any_ = false;
  uint64_t repeated_values_ = 0;
  uint64_t repeated_formulas_ = 0;
  uint64_t repeated_blanks_ = 0;
  bool repeats_cut_ = false;
};

}  // namespace

namespace {

template <class Scan>
TOdsContentResult ReadContentWith(TOdsStyles& styles, TXLSWorkbook& workbook, Scan&& scan) {
  TContentHandler handler(styles, workbook);
  TOdsContentResult result;
  result.Xml = scan(handler);
  handler.StoreFormulas();
  result.PassedOver = handler.PassedOver();
  result.StoredAny = handler.StoredAny();
  result.RepeatsCut = handler.RepeatsCut();
  return result;
}

}  // namespace

TOdsContentResult ReadOdsContent(const TZipArchive& archive, const TZipEntry& entry,
                                 TOdsStyles& styles, TXLSWorkbook& workbook,
                                 uint64_t absoluteBound) {
  return ReadContentWith(styles, workbook, [&](IXmlPartHandler& handler) {
    return ScanXmlPart(archive, entry, handler, absoluteBound);
  });
}

TOdsContentResult ReadOdsFlatContent(std::string_view text, TOdsStyles& styles,
                                     TXLSWorkbook& workbook) {
  return ReadContentWith(styles, workbook, [&](IXmlPartHandler& handler) {
    return ScanXmlText(text, TPartStream::kPieceSize, handler, "the flat document");
  });
}

}  // namespace tarnwick
