// Evaluation of compiled formulas against the workbook's cells.
//
// The evaluator walks the tree recursively with variant values. Two bounds
// keep the stack in check: trees are at most kMaxTreeDepth deep (every
// reader and compiler checks), and the formula cells whose evaluation is in
// progress at once (a chain of cells, each waiting for the next) are at most
// kMaxEvalDepth, with the node nesting across all of them at most
// kMaxNodeDepth. Arithmetic that leaves the finite doubles (an overflow, the
// square root or logarithm of a negative number, a negative number to a
// fractional power) fails with kCalcArithmeticFault, so no NaN or infinity
// ever comes out as a value.
#include "formula/calculator.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "base/host_conversions.h"
#include "base/little_endian.h"
#include "formula/function_table.h"
#include "model/cell_values.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"

namespace tarnwick {

namespace {

constexpr int kMaxNodeDepth = 2000;
constexpr int kMaxRow = 65535;
constexpr int kMaxCol = 255;
constexpr double kPi = 3.1415926535897932385;

// Function ids the calculator evaluates or treats specially.
enum FunctionId : int32_t {
  kCount = 0,
  kIf = 1,
  kSum = kSumFunctionId,
  kAverage = 5,
  kMin = 6,
  kMax = 7,
  kSin = 15,
  kCos = 16,
  kTan = 17,
  kAtan = 18,
  kPiId = 19,
  kSqrt = 20,
  kExp = 21,
  kLn = 22,
  kLog10 = 23,
  kAbs = 24,
  kInt = 25,
  kSign = 26,
  kTrue = 34,
  kFalse = 35,
  kAnd = 36,
  kOr = 37,
  kNot = 38,
  kMod = 39,
  kNow = 74,
  kLower = 112,
  kUpper = 113,
  kIsBlank = 129,
  kToday = 221,
};

bool IsText(const TXLSVariant& v) {
  return v.Type() == VarType::AnsiString || v.Type() == VarType::WideString;
}

// Empty, Null, integers, doubles and date-times.
bool IsNumberClass(const TXLSVariant& v) {
  return v.IsEmpty() || v.IsNull() || v.IsNumeric();
}

// An integer or a double, not a date-time.
bool IsPlainNumber(const TXLSVariant& v) {
  return v.IsNumeric() && v.Type() != VarType::Date;
}

std::string AnsiText(const TXLSVariant& v) {
  return v.Type() == VarType::WideString ? WideToAnsi(v.AsWide()) : v.AsAnsi();
}

[[gnu::always_inline]] inline bool IsFiniteValue(const TXLSVariant& v) {
  if (v.Type() == VarType::Double) return std::isfinite(v.AsDouble());
  return !v.IsNumeric() || std::isfinite(v.AsDouble());
}

// The value as a number result, failing when it left the finite doubles.
int NumberResult(double x, TXLSVariant& value, int fault = kCalcArithmeticFault) {
  if (!std::isfinite(x)) return fault;
  value = TXLSVariant::Double(x + 0.0);  // -0 becomes 0
  return kCalcOk;
}

// Unwraps parentheses around a function argument.
const TXLSSyntaxItem* Unwrapped(const TXLSSyntaxItem* node) {
  while (node && node->Kind == kNodeParentheses && node->Count() == 1) node = &node->Child(0);
  return node;
}

// Restores a counter on every way out of a scope.
class TDepthGuard {
 public:
  explicit TDepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~TDepthGuard() { --depth_; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace

// What the values of an aggregate's or a logical function's arguments fold
// into; SingleValue folds the cells of a multi-cell reference as SUM does.
// The numeric folds keep their running value as a double and a variant only
// while the value is one that was added as a variant, so numbers read from
// cells fold without building one.
class TXLSCalculator::TAccumulator {
 public:
  explicit TAccumulator(int32_t function)
      : mode_(function == kAnd || function == kOr ? kLogical
              : function == kCount                ? kCounting
              : function == kAverage              ? kMean
              : function == kMin                  ? kLeast
              : function == kMax                  ? kGreatest
                                                  : kTotal),
        function_(function) {}

  int Add(const TXLSVariant& v) {
    if (Logical()) return AddLogical(v);
    if (!IsPlainNumber(v)) return kCalcOk;
    return AddPlain(v.AsDouble(), &v);
  }

  // Add of a Double variant holding x.
  int AddNumber(double x) {
    if (Logical()) return AddLogical(TXLSVariant::Double(x));
    return AddPlain(x, nullptr);
  }

  // Whether the fold is SUM's, which takes runs of numbers (AddRun).
  bool Totals() const { return mode_ == kTotal; }

  // SUM's fold of a run of numbers added up straight: the run's sum starts
  // at RunStart, and AddRun takes it with the count of numbers added. The
  // result is what adding them one at a time gives: a sum that leaves the
  // finite doubles stays outside them, and -0 (which only a lone first
  // number keeps) can only come from one.
  double RunStart() const { return has_value_ ? number_ : -0.0; }
  int AddRun(double sum, int count) {
    if (count == 0) return kCalcOk;
    if (!has_value_ && count == 1) {
      Keep(sum, nullptr);  // -0 + x is x
      return kCalcOk;
    }
    if (!std::isfinite(sum)) return kCalcArithmeticFault;
    SetNumber(sum + 0.0);  // -0 becomes 0
    return kCalcOk;
  }

  // The value of a numeric fold other than COUNT as CallFold gives it
  // (0 when nothing was folded), when that is a Double holding x.
  bool NumberResult(double& x) const {
    if (mode_ == kCounting || Logical() || kept_is_value_) return false;
    x = has_value_ ? number_ : 0;
    return true;
  }

  // Null while nothing was folded.
  TXLSVariant Value() const {
    if (Logical()) return kept_;
    if (mode_ == kCounting) {
      if (count_ == 0) return TXLSVariant::Null();
      return count_ <= INT32_MAX ? TXLSVariant::Int(VarType::Integer, count_)
                                 : TXLSVariant::Double(static_cast<double>(count_));
    }
    if (!has_value_) return TXLSVariant::Null();
    return kept_is_value_ ? kept_ : TXLSVariant::Double(number_);
  }

 private:
  // What the fold does: SUM (the default), COUNT, AVERAGE, MIN, MAX, or AND
  // and OR.
  enum TMode { kTotal, kCounting, kMean, kLeast, kGreatest, kLogical };

  bool Logical() const { return mode_ == kLogical; }

  // x is the added value as a double; v the variant it came as, or nullptr
  // for a Double.
  int AddPlain(double x, const TXLSVariant* v) {
    switch (mode_) {
      case kTotal: {
        if (!has_value_) {
          Keep(x, v);
          return kCalcOk;
        }
        const double sum = number_ + x;
        if (!std::isfinite(sum)) return kCalcArithmeticFault;
        SetNumber(sum + 0.0);  // -0 becomes 0
        return kCalcOk;
      }
      case kCounting:
        ++count_;
        return kCalcOk;
      case kMean:
        if (count_ == 0) {
          Keep(x, v);
        } else {
          const double n = static_cast<double>(count_);
          const double mean = number_ * n / (n + 1) + x / (n + 1);
          if (!std::isfinite(mean)) return kCalcArithmeticFault;
          SetNumber(mean);
        }
        ++count_;
        return kCalcOk;
      case kLeast:
        if (!has_value_ || number_ > x) Keep(x, v);
        return kCalcOk;
      default:  // kGreatest
        if (!has_value_ || number_ < x) Keep(x, v);
        return kCalcOk;
    }
  }

  // The value becomes the one added.
  void Keep(double x, const TXLSVariant* v) {
    has_value_ = true;
    number_ = x;
    kept_is_value_ = v != nullptr;
    if (v) kept_ = *v;
  }

  void SetNumber(double x) {
    has_value_ = true;
    number_ = x;
    kept_is_value_ = false;
  }

  int AddLogical(const TXLSVariant& v) {
    if (v.IsEmpty() || v.IsNull()) return kCalcOk;
    TXLSVariant b = v;
    const int code = Convert(b, kWantBoolean);
    if (code != kCalcOk) return code;
    if (kept_.Type() != VarType::Boolean) {
      kept_ = b;
    } else if (function_ == kAnd) {
      kept_ = TXLSVariant::Bool(kept_.AsBool() && b.AsBool());
    } else {
      kept_ = TXLSVariant::Bool(kept_.AsBool() || b.AsBool());
    }
    return kCalcOk;
  }

  TMode mode_;
  int32_t function_;
  // AND and OR: the value (Null while nothing was folded). The numeric
  // folds: the value while kept_is_value_ is set.
  TXLSVariant kept_ = TXLSVariant::Null();
  bool has_value_ = false;      // a numeric fold's value is not Null
  bool kept_is_value_ = false;  // ...and is kept_; else it is Double(number_)
  double number_ = 0;           // a numeric fold's value as a double
  int64_t count_ = 0;
};

TXLSCalculator::TXLSCalculator(TXLSWorkbook& workbook)
    : workbook_(workbook), compiler_(&workbook.ExternSheets()) {}

// The workbook gets a new external sheet table at every Open; the compiler
// is pointed at the current one before each use instead of being rebound.
TXLSFormula& TXLSCalculator::BoundCompiler() {
  compiler_.SetExternSheets(&workbook_.ExternSheets());
  return compiler_;
}

namespace {

std::unique_ptr<TXLSCompiledFormula> Wrap(std::unique_ptr<TXLSSyntaxItem> tree) {
  if (!tree) return nullptr;
  return TXLSCompiledFormula::New(std::move(tree));
}

// The length-prefixed token array at offset of record when it lies inside
// the record and decodes to token nodes (those of ReadTokenNodes with
// shared, into nodes), else nullptr.
const uint8_t* NodeTokens(const TXLSBlob& record, uint32_t offset, int version,
                          const TXLSSharedBase* shared, TXLSTokenNode* nodes, int& count) {
  if (!record.Has(offset, 2)) return nullptr;
  const uint32_t length = record.ReadWord(offset);
  if (!record.Has(offset + 2, length)) return nullptr;
  const uint8_t* tokens = record.Data() + offset;
  return ReadTokenNodes(tokens + 2, length, version >= 0x600, shared, nodes, count) ? tokens
                                                                                    : nullptr;
}

}  // namespace

std::unique_ptr<TXLSCompiledFormula> TXLSCalculator::CompileRecord(const TXLSBlob& record,
                                                                   uint32_t offset, int version) {
  TXLSTokenNode nodes[kMaxTokenNodes];
  int count = 0;
  if (const uint8_t* tokens = NodeTokens(record, offset, version, nullptr, nodes, count))
    return TXLSCompiledFormula::NewOfTokens(tokens, version >= 0x600, nodes, count,
                                            compiler_.Blocks());
  return Wrap(BoundCompiler().ReadTokens(record, offset, version));
}

void TXLSCalculator::TCellTokens::Keep(TXLSTokenArray* tokens, const uint8_t* moved,
                                       uint32_t length, const TXLSTokenFields& fields) {
  tokens_.reset(tokens);
  length_ = length;
  // Which bytes are compared (behind 8 that are not, as the last word may
  // begin before the tokens): all but those that move, a row's two and a
  // column's low one (its high byte holds flags that stay). A cell's
  // fields: row 0, column 2; an area's: rows 0 and 2, columns 4 and 6.
  constexpr int kFront = 8;
  uint8_t compared[kFront + kCellTokenBytes] = {};
  std::memset(compared + kFront, 0xFF, length);
  row_count_ = 0;
  col_count_ = 0;
  const auto row = [&](uint32_t at) {
    compared[kFront + at] = compared[kFront + at + 1] = 0;
    row_at_[row_count_] = static_cast<uint8_t>(at);
    row_base_[row_count_++] = LoadWord(moved + at);
  };
  const auto col = [&](uint32_t at) {
    compared[kFront + at] = 0;
    col_at_[col_count_] = static_cast<uint8_t>(at);
    col_base_[col_count_++] = moved[at];
  };
  for (int i = 0; i < fields.Count; ++i) {
    const TXLSTokenFields::TReference& ref = fields.References[i];
    const uint32_t at = ref.At;
    if (ref.Relative & kFirstRowMoves) row(at);
    if (ref.Relative & kFirstColMoves) col(at + (ref.Area ? 4 : 2));
    if (!ref.Area) continue;
    if (ref.Relative & kLastRowMoves) row(at + 2);
    if (ref.Relative & kLastColMoves) col(at + 6);
  }
  word_count_ = static_cast<int>((length + 7) / 8);
  for (int i = 0; i < word_count_; ++i) {
    const int at = i + 1 < word_count_ ? 8 * i : static_cast<int>(length) - 8;
    word_at_[i] = static_cast<int8_t>(at);
    masks_[i] = LoadQuad(compared + kFront + at);
    words_[i] = LoadQuad(moved + at) & masks_[i];
  }
}

int TXLSCalculator::CellTokenSlot(const uint8_t* tokens, uint32_t length, int col) {
  return static_cast<int>(
      (static_cast<uint32_t>(col) * 5 + length * 3 + tokens[2] + tokens[1 + length]) %
      kCellTokenSlots);
}

inline bool TXLSCalculator::TCellTokens::Repeats(const uint8_t* cellTokens, uint32_t length,
                                                 int row, int col) const {
  if (length != length_) return false;
  for (int i = 0; i < word_count_; ++i) {
    if ((LoadQuad(cellTokens + word_at_[i]) ^ words_[i]) & masks_[i]) return false;
  }
  for (int i = 0; i < row_count_; ++i)
    if (LoadWord(cellTokens + row_at_[i]) != static_cast<uint16_t>(row_base_[i] + row))
      return false;
  for (int i = 0; i < col_count_; ++i)
    if (cellTokens[col_at_[i]] != static_cast<uint8_t>(col_base_[i] + col)) return false;
  return true;
}

std::unique_ptr<TXLSCompiledFormula> TXLSCalculator::CompileCellRecord(const TXLSBlob& record,
                                                                       int version, int row,
                                                                       int col) {
  constexpr uint32_t kOffset = 20;
  if (version < 0x600 || !record.Has(kOffset, 2)) return CompileRecord(record, kOffset, version);
  const uint32_t length = record.ReadWord(kOffset);
  if (length == 0 || length > kCellTokenBytes || !record.Has(kOffset + 2, length))
    return CompileRecord(record, kOffset, version);
  const uint8_t* tokens = record.Data() + kOffset;
  const int slot = CellTokenSlot(tokens, length, col);
  if (cell_tokens_) {
    const TCellTokens& kept = cell_tokens_[slot];
    if (kept.Tokens() && kept.Repeats(tokens + 2, length, row, col))
      return TXLSCompiledFormula::NewOfCellTokens(*kept.Tokens(), row, col, compiler_.Blocks());
  }
  return CompileNewCellRecord(record, version, slot, row, col);
}

std::unique_ptr<TXLSCompiledFormula> TXLSCalculator::CompileNewCellRecord(const TXLSBlob& record,
                                                                          int version, int slot,
                                                                          int row, int col) {
  constexpr uint32_t kOffset = 20;
  const uint8_t* tokens = record.Data() + kOffset;
  const uint32_t length = LoadWord(tokens);
  TXLSTokenNode nodes[kMaxTokenNodes];
  TXLSTokenFields fields;
  int count = 0;
  if (!ReadTokenNodes(tokens + 2, length, true, nullptr, nodes, count, &fields))
    return Wrap(BoundCompiler().ReadTokens(record, kOffset, version));
  if (fields.NForms)
    return TXLSCompiledFormula::NewOfTokens(tokens, true, nodes, count, compiler_.Blocks());
  // The cell's tokens and nodes moved to the cell 0, 0, behind the 8 bytes
  // Keep may read before the tokens.
  uint8_t buffer[8 + 2 + kCellTokenBytes];
  std::memset(buffer, 0, 8);
  uint8_t* const moved = buffer + 8;
  std::memcpy(moved, tokens, 2 + length);
  MoveRelativeFields(moved + 2, fields, -row, -col);
  MoveRelativeNodes(nodes, fields, -row, -col);
  if (!cell_tokens_) cell_tokens_.reset(new TCellTokens[kCellTokenSlots]);
  TCellTokens& kept = cell_tokens_[slot];
  kept.Keep(TXLSTokenArray::New(moved, nodes, count), moved + 2, length, fields);
  return TXLSCompiledFormula::NewOfCellTokens(*kept.Tokens(), row, col, compiler_.Blocks());
}

TXLSTokenArrayHold TXLSCalculator::ReadSharedTokens(const TXLSBlob& record, uint32_t offset,
                                                    int version) {
  TXLSTokenNode nodes[kMaxTokenNodes];
  int count = 0;
  const TXLSSharedBase origin{0, 0};
  const uint8_t* tokens = NodeTokens(record, offset, version, &origin, nodes, count);
  return TXLSTokenArrayHold(tokens ? TXLSTokenArray::New(tokens, nodes, count) : nullptr);
}

std::unique_ptr<TXLSCompiledFormula> TXLSCalculator::CompileSharedRecord(const TXLSBlob& record,
                                                                         uint32_t offset,
                                                                         int version, int row,
                                                                         int col) {
  return Wrap(BoundCompiler().ReadSharedTokens(record, offset, version, row, col));
}

std::unique_ptr<TXLSSyntaxItem> TXLSCalculator::ReadSharedShape(const TXLSBlob& record,
                                                                uint32_t offset, int version) {
  return BoundCompiler().ReadSharedShape(record, offset, version);
}

std::unique_ptr<TXLSCompiledFormula> TXLSCalculator::CompileSharedShape(const TXLSSyntaxItem& shape,
                                                                        int row, int col) {
  return Wrap(compiler_.PlaceSharedShape(shape, row, col));
}

std::unique_ptr<TXLSCompiledFormula> TXLSCalculator::CompileFormula(const std::string& text) {
  return Wrap(BoundCompiler().CompileText(text));
}

std::string TXLSCalculator::GetFormulaText(const TXLSCompiledFormula& formula) {
  std::string text;
  const TXLSSyntaxItem* tree = formula.Syntax();
  if (!tree || BoundCompiler().FormulaTextAnsi(*tree, text) != 1) return {};
  return "=" + text;
}

int TXLSCalculator::WriteTokens(const TXLSCompiledFormula& formula,
                                std::unique_ptr<TXLSBlob>& tokens) {
  const TXLSSyntaxItem* tree = formula.Syntax();
  if (!tree) return -1;
  return BoundCompiler().WriteTokens(*tree, tokens);
}

// Inlined into the entries: every formula cell read passes here. sheet is
// the sheet at sheetIndex, or nullptr when it is to be looked up. A cached
// result is given without taking the formula as being evaluated, as
// nothing is evaluated for it.
[[gnu::always_inline]] inline int TXLSCalculator::Evaluate(int sheetIndex, IXLSWorksheet* sheet,
                                                           TXLSCompiledFormula& formula,
                                                           uint32_t counter, TXLSVariant& value) {
  if (formula.Evaluating) return kCalcCircular;
  if (formula.Stamp != 0 && formula.Stamp == counter) {
    value = formula.CachedValue.Value();
    return kCalcOk;
  }
  int code = kCalcTooDeep;
  if (formula_depth_ < kMaxEvalDepth) {
    formula.Evaluating = true;
    struct TClear {
      TXLSCompiledFormula& formula;
      ~TClear() { formula.Evaluating = false; }
    } clear{formula};
    TDepthGuard guard(formula_depth_);
    code = formula.HasTokens() ? EvaluateTokens(sheetIndex, sheet, formula, value)
                               : EvaluateNode(sheetIndex, formula.Tree.get(), kWantNone, value);
    if (code == kCalcOk && !IsFiniteValue(value)) code = kCalcArithmeticFault;
  }
  if (code == kCalcOk) {
    formula.CachedValue = value;
    formula.Stamp = counter;
  } else {
    formula.Stamp = 0;
    formula.CachedValue = TXLSVariant::Null();
  }
  return code;
}

int TXLSCalculator::EvaluateFormula(int sheetIndex, TXLSCompiledFormula& formula,
                                    TXLSVariant& value) {
  const int code = Evaluate(sheetIndex, nullptr, formula, workbook_.RecalcStamp(), value);
  if (code != kCalcOk) value = TXLSVariant::Null();
  return code;
}

int TXLSCalculator::EvaluateCell(IXLSWorksheet& sheet, TXLSCompiledFormula& formula,
                                 TXLSVariant& value) {
  const int code = Evaluate(sheet.Index(), &sheet, formula, workbook_.RecalcStamp(), value);
  if (code != kCalcOk) value = TXLSVariant::Null();
  return code;
}

namespace {

// The SUM of the cells of a one-row area (first column not past the last)
// as FoldCells and FoldResult give it, where every cell there is a number
// outside merged areas (or absent) and the sum is finite; false, with
// nothing read twice, otherwise. Number cells fold as one run started at
// -0 (RunStart) and taken by AddRun.
inline bool PlainRowSum(const TXLSCellHeap& heap, const TXLSTokenArea& area, double& result) {
  uint32_t present;
  const TXLSCellRef* cells = heap.BlockCells(static_cast<uint16_t>(area.FirstRow),
                                             static_cast<uint8_t>(area.FirstCol), present);
  const unsigned first = area.FirstCol & 15;  // the column in its block of 16
  const unsigned width = static_cast<unsigned>(area.LastCol - area.FirstCol);
  if (first + width < 16) {
    const uint32_t wanted = ((uint32_t{2} << width) - 1) << first;
    if ((present & wanted) == wanted) {
      // Every cell of the area exists in one block: the same cells in the
      // same order as the visit, read in place.
      double sum = -0.0;
      for (const TXLSCellRef *cell = cells + first, *end = cell + width + 1; cell != end; ++cell) {
        if (cell->Kind != ckNumber || cell->Merged) return false;
        sum += cell->Number;
      }
      result = width > 0 ? sum + 0.0 : sum;  // -0 becomes 0 past one number
      return std::isfinite(result);
    }
  }
  double sum = -0.0;
  int count = 0;
  const int visited = heap.VisitRowCellsReadOnly(area.FirstRow, area.FirstCol, area.LastCol,
                                                 [&](const TXLSCellRef& cell) {
                                                   if (cell.Kind != ckNumber || cell.Merged)
                                                     return 0;
                                                   sum += cell.Number;
                                                   ++count;
                                                   return 1;
                                                 });
  if (visited != 1) return false;
  if (count > 1) sum += 0.0;  // -0 becomes 0
  result = count == 0 ? 0.0 : sum;
  return std::isfinite(result);
}

}  // namespace

// The checks are Evaluate's, EvaluateTokens' and TokenFold's where they
// would pass; the cells read are read as FoldCells and NumericTokens read
// them, and since none is a formula nothing else is evaluated meanwhile.
bool TXLSCalculator::EvaluatePlainCell(IXLSWorksheet& sheet, TXLSCompiledFormula& formula,
                                       double& x) {
  const TXLSTokenArray* array = formula.TokenArray();
  const uint32_t counter = workbook_.RecalcStamp();
  if (!array || formula.Evaluating || formula.Stamp == counter || formula_depth_ >= kMaxEvalDepth)
    return false;
  double result = 0;
  if (array->RowSum()) {
    if (node_depth_ >= kMaxNodeDepth) return false;
    const TArea area = PlacedArea(array->Nodes()[0], formula.PlacedRow(), formula.PlacedCol());
    if (area.FirstCol > area.LastCol || !PlainRowSum(sheet.CellHeap(), area, result)) return false;
  } else if (array->Numeric() && node_depth_ + kMaxTokenNodes <= kMaxNodeDepth) {
    const TTokens tokens{array->Nodes(), formula.PlacedRow(), formula.PlacedCol(), &sheet};
    if (NumericTokens<true>(sheet.Index(), tokens, array->Count(), result) != kCalcOk) return false;
  } else {
    return false;
  }
  formula.CachedValue.SetNumber(result);
  formula.Stamp = counter;
  x = result;
  return true;
}

int TXLSCalculator::EvaluateCompiled(int sheetIndex, TXLSCompiledFormula& formula, uint32_t counter,
                                     TXLSVariant& value) {
  return Evaluate(sheetIndex, nullptr, formula, counter, value);
}

int TXLSCalculator::Convert(TXLSVariant& value, int wanted) {
  if (wanted == kWantNone) return kCalcOk;
  if (value.IsEmpty() || value.IsNull()) {
    if (wanted == kWantText) value = TXLSVariant::Ansi(std::string());
    if (wanted == kWantNumber) value = TXLSVariant::Double(0);
    if (wanted == kWantBoolean) value = TXLSVariant::Bool(false);
    return kCalcOk;
  }
  if (value.IsNumeric()) {
    if (wanted == kWantText) value = TXLSVariant::Ansi(NumberToText(value.AsDouble()));
    if (wanted == kWantBoolean) value = TXLSVariant::Bool(value.AsDouble() != 0);
    return kCalcOk;
  }
  if (IsText(value)) {
    const std::string text = AnsiText(value);
    if (wanted == kWantNumber) {
      double x = 0;
      if (!TextToNumber(text, x) || !std::isfinite(x)) return kCalcWrongValue;
      value = TXLSVariant::Double(x);
    }
    if (wanted == kWantBoolean) value = TXLSVariant::Bool(UpperAscii(text) == "TRUE");
    return kCalcOk;
  }
  if (value.Type() == VarType::Boolean) {
    const bool b = value.AsBool();
    if (wanted == kWantText) value = TXLSVariant::Ansi(b ? "TRUE" : "FALSE");
    if (wanted == kWantNumber) value = TXLSVariant::Double(b ? 1 : 0);
    return kCalcOk;
  }
  return kCalcWrongValue;
}

namespace {

// -1, 0 or 1 for the ordering of two values after the right one was
// converted to the left one's class; false when they cannot be ordered
// (values of other classes).
bool Order(const TXLSVariant& left, const TXLSVariant& right, int& order) {
  if (left.IsEmpty() || right.IsEmpty()) {
    order = left.IsEmpty() && right.IsEmpty() ? 0 : left.IsEmpty() ? -1 : 1;
    return true;
  }
  if (left.IsNumeric() && right.IsNumeric()) {
    const double a = left.AsDouble();
    const double b = right.AsDouble();
    order = a < b ? -1 : a > b ? 1 : 0;
    return true;
  }
  if (IsText(left) && IsText(right)) {
    const int c = AnsiText(left).compare(AnsiText(right));
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
    return true;
  }
  if (left.Type() == VarType::Boolean && right.Type() == VarType::Boolean) {
    order = static_cast<int>(left.AsBool()) - static_cast<int>(right.AsBool());
    return true;
  }
  return false;
}

// The boolean of a comparison node, or a failure code: Null equals only
// Null, and an ordering with a Null side fails.
int Compare(int32_t kind, const TXLSVariant& left, const TXLSVariant& right, bool& result) {
  if (left.IsNull() || right.IsNull()) {
    const bool same = left.IsNull() && right.IsNull();
    if (kind == kNodeEqual)
      result = same;
    else if (kind == kNodeNotEqual)
      result = !same;
    else
      return kCalcWrongValue;
    return kCalcOk;
  }
  int order = 0;
  if (!Order(left, right, order)) return kCalcWrongValue;
  switch (kind) {
    case kNodeEqual:
      result = order == 0;
      break;
    case kNodeNotEqual:
      result = order != 0;
      break;
    case kNodeGreater:
      result = order > 0;
      break;
    case kNodeLess:
      result = order < 0;
      break;
    case kNodeGreaterEqual:
      result = order >= 0;
      break;
    default:  // kNodeLessEqual
      result = order <= 0;
      break;
  }
  return kCalcOk;
}

}  // namespace

// The recursive step. Its own frame is kept small (the operators' locals
// live in the helpers below) because nested nodes and chains of formula
// cells stack one frame of it per level.
int TXLSCalculator::EvaluateNode(int sheetIndex, const TXLSSyntaxItem* node, int wanted,
                                 TXLSVariant& value) {
  if (!node) return kCalcMissingNode;
  if (node_depth_ >= kMaxNodeDepth) return kCalcTooDeep;
  TDepthGuard guard(node_depth_);
  return EvaluateKind(sheetIndex, *node, wanted, value);
}

// EvaluateNode after its depth step.
int TXLSCalculator::EvaluateKind(int sheetIndex, const TXLSSyntaxItem& node, int wanted,
                                 TXLSVariant& value) {
  int code = kCalcOk;
  switch (node.Kind) {
    case kNodeReference:
      code = SingleValue(sheetIndex, node, value);
      break;
    case kNodeNumber:
    case kNodeString:
      code = EvaluateConstant(node, value);
      break;
    case kNodeParentheses:
      return EvaluateNode(sheetIndex, node.Count() > 0 ? &node.Child(0) : nullptr, wanted, value);
    case kNodeNegate:
    case kNodePlus:
    case kNodePercent:
      code = EvaluateUnary(sheetIndex, node, value);
      break;
    case kNodeMultiply:
    case kNodeDivide:
    case kNodeAdd:
    case kNodeSubtract:
    case kNodePower:
      code = EvaluateArithmetic(sheetIndex, node, value);
      break;
    case kNodeConcat:
      code = EvaluateConcat(sheetIndex, node, value);
      break;
    case kNodeEqual:
    case kNodeNotEqual:
    case kNodeGreater:
    case kNodeLess:
    case kNodeGreaterEqual:
    case kNodeLessEqual:
      code = EvaluateComparison(sheetIndex, node, value);
      break;
    case kNodeFunction:
      code = CallFunction(sheetIndex, node, value);
      break;
    default:
      return kCalcUnknownNode;
  }
  if (code != kCalcOk || wanted == kWantNone) return code;
  return Convert(value, wanted);
}

namespace {

// The operators whose result is a number computed from two numbers.
[[gnu::always_inline]] inline int Arithmetic(int32_t kind, double a, double b, double& x) {
  switch (kind) {
    case kNodeMultiply:
      x = a * b;
      break;
    case kNodeDivide:
      if (b == 0) return kCalcDivisionFault;
      x = a / b + 0.0;  // -0 becomes 0
      return std::isfinite(x) ? kCalcOk : kCalcDivisionFault;
    case kNodeAdd:
      x = a + b;
      break;
    case kNodeSubtract:
      x = a - b;
      break;
    default:  // kNodePower
      x = std::pow(a, b);
      break;
  }
  x += 0.0;  // -0 becomes 0
  return std::isfinite(x) ? kCalcOk : kCalcArithmeticFault;
}

// Negation or percent of x in place: a number, or a fault when it is not
// finite; -0 becomes 0.
int UnaryNumber(int32_t kind, double& x) {
  x = kind == kNodeNegate ? -x : x / 100;
  if (!std::isfinite(x)) return kCalcArithmeticFault;
  x += 0.0;
  return kCalcOk;
}

}  // namespace

// A reference to one cell of the sheet being evaluated, read as a number
// straight from the cell where it holds a number or nothing; the other
// references and cells through their variant. Inlined into EvaluateNumber,
// the one place that asks.
[[gnu::always_inline]] inline int TXLSCalculator::ReferenceNumber(int sheetIndex,
                                                                  const TXLSSyntaxItem& node,
                                                                  double& x) {
  const TXLSRangeItem* ref = node.Reference.get();
  if (ref && !ref->Is3d()) {
    const bool area = ref->IsArea();
    return AreaNumber(sheetIndex, workbook_.Sheets().Item(sheetIndex),
                      {ref->FirstRow, ref->FirstCol, area ? ref->LastRow : ref->FirstRow,
                       area ? ref->LastCol : ref->FirstCol},
                      x);
  }
  return VariantNumber(sheetIndex, node, x);
}

namespace {

// Whether the cell of sheet at row, col reads as a number without its
// value: one holding a number or a date gives it, a missing or blank one
// (or a merged one other than the master) 0. row and col lie in the sheet.
inline bool PlainCellNumber(const IXLSWorksheet& sheet, int row, int col, double& x) {
  const TXLSCellRef* cell = sheet.CellHeap().GetCell(row, col);
  if (!cell || cell->MergedNonMaster() || cell->Kind == ckBlank) {
    x = 0;
    return true;
  }
  if (cell->Kind == ckNumber || cell->Kind == ckDate) {
    x = cell->Number;
    return true;
  }
  return false;
}

}  // namespace

// What VariantNumber gives for a reference node of the area.
int TXLSCalculator::AreaNumber(int sheetIndex, const IXLSWorksheet* sheet, const TArea& area,
                               double& x) {
  if (area.FirstRow == area.LastRow && area.FirstCol == area.LastCol) {
    if (!sheet || area.FirstRow < 0 || area.FirstRow > kMaxRow || area.FirstCol < 0 ||
        area.FirstCol > kMaxCol)
      return kCalcBadReference;
    if (PlainCellNumber(*sheet, area.FirstRow, area.FirstCol, x)) return kCalcOk;
  }
  TXLSVariant value;
  int code = AreaValue(sheetIndex, sheetIndex, area, value);
  if (code == kCalcOk) code = Convert(value, kWantNumber);
  if (code == kCalcOk) x = value.AsDouble();
  return code;
}

// EvaluateNode wanting a number, with the number as a double: constants,
// operators and cells holding numbers need no variant on the way.
int TXLSCalculator::EvaluateNumber(int sheetIndex, const TXLSSyntaxItem* node, double& x) {
  if (!node) return kCalcMissingNode;
  if (node_depth_ >= kMaxNodeDepth) return kCalcTooDeep;
  TDepthGuard guard(node_depth_);
  switch (node->Kind) {
    case kNodeNumber:
      x = node->Number;
      return kCalcOk;
    case kNodeReference:
      return ReferenceNumber(sheetIndex, *node, x);
    case kNodeParentheses:
      return EvaluateNumber(sheetIndex, node->Count() > 0 ? &node->Child(0) : nullptr, x);
    case kNodePlus:
    case kNodeNegate:
    case kNodePercent: {
      const int code = EvaluateNumber(sheetIndex, node->Count() > 0 ? &node->Child(0) : nullptr, x);
      if (code != kCalcOk || node->Kind == kNodePlus) return code;
      return UnaryNumber(node->Kind, x);
    }
    case kNodeMultiply:
    case kNodeDivide:
    case kNodeAdd:
    case kNodeSubtract:
    case kNodePower:
      return ArithmeticNumber(sheetIndex, *node, x);
    default:
      return VariantNumber(sheetIndex, *node, x);
  }
}

// An arithmetic node's operands as numbers, left first, and its result.
int TXLSCalculator::ArithmeticNumber(int sheetIndex, const TXLSSyntaxItem& node, double& x) {
  double a = 0;
  int code = EvaluateNumber(sheetIndex, node.Count() > 0 ? &node.Child(0) : nullptr, a);
  if (code != kCalcOk) return code;
  double b = 0;
  code = EvaluateNumber(sheetIndex, node.Count() > 1 ? &node.Child(1) : nullptr, b);
  if (code != kCalcOk) return code;
  return Arithmetic(node.Kind, a, b, x);
}

// The other node kinds through their variant.
int TXLSCalculator::VariantNumber(int sheetIndex, const TXLSSyntaxItem& node, double& x) {
  TXLSVariant value;
  const int code = EvaluateKind(sheetIndex, node, kWantNumber, value);
  if (code == kCalcOk) x = value.AsDouble();
  return code;
}

int TXLSCalculator::EvaluateUnary(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value) {
  const TXLSSyntaxItem* operand = node.Count() > 0 ? &node.Child(0) : nullptr;
  if (node.Kind == kNodePlus) return EvaluateNode(sheetIndex, operand, kWantNumber, value);
  double x = 0;
  const int code = EvaluateNumber(sheetIndex, operand, x);
  if (code != kCalcOk) return code;
  return NumberResult(node.Kind == kNodeNegate ? -x : x / 100, value);
}

int TXLSCalculator::EvaluateConstant(const TXLSSyntaxItem& node, TXLSVariant& value) {
  if (node.Kind == kNodeNumber) {
    value = TXLSVariant::Double(node.Number);
  } else {
    value = TXLSVariant::Ansi(node.Text);
  }
  return kCalcOk;
}

int TXLSCalculator::EvaluateArithmetic(int sheetIndex, const TXLSSyntaxItem& node,
                                       TXLSVariant& value) {
  double x = 0;
  const int code = ArithmeticNumber(sheetIndex, node, x);
  if (code != kCalcOk) return code;
  value = TXLSVariant::Double(x);
  return kCalcOk;
}

int TXLSCalculator::EvaluateConcat(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value) {
  int code =
      EvaluateNode(sheetIndex, node.Count() > 0 ? &node.Child(0) : nullptr, kWantText, value);
  if (code != kCalcOk) return code;
  TXLSVariant right;
  code = EvaluateNode(sheetIndex, node.Count() > 1 ? &node.Child(1) : nullptr, kWantText, right);
  if (code != kCalcOk) return code;
  value = TXLSVariant::Ansi(AnsiText(value) + AnsiText(right));
  return kCalcOk;
}

// The left operand unconverted; its class decides what the right one is
// converted to.
int TXLSCalculator::EvaluateComparison(int sheetIndex, const TXLSSyntaxItem& node,
                                       TXLSVariant& value) {
  int code =
      EvaluateNode(sheetIndex, node.Count() > 0 ? &node.Child(0) : nullptr, kWantNone, value);
  if (code != kCalcOk) return code;
  const int rightWanted = IsNumberClass(value)               ? kWantNumber
                          : IsText(value)                    ? kWantText
                          : value.Type() == VarType::Boolean ? kWantBoolean
                                                             : kWantNone;
  TXLSVariant right;
  code = EvaluateNode(sheetIndex, node.Count() > 1 ? &node.Child(1) : nullptr, rightWanted, right);
  if (code != kCalcOk) return code;
  bool result = false;
  code = Compare(node.Kind, value, right, result);
  if (code != kCalcOk) return code;
  value = TXLSVariant::Bool(result);
  return kCalcOk;
}

int TXLSCalculator::SingleValue(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value) {
  if (!node.Reference) return kCalcBadReference;
  const TXLSRangeItem& ref = *node.Reference;
  int firstSheet = sheetIndex;
  int lastSheet = sheetIndex;
  if (ref.Is3d() &&
      workbook_.ExternSheets().GetSheetRange(ref.ExternIndex, firstSheet, lastSheet) != 1)
    return kCalcBadReference;
  const bool area = ref.IsArea();
  return AreaValue(firstSheet, lastSheet,
                   {ref.FirstRow, ref.FirstCol, area ? ref.LastRow : ref.FirstRow,
                    area ? ref.LastCol : ref.FirstCol},
                   value);
}

// One cell's value, or the SUM fold of several.
int TXLSCalculator::AreaValue(int firstSheet, int lastSheet, const TArea& area,
                              TXLSVariant& value) {
  value = TXLSVariant::Null();
  if (firstSheet == lastSheet && area.FirstRow == area.LastRow && area.FirstCol == area.LastCol)
    return workbook_.ReadSheetCell(firstSheet, area.FirstRow, area.FirstCol, value);
  TAccumulator sum(kSum);
  for (int sheet = firstSheet; sheet <= lastSheet; ++sheet) {
    const int code =
        VisitArea(sheet, area.FirstRow, area.FirstCol, area.LastRow, area.LastCol, sum);
    if (code != kCalcOk) return code;
  }
  value = sum.Value();
  return kCalcOk;
}

int TXLSCalculator::VisitReference(int sheetIndex, const TXLSSyntaxItem& node,
                                   TAccumulator& accumulator) {
  if (!node.Reference) return kCalcBadReference;
  const TXLSRangeItem& ref = *node.Reference;
  int firstSheet = sheetIndex;
  int lastSheet = sheetIndex;
  if (ref.Is3d() &&
      workbook_.ExternSheets().GetSheetRange(ref.ExternIndex, firstSheet, lastSheet) != 1)
    return kCalcBadReference;
  const bool area = ref.IsArea();
  for (int sheet = firstSheet; sheet <= lastSheet; ++sheet) {
    const int code = VisitArea(sheet, ref.FirstRow, ref.FirstCol, area ? ref.LastRow : ref.FirstRow,
                               area ? ref.LastCol : ref.FirstCol, accumulator);
    if (code != kCalcOk) return code;
  }
  return kCalcOk;
}

// Folds the cells of one sheet's rectangle in reading order. Only existing
// cells are read (a missing cell reads as Null, which no fold takes), so the
// cost follows the sheet's cells, not the area. A cell outside the sheet
// fails with -1 at the place of the reading order where it comes: at the
// start when the first row or column is, after the first row's cells when
// the last column is, after the last valid row when the last row is.
int TXLSCalculator::VisitArea(int sheet, int firstRow, int firstCol, int lastRow, int lastCol,
                              TAccumulator& accumulator) {
  if (lastRow < firstRow || lastCol < firstCol) return kCalcOk;
  if (sheet < 1 || sheet > workbook_.Sheets().Count()) return kCalcBadReference;
  if (firstRow < 0 || firstRow > kMaxRow || firstCol < 0 || firstCol > kMaxCol)
    return kCalcBadReference;
  bool fails = false;
  if (lastCol > kMaxCol) {
    lastCol = kMaxCol;
    lastRow = firstRow;
    fails = true;
  } else if (lastRow > kMaxRow) {
    lastRow = kMaxRow;
    fails = true;
  }
  IXLSWorksheet* worksheet = workbook_.Sheets().Item(sheet);
  if (!worksheet) return fails ? kCalcBadReference : kCalcOk;
  const int code = FoldCells(*worksheet, {firstRow, firstCol, lastRow, lastCol}, accumulator);
  if (code != kCalcOk) return code;
  return fails ? kCalcBadReference : kCalcOk;
}

int TXLSCalculator::FoldCells(IXLSWorksheet& worksheet, const TArea& area,
                              TAccumulator& accumulator) {
  const TXLSCellHeap& cells = worksheet.CellHeap();
  // Evaluating a cell creates no cells: the fold visits as a read.
  auto visitCells = [&](auto&& visit) {
    // A fold over one row (the usual SUM of a row) walks only that row.
    if (area.FirstRow == area.LastRow)
      cells.VisitRowCellsReadOnly(area.FirstRow, area.FirstCol, area.LastCol, visit);
    else
      cells.VisitCellsReadOnly(area.FirstRow, area.FirstCol, area.LastRow, area.LastCol, visit);
  };
  int code = kCalcOk;
  if (!accumulator.Totals()) {
    visitCells([&](TXLSCellRef& cell) {
      code = cell.Kind != ckNumber || cell.MergedNonMaster() ? AddCell(cell, worksheet, accumulator)
                                                             : accumulator.AddNumber(cell.Number);
      return code == kCalcOk ? 1 : 0;
    });
    return code;
  }
  // SUM adds up the runs of number cells straight; the cells between them
  // go to the fold after the run before them.
  double sum = accumulator.RunStart();
  int count = 0;
  visitCells([&](TXLSCellRef& cell) {
    if (cell.Kind == ckNumber && !cell.Merged) {
      sum += cell.Number;
      ++count;
      return 1;
    }
    code = accumulator.AddRun(sum, count);
    if (code == kCalcOk) code = AddCell(cell, worksheet, accumulator);
    sum = accumulator.RunStart();
    count = 0;
    return code == kCalcOk ? 1 : 0;
  });
  return code == kCalcOk ? accumulator.AddRun(sum, count) : code;
}

// Numbers go to the fold as they are stored (VisitArea adds them itself)
// and blank cells (like merged cells other than the first, which read as
// Null) are skipped, as no fold takes Null; the other kinds give their
// value as a cell read does.
int TXLSCalculator::AddCell(const TXLSCellRef& cell, IXLSWorksheet& sheet,
                            TAccumulator& accumulator) {
  if (cell.MergedNonMaster() || cell.Kind == ckBlank) return kCalcOk;
  if (cell.Kind == ckNumber) return accumulator.AddNumber(cell.Number);
  TXLSVariant value;
  const int code = GetCellValue(cell, sheet, value);
  return code == kCalcOk ? accumulator.Add(value) : code;
}

// Dispatches on the function id. The work is done in the helpers below so
// that this frame, on the path of every nested call, stays small.
int TXLSCalculator::CallFunction(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value) {
  switch (node.Code) {
    case kCount:
    case kSum:
    case kAverage:
    case kMin:
    case kMax:
    case kAnd:
    case kOr:
      return CallFold(sheetIndex, node, value);
    case kIf:
      return CallIf(sheetIndex, node, value);
    case kPiId:
    case kTrue:
    case kFalse:
    case kNow:
    case kToday:
      return CallConstant(node.Code, value);
    case kSin:
    case kCos:
    case kTan:
    case kAtan:
    case kSqrt:
    case kLog10:
    case kAbs:
    case kSign:
    case kExp:
    case kLn:
    case kInt:
      return CallMath(sheetIndex, node, value);
    case kNot:
    case kLower:
    case kUpper:
    case kIsBlank:
      return CallOneArgument(sheetIndex, node, value);
    case kMod:
      return CallMod(sheetIndex, node, value);
    default:
      return kCalcNotEvaluated;
  }
}

// PI, TRUE, FALSE, NOW and TODAY take no arguments (any given are ignored).
int TXLSCalculator::CallConstant(int32_t id, TXLSVariant& value) {
  switch (id) {
    case kPiId:
      value = TXLSVariant::Double(kPi);
      break;
    case kTrue:
    case kFalse:
      value = TXLSVariant::Bool(id == kTrue);
      break;
    case kNow:
      value = TXLSVariant::Date(CurrentDateSerial());
      break;
    default:  // kToday
      value = TXLSVariant::Date(std::floor(CurrentDateSerial()));
      break;
  }
  return kCalcOk;
}

// COUNT, SUM, AVERAGE, MIN and MAX give their fold as a number (0 over no
// numbers); AND and OR give theirs as it is (Null over no values).
// The arguments are folded here rather than in a helper of their own, as
// that would be one more frame on the way to every cell of a fold.
int TXLSCalculator::CallFold(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value) {
  TAccumulator accumulator(node.Code);
  for (int32_t i = 0; i < node.Count(); ++i) {
    const TXLSSyntaxItem* argument = Unwrapped(&node.Child(i));
    int code = kCalcOk;
    if (argument->Kind == kNodeReference) {
      // A reference within the sheet is its one area.
      const TXLSRangeItem* ref = argument->Reference.get();
      code = ref && !ref->Is3d()
                 ? VisitArea(sheetIndex, ref->FirstRow, ref->FirstCol,
                             ref->IsArea() ? ref->LastRow : ref->FirstRow,
                             ref->IsArea() ? ref->LastCol : ref->FirstCol, accumulator)
                 : VisitReference(sheetIndex, *argument, accumulator);
    } else {
      TXLSVariant v;
      code = EvaluateNode(sheetIndex, argument, kWantNone, v);
      if (code == kCalcOk) code = accumulator.Add(v);
    }
    if (code != kCalcOk) return code;
  }
  value = accumulator.Value();
  if (node.Code == kAnd || node.Code == kOr) return kCalcOk;
  return value.Type() == VarType::Double ? kCalcOk : Convert(value, kWantNumber);
}

// Only the branch chosen is evaluated.
int TXLSCalculator::CallIf(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value) {
  if (node.Count() != 3) return kCalcWrongValue;
  const int code = EvaluateNode(sheetIndex, &node.Child(0), kWantBoolean, value);
  if (code != kCalcOk) return code;
  return EvaluateNode(sheetIndex, &node.Child(value.AsBool() ? 1 : 2), kWantNone, value);
}

// The numeric one-argument functions: the count first, then the argument as
// a number. EXP, LN and INT stop there: they are not evaluated.
int TXLSCalculator::CallMath(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value) {
  if (node.Count() != 1) return kCalcWrongValue;
  const int code = EvaluateNode(sheetIndex, &node.Child(0), kWantNumber, value);
  if (code != kCalcOk) return code;
  const double x = value.AsDouble();
  switch (node.Code) {
    case kSin:
      return NumberResult(std::sin(x), value);
    case kCos:
      return NumberResult(std::cos(x), value);
    case kTan:
      return NumberResult(std::tan(x), value);
    case kAtan:
      return NumberResult(std::atan(x), value);
    case kSqrt:
      return x < 0 ? kCalcArithmeticFault : NumberResult(std::sqrt(x), value);
    case kLog10:
      return x <= 0 ? kCalcArithmeticFault : NumberResult(std::log10(x), value);
    case kAbs:
      return NumberResult(std::fabs(x), value);
    case kSign:
      if (!IsPlainNumber(value)) return kCalcWrongValue;
      value = TXLSVariant::Double(x > 0 ? 1 : x < 0 ? -1 : 0);
      return kCalcOk;
    default:
      return kCalcNotEvaluated;
  }
}

// NOT (as a boolean), LOWER and UPPER (as text, letters A-Z only), ISBLANK
// (unconverted).
int TXLSCalculator::CallOneArgument(int sheetIndex, const TXLSSyntaxItem& node,
                                    TXLSVariant& value) {
  if (node.Count() != 1) return kCalcWrongValue;
  const int wanted = node.Code == kNot       ? kWantBoolean
                     : node.Code == kIsBlank ? kWantNone
                                             : kWantText;
  const int code = EvaluateNode(sheetIndex, &node.Child(0), wanted, value);
  if (code != kCalcOk) return code;
  if (node.Code == kNot) {
    value = TXLSVariant::Bool(!value.AsBool());
  } else if (node.Code == kIsBlank) {
    value = TXLSVariant::Bool(value.IsEmpty() || value.IsNull());
  } else {
    std::string text = AnsiText(value);
    for (char& c : text) {
      if (node.Code == kUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (node.Code == kLower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    value = TXLSVariant::Ansi(std::move(text));
  }
  return kCalcOk;
}

// Both numbers are truncated toward zero; the remainder keeps the sign of
// the dividend. fmod is exact and cannot overflow.
int TXLSCalculator::CallMod(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value) {
  if (node.Count() != 2) return kCalcWrongValue;
  int code = EvaluateNode(sheetIndex, &node.Child(0), kWantNumber, value);
  if (code != kCalcOk) return code;
  TXLSVariant divisor;
  code = EvaluateNode(sheetIndex, &node.Child(1), kWantNumber, divisor);
  if (code != kCalcOk) return code;
  const double a = std::trunc(value.AsDouble());
  const double b = std::trunc(divisor.AsDouble());
  if (b == 0) return kCalcDivisionFault;
  return NumberResult(std::fmod(a, b), value);
}

// The nodes are those of the tree the tokens read as: a node's operands
// are the subtrees right before it, the last ending just before it.

[[gnu::always_inline]] inline int TXLSCalculator::EvaluateTokens(int sheetIndex,
                                                                 IXLSWorksheet* sheet,
                                                                 const TXLSCompiledFormula& formula,
                                                                 TXLSVariant& value) {
  const TXLSTokenArray* array = formula.TokenArray();
  if (!array) return EvaluateNode(sheetIndex, formula.Syntax(), kWantNone, value);
  const TTokens tokens{array->Nodes(), formula.PlacedRow(), formula.PlacedCol(),
                       sheet ? sheet : workbook_.Sheets().Item(sheetIndex)};
  // The root of a Numeric array is an operator, whose value is its number
  // (TokenValue's negation and percent check it as UnaryNumber does).
  if (array->Numeric() && node_depth_ + kMaxTokenNodes <= kMaxNodeDepth) {
    double x = 0;
    const int code = NumericTokens<false>(sheetIndex, tokens, array->Count(), x);
    if (code == kCalcOk) value = TXLSVariant::Double(x);
    return code;
  }
  // The fold of a ReferenceFold array takes TokenValue's depth step.
  if (array->ReferenceFold()) {
    if (node_depth_ >= kMaxNodeDepth) return kCalcTooDeep;
    TDepthGuard guard(node_depth_);
    TAccumulator accumulator(tokens.Nodes[array->Count() - 1].Function);
    const int code = FoldReference(sheetIndex, tokens, tokens.Nodes[0], accumulator);
    return code == kCalcOk ? FoldResult(accumulator, value) : code;
  }
  return TokenValue(sheetIndex, tokens, array->Count() - 1, value);
}

namespace {

// The depth of node index in the tree of the count nodes (the root's is 1).
int TokenDepth(const TXLSTokenNode* nodes, int count, int index) {
  int depth = 1;
  for (int at = count - 1; at != index; ++depth) {
    // The operand whose subtree holds index: the last one, or one before.
    int operand = at - 1;
    while (nodes[operand].Start > index) operand = nodes[operand].Start - 1;
    at = operand;
  }
  return depth;
}

}  // namespace

// The nodes come in the order the recursive steps finish them (every
// operand before its operator, a left operand before the right one), so a
// failure stops the pass where it stops them. No depth check can fail (the
// caller saw to that); a reference that is not a plain cell is read at the
// depth the recursive steps would read it at, for the formula cells it may
// evaluate.
template <bool plainCells>
int TXLSCalculator::NumericTokens(int sheetIndex, const TTokens& tokens, int count, double& x) {
  double stack[kMaxTokenNodes];
  int top = 0;
  for (int i = 0; i < count; ++i) {
    const TXLSTokenNode& node = tokens.Nodes[i];
    int code = kCalcOk;
    switch (node.Kind) {
      case kNodeNumber:
        stack[top++] = node.Number;
        break;
      case kNodeReference: {
        double& operand = stack[top++];
        if (tokens.Sheet && !node.Area) {
          int row = 0;
          int col = 0;
          PlacedCell(node, tokens.Row, tokens.Col, row, col);
          if (PlainCellNumber(*tokens.Sheet, row, col, operand)) break;
        }
        if constexpr (plainCells) return kCalcNotEvaluated;
        // AreaNumber reads an area of one cell as PlainCellNumber does too.
        const TArea area = PlacedArea(node, tokens.Row, tokens.Col);
        const int depth = node_depth_;
        node_depth_ += TokenDepth(tokens.Nodes, count, i);
        code = AreaNumber(sheetIndex, tokens.Sheet, area, operand);
        node_depth_ = depth;
        break;
      }
      case kNodeParentheses:
        break;
      case kNodeNegate:
      case kNodePercent:
        code = UnaryNumber(node.Kind, stack[top - 1]);
        break;
      default:  // the arithmetic kinds
        --top;
        code = Arithmetic(node.Kind, stack[top - 1], stack[top], stack[top - 1]);
        break;
    }
    if (code != kCalcOk) return code;
  }
  x = stack[0];
  return kCalcOk;
}

// EvaluateNode wanting no conversion.
int TXLSCalculator::TokenValue(int sheetIndex, const TTokens& tokens, int index,
                               TXLSVariant& value) {
  if (node_depth_ >= kMaxNodeDepth) return kCalcTooDeep;
  TDepthGuard guard(node_depth_);
  const TXLSTokenNode& node = tokens.Nodes[index];
  switch (node.Kind) {
    case kNodeReference:
      return AreaValue(sheetIndex, sheetIndex, PlacedArea(node, tokens.Row, tokens.Col), value);
    case kNodeNumber:
      value = TXLSVariant::Double(node.Number);
      return kCalcOk;
    case kNodeParentheses:
      return TokenValue(sheetIndex, tokens, index - 1, value);
    case kNodeNegate:
    case kNodePercent: {
      double x = 0;
      const int code = TokenNumber(sheetIndex, tokens, index - 1, x);
      if (code != kCalcOk) return code;
      return NumberResult(node.Kind == kNodeNegate ? -x : x / 100, value);
    }
    case kNodeFunction:
      return TokenFold(sheetIndex, tokens, index, value);
    default: {  // the arithmetic kinds
      double x = 0;
      const int code = TokenArithmetic(sheetIndex, tokens, index, x);
      if (code != kCalcOk) return code;
      value = TXLSVariant::Double(x);
      return kCalcOk;
    }
  }
}

// EvaluateNumber.
int TXLSCalculator::TokenNumber(int sheetIndex, const TTokens& tokens, int index, double& x) {
  if (node_depth_ >= kMaxNodeDepth) return kCalcTooDeep;
  TDepthGuard guard(node_depth_);
  const TXLSTokenNode& node = tokens.Nodes[index];
  switch (node.Kind) {
    case kNodeNumber:
      x = node.Number;
      return kCalcOk;
    case kNodeReference:
      return AreaNumber(sheetIndex, tokens.Sheet, PlacedArea(node, tokens.Row, tokens.Col), x);
    case kNodeParentheses:
      return TokenNumber(sheetIndex, tokens, index - 1, x);
    case kNodeNegate:
    case kNodePercent: {
      const int code = TokenNumber(sheetIndex, tokens, index - 1, x);
      if (code != kCalcOk) return code;
      return UnaryNumber(node.Kind, x);
    }
    case kNodeFunction: {
      TXLSVariant value;
      int code = TokenFold(sheetIndex, tokens, index, value);
      if (code == kCalcOk) code = Convert(value, kWantNumber);
      if (code == kCalcOk) x = value.AsDouble();
      return code;
    }
    default:
      return TokenArithmetic(sheetIndex, tokens, index, x);
  }
}

// ArithmeticNumber.
int TXLSCalculator::TokenArithmetic(int sheetIndex, const TTokens& tokens, int index, double& x) {
  const int right = index - 1;
  const int left = tokens.Nodes[right].Start - 1;
  double a = 0;
  int code = TokenNumber(sheetIndex, tokens, left, a);
  if (code != kCalcOk) return code;
  double b = 0;
  code = TokenNumber(sheetIndex, tokens, right, b);
  if (code != kCalcOk) return code;
  return Arithmetic(tokens.Nodes[index].Kind, a, b, x);
}

// CallFold of a numeric fold.
int TXLSCalculator::TokenFold(int sheetIndex, const TTokens& tokens, int index,
                              TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  // The operands' roots, last first.
  uint8_t arguments[kMaxTokenNodes];
  int next = index - 1;
  for (int i = node.Count - 1; i >= 0; --i) {
    arguments[i] = static_cast<uint8_t>(next);
    next = tokens.Nodes[next].Start - 1;
  }
  TAccumulator accumulator(node.Function);
  for (int i = 0; i < node.Count; ++i) {
    int argument = arguments[i];
    while (tokens.Nodes[argument].Kind == kNodeParentheses) --argument;
    int code = kCalcOk;
    if (tokens.Nodes[argument].Kind == kNodeReference) {
      code = FoldReference(sheetIndex, tokens, tokens.Nodes[argument], accumulator);
    } else {
      TXLSVariant v;
      code = TokenValue(sheetIndex, tokens, argument, v);
      if (code == kCalcOk) code = accumulator.Add(v);
    }
    if (code != kCalcOk) return code;
  }
  return FoldResult(accumulator, value);
}

// Placed corners lie in the sheet, and a sheet that is there has a valid
// index: VisitArea's checks would pass.
[[gnu::always_inline]] inline int TXLSCalculator::FoldReference(int sheetIndex,
                                                                const TTokens& tokens,
                                                                const TXLSTokenNode& node,
                                                                TAccumulator& accumulator) {
  const TArea area = PlacedArea(node, tokens.Row, tokens.Col);
  return tokens.Sheet && area.FirstRow <= area.LastRow && area.FirstCol <= area.LastCol
             ? FoldCells(*tokens.Sheet, area, accumulator)
             : VisitArea(sheetIndex, area.FirstRow, area.FirstCol, area.LastRow, area.LastCol,
                         accumulator);
}

int TXLSCalculator::FoldResult(const TAccumulator& accumulator, TXLSVariant& value) {
  double x = 0;
  if (accumulator.NumberResult(x)) {
    value = TXLSVariant::Double(x);
    return kCalcOk;
  }
  value = accumulator.Value();
  return value.Type() == VarType::Double ? kCalcOk : Convert(value, kWantNumber);
}

}  // namespace tarnwick
