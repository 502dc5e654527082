// Evaluation of compiled formulas against the workbook's cells.
//
// Every formula is evaluated from its nodes (formula/token_nodes.h), walked
// recursively from the root with variant values. Two bounds keep the stack
// in check: the formula cells whose evaluation is in progress at once (a
// chain of cells, each waiting for the next) are at most kMaxEvalDepth, and
// the node nesting across all of them at most kMaxNodeDepth. Arithmetic that leaves the finite
// doubles (an overflow, the square root or logarithm of a negative number, a negative number to a
// fractional power) fails with kCalcArithmeticFault, so no NaN or infinity
// ever comes out as a value.
#include "formula/calculator.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/compiler_hints.h"
#include "base/host_conversions.h"
#include "base/little_endian.h"
#include "formula/cell_fold.h"
#include "formula/extern_sheet.h"
#include "formula/function_ids.h"
#include "formula/function_table.h"

namespace tarnwick {

namespace {

constexpr int kMaxNodeDepth = 2000;
constexpr int kMaxRow = 65535;
constexpr int kMaxCol = 255;
constexpr double kPi = 3.1415926535897932385;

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

TARNWICK_ALWAYS_INLINE inline bool IsFiniteValue(const TXLSVariant& v) {
  if (v.Type() == VarType::Double) return std::isfinite(v.AsDouble());
  return !v.IsNumeric() || std::isfinite(v.AsDouble());
}

// The value as a number result, failing when it left the finite doubles.
int NumberResult(double x, TXLSVariant& value, int fault = kCalcArithmeticFault) {
  if (!std::isfinite(x)) return fault;
  value = TXLSVariant::Double(x + 0.0);  // -0 becomes 0
  return kCalcOk;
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

TXLSCalculator::TXLSCalculator(IXLSCellSource& workbook)
    : workbook_(workbook), stamp_(workbook.RecalcStamp()), compiler_(&workbook.ExternSheets()) {}

// The workbook gets a new external sheet table at every Open; the compiler
// is pointed at the current one before each use instead of being rebound.
TXLSFormula& TXLSCalculator::BoundCompiler() {
  compiler_.SetExternSheets(&workbook_.ExternSheets());
  return compiler_;
}

namespace {

// Whether a formula failing with code is one the calculator cannot
// evaluate (a function it does not evaluate, a node it does not know, no
// tree or one too large, a reference it cannot follow such as one to
// another workbook), so that the file's saved result stands in.
bool StandsIn(int code) {
  return code == kCalcNotEvaluated || code == kCalcUnknownNode || code == kCalcMissingNode ||
         code == kCalcBadReference || code == kCalcTooDeep;
}

}  // namespace

// Inlined into the entries: every formula cell read passes here. sheet is
// the sheet at sheetIndex, or nullptr when it is to be looked up. A cached
// result is given without taking the formula as being evaluated, as
// nothing is evaluated for it.
TARNWICK_ALWAYS_INLINE inline int TXLSCalculator::Evaluate(int sheetIndex, IXLSSheetCells* sheet,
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
    code = EvaluateNodes(sheetIndex, sheet, formula, value);
    if (code == kCalcOk && !IsFiniteValue(value)) code = kCalcArithmeticFault;
  }
  if (formula.SavedResult() && StandsIn(code)) {
    value = *formula.SavedResult();
    code = kCalcOk;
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
  const int code = Evaluate(sheetIndex, nullptr, formula, stamp_, value);
  if (code != kCalcOk) value = TXLSVariant::Null();
  return code;
}

int TXLSCalculator::EvaluateCell(IXLSSheetCells& sheet, TXLSCompiledFormula& formula,
                                 TXLSVariant& value) {
  const int code = Evaluate(sheet.SheetIndex(), &sheet, formula, stamp_, value);
  if (code != kCalcOk) value = TXLSVariant::Null();
  return code;
}

// The checks are Evaluate's and EvaluateNodes' where they
// would pass; the cells read are read as FoldCells and NumericTokens read
// them, and since none is a formula nothing else is evaluated meanwhile.
bool TXLSCalculator::EvaluatePlainCell(IXLSSheetCells& sheet, TXLSCompiledFormula& formula,
                                       double& x) {
  const TXLSTokenArray* array = formula.Nodes();
  const uint32_t counter = stamp_;
  if (!array || formula.Evaluating || formula.Stamp == counter || formula_depth_ >= kMaxEvalDepth)
    return false;
  double result = 0;
  if (array->RowFold()) {
    if (node_depth_ >= kMaxNodeDepth) return false;
    const TArea area = PlacedArea(array->Nodes()[0], formula.PlacedRow(), formula.PlacedCol());
    if (area.FirstCol > area.LastCol) return false;
    const TXLSPlainNumber fold =
        sheet.PlainRowFold(area, array->Nodes()[array->Count() - 1].Function);
    if (!fold.Plain) return false;
    result = fold.Number;
  } else if (array->Numeric() && node_depth_ + kMaxTokenNodes <= kMaxNodeDepth) {
    const TTokens tokens{array->Nodes(), array->Bytes(), formula.PlacedRow(), formula.PlacedCol(),
                         &sheet};
    if (NumericTokens<true>(0, tokens, array->Count(), result) != kCalcOk) return false;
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

namespace {

// The operators whose result is a number computed from two numbers.
TARNWICK_ALWAYS_INLINE inline int Arithmetic(int32_t kind, double a, double b, double& x) {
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

// The five 32-bit fields of a wide reference.
void WideFields(const uint8_t* data, const TXLSTokenNode& node, int32_t (&fields)[5]) {
  std::memcpy(fields, data + node.Text.At, sizeof fields);
}

// The roots of a node's operands, first to last: a node's last operand is
// the node right before it, and each operand's subtree ends right before
// the next one's starts.
class TOperands {
 public:
  TOperands(const TXLSTokenNode* nodes, int index) : count_(nodes[index].Count) {
    if (count_ > kSmall) large_.resize(count_);
    uint16_t* roots = count_ > kSmall ? large_.data() : small_;
    int next = index - 1;
    for (int i = count_ - 1; i >= 0; --i) {
      roots[i] = static_cast<uint16_t>(next);
      next = nodes[next].Start - 1;
    }
  }
  int Count() const { return count_; }
  int operator[](int i) const { return count_ > kSmall ? large_[i] : small_[i]; }

 private:
  static constexpr int kSmall = 8;
  int count_;
  uint16_t small_[kSmall];
  std::vector<uint16_t> large_;
};

}  // namespace

// The operand of node index at position (0 first), or -1 when the node has
// fewer operands (which evaluates as kCalcMissingNode).
int TXLSCalculator::Operand(const TTokens& tokens, int index, int position) {
  const int count = tokens.Nodes[index].Count;
  if (position >= count) return -1;
  int at = index - 1;
  for (int i = count - 1; i > position; --i) at = tokens.Nodes[at].Start - 1;
  return at;
}

// An operand without the parentheses around it.
int TXLSCalculator::Unwrapped(const TTokens& tokens, int index) {
  while (tokens.Nodes[index].Kind == kNodeParentheses && tokens.Nodes[index].Count == 1) --index;
  return index;
}

TARNWICK_ALWAYS_INLINE inline TXLSCalculator::TArea TXLSCalculator::NodeArea(
    const TTokens& tokens, const TXLSTokenNode& node) {
  if (!(node.Form & kRefWide)) return PlacedArea(node, tokens.Row, tokens.Col);
  int32_t fields[5];
  WideFields(tokens.Data, node, fields);
  return {fields[0], fields[1], fields[2], fields[3]};
}

int TXLSCalculator::NodeSheets(int sheetIndex, const TTokens& tokens, const TXLSTokenNode& node,
                               int& firstSheet, int& lastSheet) {
  if (node.Form & kRefMissing) return kCalcBadReference;
  firstSheet = sheetIndex;
  lastSheet = sheetIndex;
  if (!(node.Form & kRef3d)) return kCalcOk;
  int32_t entry = node.Ref.Extern;
  if (node.Form & kRefWide) {
    int32_t fields[5];
    WideFields(tokens.Data, node, fields);
    entry = fields[4];
  }
  return workbook_.ExternSheets().GetSheetRange(entry, firstSheet, lastSheet) == 1
             ? kCalcOk
             : kCalcBadReference;
}

int TXLSCalculator::ArgNumber(int sheetIndex, const TTokens& tokens, int index, int position,
                              double& x) {
  return NodeNumber(sheetIndex, tokens, Operand(tokens, index, position), x);
}

int TXLSCalculator::ArgText(int sheetIndex, const TTokens& tokens, int index, int position,
                            std::string& text) {
  TXLSVariant value;
  const int code =
      NodeValue(sheetIndex, tokens, Operand(tokens, index, position), kWantText, value);
  if (code == kCalcOk) text = AnsiText(value);
  return code;
}

int TXLSCalculator::ArgValue(int sheetIndex, const TTokens& tokens, int index, int position,
                             TXLSVariant& value) {
  return NodeValue(sheetIndex, tokens, Operand(tokens, index, position), kWantNone, value);
}

int TXLSCalculator::ArgRange(int sheetIndex, const TTokens& tokens, int index, int position,
                             TRange& range) {
  int at = Operand(tokens, index, position);
  if (at < 0) return kCalcMissingNode;
  at = Unwrapped(tokens, at);
  const TXLSTokenNode& node = tokens.Nodes[at];
  if (node.Kind != kNodeReference) return kCalcWrongValue;
  int firstSheet = 0;
  int lastSheet = 0;
  const int code = NodeSheets(sheetIndex, tokens, node, firstSheet, lastSheet);
  if (code != kCalcOk) return code;
  if (firstSheet != lastSheet) return kCalcWrongValue;
  TArea area = NodeArea(tokens, node);
  if (area.FirstRow > area.LastRow) std::swap(area.FirstRow, area.LastRow);
  if (area.FirstCol > area.LastCol) std::swap(area.FirstCol, area.LastCol);
  if (area.FirstRow < 0 || area.LastRow > kMaxRow || area.FirstCol < 0 || area.LastCol > kMaxCol)
    return kCalcBadReference;
  range.Index = firstSheet;
  range.Sheet = workbook_.SheetCells(firstSheet);
  range.Area = area;
  return range.Sheet ? kCalcOk : kCalcBadReference;
}

// The recursive step. Its own frame is kept small (the operators' locals
// live in the helpers below) because nested nodes and chains of formula
// cells stack one frame of it per level.
int TXLSCalculator::NodeValue(int sheetIndex, const TTokens& tokens, int index, int wanted,
                              TXLSVariant& value) {
  if (index < 0) return kCalcMissingNode;
  if (node_depth_ >= kMaxNodeDepth) return kCalcTooDeep;
  TDepthGuard guard(node_depth_);
  return KindValue(sheetIndex, tokens, index, wanted, value);
}

// NodeValue after its depth step.
int TXLSCalculator::KindValue(int sheetIndex, const TTokens& tokens, int index, int wanted,
                              TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  int code = kCalcOk;
  switch (node.Kind) {
    case kNodeReference:
      code = SingleValue(sheetIndex, tokens, node, value);
      break;
    case kNodeNumber:
      value = TXLSVariant::Double(node.Number);
      break;
    case kNodeString:
      value = TXLSVariant::Ansi(
          std::string(reinterpret_cast<const char*>(tokens.Data) + node.Text.At, node.Text.Length));
      break;
    case kNodeParentheses:
      return NodeValue(sheetIndex, tokens, Operand(tokens, index, 0), wanted, value);
    case kNodeNegate:
    case kNodePlus:
    case kNodePercent:
      code = UnaryValue(sheetIndex, tokens, index, value);
      break;
    case kNodeMultiply:
    case kNodeDivide:
    case kNodeAdd:
    case kNodeSubtract:
    case kNodePower: {
      double x = 0;
      code = ArithmeticNumber(sheetIndex, tokens, index, x);
      if (code == kCalcOk) value = TXLSVariant::Double(x);
      break;
    }
    case kNodeConcat:
      code = ConcatValue(sheetIndex, tokens, index, value);
      break;
    case kNodeEqual:
    case kNodeNotEqual:
    case kNodeGreater:
    case kNodeLess:
    case kNodeGreaterEqual:
    case kNodeLessEqual:
      code = ComparisonValue(sheetIndex, tokens, index, value);
      break;
    case kNodeFunction:
      code = CallFunction(sheetIndex, tokens, index, value);
      break;
    default:
      return kCalcUnknownNode;
  }
  if (code != kCalcOk || wanted == kWantNone) return code;
  return Convert(value, wanted);
}

// A reference to one cell of the sheet being evaluated, read as a number
// straight from the cell where it holds a number or nothing; the other
// references and cells through their variant. Inlined into NodeNumber, the
// one place that asks.
TARNWICK_ALWAYS_INLINE inline int TXLSCalculator::ReferenceNumber(int sheetIndex,
                                                                  const TTokens& tokens, int index,
                                                                  double& x) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  if (!(node.Form & (kRef3d | kRefMissing)))
    return AreaNumber(sheetIndex, tokens.Sheet, NodeArea(tokens, node), x);
  return VariantNumber(sheetIndex, tokens, index, x);
}

// What VariantNumber gives for a reference node of the area.
int TXLSCalculator::AreaNumber(int sheetIndex, const IXLSSheetCells* sheet, const TArea& area,
                               double& x) {
  if (area.FirstRow == area.LastRow && area.FirstCol == area.LastCol) {
    if (!sheet || area.FirstRow < 0 || area.FirstRow > kMaxRow || area.FirstCol < 0 ||
        area.FirstCol > kMaxCol)
      return kCalcBadReference;
    const TXLSPlainNumber plain = sheet->PlainNumber(area.FirstRow, area.FirstCol);
    if (plain.Plain) {
      x = plain.Number;
      return kCalcOk;
    }
  }
  TXLSVariant value;
  int code = AreaValue(sheetIndex, sheetIndex, area, value);
  if (code == kCalcOk) code = Convert(value, kWantNumber);
  if (code == kCalcOk) x = value.AsDouble();
  return code;
}

// NodeValue wanting a number, with the number as a double: constants,
// operators and cells holding numbers need no variant on the way.
int TXLSCalculator::NodeNumber(int sheetIndex, const TTokens& tokens, int index, double& x) {
  if (index < 0) return kCalcMissingNode;
  if (node_depth_ >= kMaxNodeDepth) return kCalcTooDeep;
  TDepthGuard guard(node_depth_);
  const TXLSTokenNode& node = tokens.Nodes[index];
  switch (node.Kind) {
    case kNodeNumber:
      x = node.Number;
      return kCalcOk;
    case kNodeReference:
      return ReferenceNumber(sheetIndex, tokens, index, x);
    case kNodeParentheses:
      return NodeNumber(sheetIndex, tokens, Operand(tokens, index, 0), x);
    case kNodePlus:
    case kNodeNegate:
    case kNodePercent: {
      const int code = NodeNumber(sheetIndex, tokens, Operand(tokens, index, 0), x);
      if (code != kCalcOk || node.Kind == kNodePlus) return code;
      return UnaryNumber(node.Kind, x);
    }
    case kNodeMultiply:
    case kNodeDivide:
    case kNodeAdd:
    case kNodeSubtract:
    case kNodePower:
      return ArithmeticNumber(sheetIndex, tokens, index, x);
    default:
      return VariantNumber(sheetIndex, tokens, index, x);
  }
}

// An arithmetic node's operands as numbers, left first, and its result.
int TXLSCalculator::ArithmeticNumber(int sheetIndex, const TTokens& tokens, int index, double& x) {
  double a = 0;
  int code = NodeNumber(sheetIndex, tokens, Operand(tokens, index, 0), a);
  if (code != kCalcOk) return code;
  double b = 0;
  code = NodeNumber(sheetIndex, tokens, Operand(tokens, index, 1), b);
  if (code != kCalcOk) return code;
  return Arithmetic(tokens.Nodes[index].Kind, a, b, x);
}

// The other node kinds through their variant.
int TXLSCalculator::VariantNumber(int sheetIndex, const TTokens& tokens, int index, double& x) {
  TXLSVariant value;
  const int code = KindValue(sheetIndex, tokens, index, kWantNumber, value);
  if (code == kCalcOk) x = value.AsDouble();
  return code;
}

int TXLSCalculator::UnaryValue(int sheetIndex, const TTokens& tokens, int index,
                               TXLSVariant& value) {
  const int operand = Operand(tokens, index, 0);
  const int32_t kind = tokens.Nodes[index].Kind;
  if (kind == kNodePlus) return NodeValue(sheetIndex, tokens, operand, kWantNumber, value);
  double x = 0;
  const int code = NodeNumber(sheetIndex, tokens, operand, x);
  if (code != kCalcOk) return code;
  return NumberResult(kind == kNodeNegate ? -x : x / 100, value);
}

int TXLSCalculator::ConcatValue(int sheetIndex, const TTokens& tokens, int index,
                                TXLSVariant& value) {
  int code = NodeValue(sheetIndex, tokens, Operand(tokens, index, 0), kWantText, value);
  if (code != kCalcOk) return code;
  TXLSVariant right;
  code = NodeValue(sheetIndex, tokens, Operand(tokens, index, 1), kWantText, right);
  if (code != kCalcOk) return code;
  value = TXLSVariant::Ansi(AnsiText(value) + AnsiText(right));
  return kCalcOk;
}

// The left operand unconverted; its class decides what the right one is
// converted to.
int TXLSCalculator::ComparisonValue(int sheetIndex, const TTokens& tokens, int index,
                                    TXLSVariant& value) {
  int code = NodeValue(sheetIndex, tokens, Operand(tokens, index, 0), kWantNone, value);
  if (code != kCalcOk) return code;
  const int rightWanted = IsNumberClass(value)               ? kWantNumber
                          : IsText(value)                    ? kWantText
                          : value.Type() == VarType::Boolean ? kWantBoolean
                                                             : kWantNone;
  TXLSVariant right;
  code = NodeValue(sheetIndex, tokens, Operand(tokens, index, 1), rightWanted, right);
  if (code != kCalcOk) return code;
  bool result = false;
  code = Compare(tokens.Nodes[index].Kind, value, right, result);
  if (code != kCalcOk) return code;
  value = TXLSVariant::Bool(result);
  return kCalcOk;
}

int TXLSCalculator::SingleValue(int sheetIndex, const TTokens& tokens, const TXLSTokenNode& node,
                                TXLSVariant& value) {
  int firstSheet = 0;
  int lastSheet = 0;
  const int code = NodeSheets(sheetIndex, tokens, node, firstSheet, lastSheet);
  if (code != kCalcOk) return code;
  return AreaValue(firstSheet, lastSheet, NodeArea(tokens, node), value);
}

// One cell's value, or the SUM fold of several.
int TXLSCalculator::AreaValue(int firstSheet, int lastSheet, const TArea& area,
                              TXLSVariant& value) {
  value = TXLSVariant::Null();
  if (firstSheet == lastSheet && area.FirstRow == area.LastRow && area.FirstCol == area.LastCol)
    return workbook_.ReadSheetCell(firstSheet, area.FirstRow, area.FirstCol, value);
  TXLSCellFold sum(kSum);
  for (int sheet = firstSheet; sheet <= lastSheet; ++sheet) {
    const int code =
        VisitArea(sheet, area.FirstRow, area.FirstCol, area.LastRow, area.LastCol, sum);
    if (code != kCalcOk) return code;
  }
  value = sum.Value();
  return kCalcOk;
}

// A reference of the sheet whose corners fit the nodes lies in the sheet,
// and a sheet that is there has a valid index: VisitArea's checks would
// pass, so its cells are folded straight.
TARNWICK_ALWAYS_INLINE inline int TXLSCalculator::VisitReference(int sheetIndex,
                                                                 const TTokens& tokens,
                                                                 const TXLSTokenNode& node,
                                                                 TXLSCellFold& accumulator) {
  const TArea area = NodeArea(tokens, node);
  if (node.Form == 0 && tokens.Sheet && area.FirstRow <= area.LastRow &&
      area.FirstCol <= area.LastCol)
    return tokens.Sheet->FoldCells(area, accumulator);
  int firstSheet = 0;
  int lastSheet = 0;
  const int code = NodeSheets(sheetIndex, tokens, node, firstSheet, lastSheet);
  if (code != kCalcOk) return code;
  for (int sheet = firstSheet; sheet <= lastSheet; ++sheet) {
    const int visited =
        VisitArea(sheet, area.FirstRow, area.FirstCol, area.LastRow, area.LastCol, accumulator);
    if (visited != kCalcOk) return visited;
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
                              TXLSCellFold& accumulator) {
  if (lastRow < firstRow || lastCol < firstCol) return kCalcOk;
  if (sheet < 1 || sheet > workbook_.SheetCount()) return kCalcBadReference;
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
  IXLSSheetCells* worksheet = workbook_.SheetCells(sheet);
  if (!worksheet) return fails ? kCalcBadReference : kCalcOk;
  const int code = worksheet->FoldCells({firstRow, firstCol, lastRow, lastCol}, accumulator);
  if (code != kCalcOk) return code;
  return fails ? kCalcBadReference : kCalcOk;
}
// Dispatches on the function id. The work is done in the helpers below so
// that this frame, on the path of every nested call, stays small.
int TXLSCalculator::CallFunction(int sheetIndex, const TTokens& tokens, int index,
                                 TXLSVariant& value) {
  switch (tokens.Nodes[index].Function) {
    case kCount:
    case kSum:
    case kAverage:
    case kMin:
    case kMax:
    case kAnd:
    case kOr:
      return CallFold(sheetIndex, tokens, index, value);
    case kIf:
      return CallIf(sheetIndex, tokens, index, value);
    case kPiId:
    case kTrue:
    case kFalse:
    case kNow:
    case kToday:
      return CallConstant(tokens.Nodes[index].Function, value);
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
      return CallMath(sheetIndex, tokens, index, value);
    case kNot:
    case kLower:
    case kUpper:
    case kIsBlank:
      return CallOneArgument(sheetIndex, tokens, index, value);
    case kMod:
      return CallMod(sheetIndex, tokens, index, value);
    case kProduct:
    case kCountA:
      return CallFold(sheetIndex, tokens, index, value);
    case kRound:
    case kRoundUp:
    case kRoundDown:
    case kTrunc:
    case kCeiling:
    case kFloor:
    case kCeilingMath:
    case kFloorMath:
    case kLog:
    case kPower:
      return CallRounding(sheetIndex, tokens, index, value);
    case kLen:
    case kTrim:
    case kValue:
    case kT:
      return CallTextOfOne(sheetIndex, tokens, index, value);
    case kLeft:
    case kRight:
    case kMid:
      return CallTextPart(sheetIndex, tokens, index, value);
    case kConcatenate:
    case kRept:
    case kExact:
      return CallTextJoin(sheetIndex, tokens, index, value);
    case kFind:
    case kSearch:
      return CallTextSearch(sheetIndex, tokens, index, value);
    case kSubstitute:
      return CallSubstitute(sheetIndex, tokens, index, value);
    case kText:
    case kFixed:
      return CallTextFormat(sheetIndex, tokens, index, value);
    case kDate:
    case kTime:
    case kYear:
    case kMonth:
    case kDay:
    case kHour:
    case kMinute:
    case kSecond:
    case kWeekday:
    case kDateValue:
    case kTimeValue:
      return CallDate(sheetIndex, tokens, index, value);
    case kVLookup:
    case kHLookup:
    case kMatch:
    case kIndex:
    case kChoose:
      return CallLookup(sheetIndex, tokens, index, value);
    case kCountIf:
    case kSumIf:
    case kAverageIf:
    case kCountBlank:
      return CallCriteria(sheetIndex, tokens, index, value);
    case kIfError:
      return CallIfError(sheetIndex, tokens, index, value);
    case kIsNumber:
    case kIsText:
    case kIsError:
    case kIsErr:
    case kIsNa:
    case kN:
      return CallInformation(sheetIndex, tokens, index, value);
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
int TXLSCalculator::CallFold(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value) {
  const int32_t function = tokens.Nodes[index].Function;
  const TOperands operands(tokens.Nodes, index);
  TXLSCellFold accumulator(function);
  for (int i = 0; i < operands.Count(); ++i) {
    const int argument = Unwrapped(tokens, operands[i]);
    int code = kCalcOk;
    if (tokens.Nodes[argument].Kind == kNodeReference) {
      code = VisitReference(sheetIndex, tokens, tokens.Nodes[argument], accumulator);
    } else {
      TXLSVariant v;
      code = NodeValue(sheetIndex, tokens, argument, kWantNone, v);
      if (code == kCalcOk) code = accumulator.Add(v);
    }
    if (code != kCalcOk) return code;
  }
  if (function == kAnd || function == kOr) {
    value = accumulator.Value();
    return kCalcOk;
  }
  return FoldResult(accumulator, value);
}

// Only the branch chosen is evaluated; without a third argument a false
// condition gives FALSE.
int TXLSCalculator::CallIf(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value) {
  const int count = tokens.Nodes[index].Count;
  if (count != 2 && count != 3) return kCalcWrongValue;
  const int code = NodeValue(sheetIndex, tokens, Operand(tokens, index, 0), kWantBoolean, value);
  if (code != kCalcOk) return code;
  if (!value.AsBool() && count == 2) {
    value = TXLSVariant::Bool(false);
    return kCalcOk;
  }
  return NodeValue(sheetIndex, tokens, Operand(tokens, index, value.AsBool() ? 1 : 2), kWantNone,
                   value);
}

// The numeric one-argument functions: the count first, then the argument as
// a number.
int TXLSCalculator::CallMath(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  if (node.Count != 1) return kCalcWrongValue;
  const int code = NodeValue(sheetIndex, tokens, index - 1, kWantNumber, value);
  if (code != kCalcOk) return code;
  const double x = value.AsDouble();
  switch (node.Function) {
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
    case kExp:
      return NumberResult(std::exp(x), value);
    case kLn:
      return x <= 0 ? kCalcArithmeticFault : NumberResult(std::log(x), value);
    case kInt:
      return NumberResult(std::floor(x), value);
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
int TXLSCalculator::CallOneArgument(int sheetIndex, const TTokens& tokens, int index,
                                    TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  if (node.Count != 1) return kCalcWrongValue;
  const int32_t function = node.Function;
  const int wanted = function == kNot ? kWantBoolean : function == kIsBlank ? kWantNone : kWantText;
  const int code = NodeValue(sheetIndex, tokens, index - 1, wanted, value);
  if (code != kCalcOk) return code;
  if (function == kNot) {
    value = TXLSVariant::Bool(!value.AsBool());
  } else if (function == kIsBlank) {
    value = TXLSVariant::Bool(value.IsEmpty() || value.IsNull());
  } else {
    std::string text = AnsiText(value);
    for (char& c : text) {
      if (function == kUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (function == kLower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    value = TXLSVariant::Ansi(std::move(text));
  }
  return kCalcOk;
}

// Both numbers are truncated toward zero; the remainder keeps the sign of
// the dividend. fmod is exact and cannot overflow.
int TXLSCalculator::CallMod(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value) {
  if (tokens.Nodes[index].Count != 2) return kCalcWrongValue;
  int code = NodeValue(sheetIndex, tokens, Operand(tokens, index, 0), kWantNumber, value);
  if (code != kCalcOk) return code;
  TXLSVariant divisor;
  code = NodeValue(sheetIndex, tokens, index - 1, kWantNumber, divisor);
  if (code != kCalcOk) return code;
  const double a = std::trunc(value.AsDouble());
  const double b = std::trunc(divisor.AsDouble());
  if (b == 0) return kCalcDivisionFault;
  return NumberResult(std::fmod(a, b), value);
}

// A formula's nodes are evaluated from the root, but for two kinds of
// array that take a shorter way with the same result: a Numeric one in one
// pass over its nodes (its root is an operator, whose value is its
// number), a ReferenceFold one by folding the reference straight (taking
// NodeValue's depth step).
TARNWICK_ALWAYS_INLINE inline int TXLSCalculator::EvaluateNodes(int sheetIndex,
                                                                IXLSSheetCells* sheet,
                                                                TXLSCompiledFormula& formula,
                                                                TXLSVariant& value) {
  const TXLSTokenArray* array = formula.Nodes();
  if (!array) return formula.Tree ? kCalcTooDeep : kCalcMissingNode;
  const TTokens tokens{array->Nodes(), array->Bytes(), formula.PlacedRow(), formula.PlacedCol(),
                       sheet ? sheet : workbook_.SheetCells(sheetIndex)};
  if (array->Numeric() && node_depth_ + kMaxTokenNodes <= kMaxNodeDepth) {
    double x = 0;
    const int code = NumericTokens<false>(sheetIndex, tokens, array->Count(), x);
    if (code == kCalcOk) value = TXLSVariant::Double(x);
    return code;
  }
  if (array->ReferenceFold()) {
    if (node_depth_ >= kMaxNodeDepth) return kCalcTooDeep;
    TDepthGuard guard(node_depth_);
    TXLSCellFold accumulator(tokens.Nodes[array->Count() - 1].Function);
    const int code = VisitReference(sheetIndex, tokens, tokens.Nodes[0], accumulator);
    return code == kCalcOk ? FoldResult(accumulator, value) : code;
  }
  return NodeValue(sheetIndex, tokens, array->Count() - 1, kWantNone, value);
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
          const TXLSPlainNumber plain = tokens.Sheet->PlainNumber(row, col);
          if (plain.Plain) {
            operand = plain.Number;
            break;
          }
        }
        if constexpr (plainCells) return kCalcNotEvaluated;
        // AreaNumber reads an area of one cell as PlainNumber does too.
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

int TXLSCalculator::FoldResult(const TXLSCellFold& accumulator, TXLSVariant& value) {
  double x = 0;
  if (accumulator.NumberResult(x)) {
    value = TXLSVariant::Double(x);
    return kCalcOk;
  }
  value = accumulator.Value();
  return value.Type() == VarType::Double ? kCalcOk : Convert(value, kWantNumber);
}

}  // namespace tarnwick
