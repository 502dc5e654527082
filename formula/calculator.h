// The formula calculator the workbook owns: evaluates compiled formulas
// against the workbook's cells, caching each result in the formula until
// the workbook's RecalcStamp moves. Its compiler (formula/formula.h) makes
// the compiled formulas; the calculator's entries to it point it at the
// workbook's current external sheet table first.
//
// It reads the workbook's cells through IXLSCellSource and IXLSSheetCells
// (formula/cell_source.h), which the workbook model implements: a fold
// walks the existing cells of its area, so a sum over A1:IV65536 costs
// what the sheet's cells cost, not what the area's size is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/blob.h"
#include "base/variant.h"
#include "formula/calc_results.h"
#include "formula/cell_source.h"
#include "formula/compiled_formula.h"
#include "formula/formula.h"

namespace tarnwick {

class TXLSCellFold;

// The most formula cells whose evaluation may be in progress at once (each
// waiting for the next cell of a chain of references). Deeper chains fail
// with kCalcTooDeep instead of exhausting the stack; a chain read from its
// near end works at any length, as each cell's cached value is used.
inline constexpr int kMaxEvalDepth = 256;

class TXLSCalculator {
 public:
  explicit TXLSCalculator(IXLSCellSource& workbook);

  // The compiler's entries (formula/formula.h), bound to the workbook's
  // current external sheet table.
  std::unique_ptr<TXLSCompiledFormula> CompileRecord(const TXLSBlob& record, uint32_t offset,
                                                     int version) {
    return BoundCompiler().CompileRecord(record, offset, version);
  }
  std::unique_ptr<TXLSCompiledFormula> CompileCellRecord(const TXLSBlob& record, int version,
                                                         int row, int col) {
    return BoundCompiler().CompileCellRecord(record, version, row, col);
  }
  std::unique_ptr<TXLSCompiledFormula> CompileSharedRecord(const TXLSBlob& record, uint32_t offset,
                                                           int version, int row, int col) {
    return BoundCompiler().CompileSharedRecord(record, offset, version, row, col);
  }
  std::unique_ptr<TXLSSyntaxItem> ReadSharedShape(const TXLSBlob& record, uint32_t offset,
                                                  int version) {
    return BoundCompiler().ReadSharedShape(record, offset, version);
  }
  std::unique_ptr<TXLSCompiledFormula> CompileSharedShape(const TXLSSyntaxItem& shape, int row,
                                                          int col) {
    return compiler_.CompileSharedShape(shape, row, col);
  }
  TXLSTokenArrayHold ReadSharedTokens(const TXLSBlob& record, uint32_t offset, int version) {
    return compiler_.ReadSharedNodes(record, offset, version);
  }
  std::unique_ptr<TXLSCompiledFormula> CompileSharedTokens(TXLSTokenArray& tokens, int version,
                                                           int row, int col) {
    return compiler_.CompileSharedTokens(tokens, version, row, col);
  }
  std::unique_ptr<TXLSCompiledFormula> CompileFormula(const std::string& text) {
    return BoundCompiler().CompileFormula(text);
  }
  std::string GetFormulaText(const TXLSCompiledFormula& formula) {
    return BoundCompiler().GetFormulaText(formula);
  }

  // EvaluateCompiled with the workbook's RecalcStamp; value is Null unless
  // the result is kCalcOk.
  int EvaluateFormula(int sheetIndex, TXLSCompiledFormula& formula, TXLSVariant& value);
  // EvaluateFormula of a formula of a cell of sheet, on the sheet's index.
  int EvaluateCell(IXLSSheetCells& sheet, TXLSCompiledFormula& formula, TXLSVariant& value);
  // EvaluateCell of the common formulas that read plain cells only: a SUM,
  // AVERAGE, MIN or MAX of one row, or arithmetic over numbers and cell
  // references, where every
  // cell read holds a number (or nothing, or for the arithmetic a date) and
  // the result is a finite number. True with that number in x, cached as
  // EvaluateCell caches it; false, having done nothing, where EvaluateCell
  // is to be asked (any other formula or cell, a fault, a cached result, a
  // formula being evaluated, the depth bounds reached).
  bool EvaluatePlainCell(IXLSSheetCells& sheet, TXLSCompiledFormula& formula, double& x);
  int EvaluateCompiled(int sheetIndex, TXLSCompiledFormula& formula, uint32_t counter,
                       TXLSVariant& value);
  // Converts value in place to the wanted type.
  static int Convert(TXLSVariant& value, int wanted);

  void SetTokenFormat(int format) { compiler_.SetTokenFormat(format); }
  int WriteTokens(const TXLSCompiledFormula& formula, std::unique_ptr<TXLSBlob>& tokens) {
    return BoundCompiler().WriteTokens(formula, tokens);
  }

  // The compiler, pointed at the workbook's current external sheet table.
  TXLSFormula& Compiler() { return BoundCompiler(); }

 private:
  // The corners of a rectangle of one sheet or of a span of sheets.
  using TArea = TXLSTokenArea;
  // A formula's nodes with their data, the cell their references are placed
  // at and the sheet it is evaluated on (Item of its index, looked up once).
  struct TTokens {
    const TXLSTokenNode* Nodes;
    const uint8_t* Data;
    int Row;
    int Col;
    IXLSSheetCells* Sheet;
  };

  TXLSFormula& BoundCompiler();
  // EvaluateCompiled's steps.
  inline int Evaluate(int sheetIndex, IXLSSheetCells* sheet, TXLSCompiledFormula& formula,
                      uint32_t counter, TXLSVariant& value);
  inline int EvaluateNodes(int sheetIndex, IXLSSheetCells* sheet, TXLSCompiledFormula& formula,
                           TXLSVariant& value);

  // The node steps; index is a node of tokens (-1: a missing operand).
  static int Operand(const TTokens& tokens, int index, int position);
  static int Unwrapped(const TTokens& tokens, int index);
  // A reference node's corners, placed at the formula's cell.
  static inline TArea NodeArea(const TTokens& tokens, const TXLSTokenNode& node);
  // The sheets a reference node covers (through the external sheet table
  // for a 3-D one), or kCalcBadReference.
  int NodeSheets(int sheetIndex, const TTokens& tokens, const TXLSTokenNode& node, int& firstSheet,
                 int& lastSheet);
  int NodeValue(int sheetIndex, const TTokens& tokens, int index, int wanted, TXLSVariant& value);
  int KindValue(int sheetIndex, const TTokens& tokens, int index, int wanted, TXLSVariant& value);
  int NodeNumber(int sheetIndex, const TTokens& tokens, int index, double& x);
  int ArithmeticNumber(int sheetIndex, const TTokens& tokens, int index, double& x);
  int ReferenceNumber(int sheetIndex, const TTokens& tokens, int index, double& x);
  int VariantNumber(int sheetIndex, const TTokens& tokens, int index, double& x);
  int UnaryValue(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int ConcatValue(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int ComparisonValue(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  // One value for a reference: the cell's value, or for several cells the
  // SUM fold of them (Null when none holds a number).
  int SingleValue(int sheetIndex, const TTokens& tokens, const TXLSTokenNode& node,
                  TXLSVariant& value);
  int AreaValue(int firstSheet, int lastSheet, const TArea& area, TXLSVariant& value);
  // A reference of the sheet being evaluated as a number (as NodeNumber
  // reads one); sheet is that sheet's Item.
  int AreaNumber(int sheetIndex, const IXLSSheetCells* sheet, const TArea& area, double& x);
  inline int VisitReference(int sheetIndex, const TTokens& tokens, const TXLSTokenNode& node,
                            TXLSCellFold& accumulator);
  int VisitArea(int sheet, int firstRow, int firstCol, int lastRow, int lastCol,
                TXLSCellFold& accumulator);
  int CallFunction(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  static int CallConstant(int32_t id, TXLSVariant& value);
  int CallFold(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallIf(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallMath(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallOneArgument(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallMod(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  static int FoldResult(const TXLSCellFold& accumulator, TXLSVariant& value);

  // The arguments of a call: the one at position as a number, as text, as
  // it is, or as an area of one sheet (a reference lying in the sheet, its
  // corners in order; kCalcWrongValue for any other argument).
  struct TRange {
    int Index;
    IXLSSheetCells* Sheet;
    TArea Area;
    double Cells() const {
      return (Area.LastRow - Area.FirstRow + 1.0) * (Area.LastCol - Area.FirstCol + 1.0);
    }
  };
  int ArgNumber(int sheetIndex, const TTokens& tokens, int index, int position, double& x);
  int ArgText(int sheetIndex, const TTokens& tokens, int index, int position, std::string& text);
  int ArgValue(int sheetIndex, const TTokens& tokens, int index, int position, TXLSVariant& value);
  int ArgRange(int sheetIndex, const TTokens& tokens, int index, int position, TRange& range);
  // The function families (formula/functions_*.cpp).
  int CallRounding(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallTextOfOne(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallTextPart(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallTextJoin(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallTextSearch(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallSubstitute(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallTextFormat(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallDate(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallLookup(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallChoose(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallIndex(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallCriteria(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallInformation(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int CallIfError(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int FindInLine(const TRange& line, bool alongRows, const TXLSVariant& wanted, int mode);
  // A date or time text's serial in the workbook's system (dateWanted: a
  // date must be there; timeWanted alone: the time of day only).
  bool TextSerial(const std::string& text, bool dateWanted, bool timeWanted, double& serial);
  int TextValue(const std::string& text, TXLSVariant& value);
  // The value of the root of a Numeric array, in one pass over its nodes
  // with the operands on a stack; node_depth_ leaves room for every node.
  // plainCells: a reference that is not a plain cell (IXLSSheetCells::PlainNumber)
  // fails with kCalcNotEvaluated instead of being read, and sheetIndex is
  // not used.
  template <bool plainCells>
  int NumericTokens(int sheetIndex, const TTokens& tokens, int count, double& x);

  IXLSCellSource& workbook_;
  const uint32_t& stamp_;  // the workbook's RecalcStamp, read where it is kept
  TXLSFormula compiler_;
  int formula_depth_ = 0;  // formula evaluations in progress
  int node_depth_ = 0;     // node evaluations in progress, across all formulas
};

}  // namespace tarnwick
