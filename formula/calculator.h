// The formula calculator the workbook owns: compiles formulas through its
// TXLSFormula and evaluates compiled formulas against the workbook's cells,
// caching each result in the formula until the workbook's RecalcStamp moves.
//
// What it uses of the workbook (model/workbook.h):
//   int ReadSheetCell(int sheet, int row, int col, TXLSVariant& value);
//       1-based sheet position, 0-based row and column; -1 outside the
//       workbook or the sheet, 1 and Null where no cell exists, else the
//       cell's value (evaluating formula cells through this calculator).
//   TXLSWorkSheets& Sheets();
//       The sheets by 1-based position; the calculator reads number and blank
//       cells straight from a sheet's cell store (a fold walks the existing
//       cells of its area with VisitCells, so a sum over A1:IV65536 costs
//       what the sheet's cells cost, not what the area's size is) and every
//       other cell through GetCellValue (model/cell_values.h).
//   uint32_t RecalcStamp() const;        never 0
//   TXLSExternSheet& ExternSheets();     the current table, asked at every use,
//                                        so a new table after Reset needs no rebinding
//   int FileFormat() const;              1 BIFF5/7, 2 BIFF8 (token format)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/blob.h"
#include "base/variant.h"
#include "formula/compiled_formula.h"
#include "formula/formula.h"

namespace tarnwick {

class IXLSWorksheet;
class TXLSWorkbook;
struct TXLSCellRef;

// Result codes of evaluation.
inline constexpr int kCalcOk = 1;
inline constexpr int kCalcDivisionFault = 7;    // division by zero in "/" or MOD
inline constexpr int kCalcArithmeticFault = 8;  // overflow, square root or log of a negative...
inline constexpr int kCalcWrongValue = 15;      // argument count, conversion, SIGN of a date
inline constexpr int kCalcBadReference = -1;    // outside the sheet or workbook, bad 3-D entry
inline constexpr int kCalcNotEvaluated = -100;  // a function the calculator does not evaluate
inline constexpr int kCalcCircular = -101;      // formula already being evaluated
inline constexpr int kCalcUnknownNode = -102;   // a node kind the evaluator does not know
inline constexpr int kCalcTooDeep = -103;       // evaluation nested beyond its bounds
inline constexpr int kCalcMissingNode = 154;

// Wanted result types.
inline constexpr int kWantNone = 0;
inline constexpr int kWantText = 1;
inline constexpr int kWantNumber = 2;
inline constexpr int kWantBoolean = 3;

// The most formula cells whose evaluation may be in progress at once (each
// waiting for the next cell of a chain of references). Deeper chains fail
// with kCalcTooDeep instead of exhausting the stack; a chain read from its
// near end works at any length, as each cell's cached value is used.
inline constexpr int kMaxEvalDepth = 256;

class TXLSCalculator {
 public:
  explicit TXLSCalculator(TXLSWorkbook& workbook);

  // A compiled formula of the FORMULA token array at offset, or nullptr.
  std::unique_ptr<TXLSCompiledFormula> CompileRecord(const TXLSBlob& record, uint32_t offset,
                                                     int version);
  // CompileRecord of the FORMULA record (tokens at offset 20) of the cell at
  // row, col, the same formula: a BIFF8 one evaluated from its tokens may
  // hold the array of an earlier cell whose tokens are the same with the
  // relative rows and columns moved by the two cells' distance.
  std::unique_ptr<TXLSCompiledFormula> CompileCellRecord(const TXLSBlob& record, int version,
                                                         int row, int col);
  // A compiled formula of a SHRFMLA token array (length at offset 8) for the
  // cell at row, col that uses it, or nullptr.
  std::unique_ptr<TXLSCompiledFormula> CompileSharedRecord(const TXLSBlob& record, uint32_t offset,
                                                           int version, int row, int col);
  // The shape of a SHRFMLA token array (TXLSFormula::ReadSharedShape), or
  // nullptr; with one, CompileSharedShape gives what CompileSharedRecord
  // gives for each cell without reading the tokens again.
  std::unique_ptr<TXLSSyntaxItem> ReadSharedShape(const TXLSBlob& record, uint32_t offset,
                                                  int version);
  std::unique_ptr<TXLSCompiledFormula> CompileSharedShape(const TXLSSyntaxItem& shape, int row,
                                                          int col);
  // A copy of a SHRFMLA token array (length at offset), with the nodes it
  // decodes to, that its cells keep instead of a tree each
  // (CompileSharedTokens), or nullptr when it is not one the calculator
  // evaluates from its tokens; CompileSharedTokens then gives what
  // CompileSharedRecord gives for each cell.
  TXLSTokenArrayHold ReadSharedTokens(const TXLSBlob& record, uint32_t offset, int version);
  // Inline: the reader asks for each cell of a shared formula.
  std::unique_ptr<TXLSCompiledFormula> CompileSharedTokens(TXLSTokenArray& tokens, int version,
                                                           int row, int col) {
    return TXLSCompiledFormula::NewOfSharedTokens(tokens, version >= 0x600, row, col,
                                                  compiler_.Blocks());
  }
  // A compiled formula of 8-bit text without "=", or nullptr.
  std::unique_ptr<TXLSCompiledFormula> CompileFormula(const std::string& text);
  // "=" and the formula's text form, or the empty string.
  std::string GetFormulaText(const TXLSCompiledFormula& formula);

  // EvaluateCompiled with the workbook's RecalcStamp; value is Null unless
  // the result is kCalcOk.
  int EvaluateFormula(int sheetIndex, TXLSCompiledFormula& formula, TXLSVariant& value);
  // EvaluateFormula of a formula of a cell of sheet, on the sheet's index.
  int EvaluateCell(IXLSWorksheet& sheet, TXLSCompiledFormula& formula, TXLSVariant& value);
  // EvaluateCell of the common formulas that read plain cells only: a SUM
  // of one row, or arithmetic over numbers and cell references, where every
  // cell read holds a number (or nothing, or for the arithmetic a date) and
  // the result is a finite number. True with that number in x, cached as
  // EvaluateCell caches it; false, having done nothing, where EvaluateCell
  // is to be asked (any other formula or cell, a fault, a cached result, a
  // formula being evaluated, the depth bounds reached).
  bool EvaluatePlainCell(IXLSWorksheet& sheet, TXLSCompiledFormula& formula, double& x);
  int EvaluateCompiled(int sheetIndex, TXLSCompiledFormula& formula, uint32_t counter,
                       TXLSVariant& value);
  int EvaluateNode(int sheetIndex, const TXLSSyntaxItem* node, int wanted, TXLSVariant& value);
  // Converts value in place to the wanted type.
  static int Convert(TXLSVariant& value, int wanted);

  void SetTokenFormat(int format) { compiler_.SetTokenFormat(format); }
  int WriteTokens(const TXLSCompiledFormula& formula, std::unique_ptr<TXLSBlob>& tokens);

  // The compiler, pointed at the workbook's current external sheet table.
  TXLSFormula& Compiler() { return BoundCompiler(); }

 private:
  class TAccumulator;
  // The corners of a rectangle of one sheet or of a span of sheets.
  using TArea = TXLSTokenArea;
  // A formula's decoded nodes, the cell their references are placed at and
  // the sheet it is evaluated on (Item of its index, looked up once).
  struct TTokens {
    const TXLSTokenNode* Nodes;
    int Row;
    int Col;
    IXLSWorksheet* Sheet;
  };

  TXLSFormula& BoundCompiler();
  // EvaluateCompiled's steps.
  inline int Evaluate(int sheetIndex, IXLSWorksheet* sheet, TXLSCompiledFormula& formula,
                      uint32_t counter, TXLSVariant& value);
  // One value for a reference: the cell's value, or for several cells the
  // SUM fold of them (Null when none holds a number).
  int SingleValue(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  int AreaValue(int firstSheet, int lastSheet, const TArea& area, TXLSVariant& value);
  // A reference of the sheet being evaluated as a number (as EvaluateNumber
  // reads one); sheet is that sheet's Item.
  int AreaNumber(int sheetIndex, const IXLSWorksheet* sheet, const TArea& area, double& x);
  int VisitReference(int sheetIndex, const TXLSSyntaxItem& node, TAccumulator& accumulator);
  int VisitArea(int sheet, int firstRow, int firstCol, int lastRow, int lastCol,
                TAccumulator& accumulator);
  // VisitArea's fold of the cells of a rectangle of worksheet that lies in
  // the sheet and is not empty.
  int FoldCells(IXLSWorksheet& worksheet, const TArea& area, TAccumulator& accumulator);
  int AddCell(const TXLSCellRef& cell, IXLSWorksheet& sheet, TAccumulator& accumulator);
  int EvaluateKind(int sheetIndex, const TXLSSyntaxItem& node, int wanted, TXLSVariant& value);
  int EvaluateNumber(int sheetIndex, const TXLSSyntaxItem* node, double& x);
  int ArithmeticNumber(int sheetIndex, const TXLSSyntaxItem& node, double& x);
  int ReferenceNumber(int sheetIndex, const TXLSSyntaxItem& node, double& x);
  int VariantNumber(int sheetIndex, const TXLSSyntaxItem& node, double& x);
  int EvaluateUnary(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  static int EvaluateConstant(const TXLSSyntaxItem& node, TXLSVariant& value);
  int EvaluateArithmetic(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  int EvaluateConcat(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  int EvaluateComparison(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  int CallFunction(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  static int CallConstant(int32_t id, TXLSVariant& value);
  int CallFold(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  int CallIf(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  int CallMath(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  int CallOneArgument(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  int CallMod(int sheetIndex, const TXLSSyntaxItem& node, TXLSVariant& value);
  // The evaluation of a formula with tokens: the same steps as EvaluateNode,
  // EvaluateNumber, ArithmeticNumber and CallFold take over the tree the
  // tokens read as, on the decoded nodes (index is a node of tokens).
  inline int EvaluateTokens(int sheetIndex, IXLSWorksheet* sheet,
                            const TXLSCompiledFormula& formula, TXLSVariant& value);
  int TokenValue(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  int TokenNumber(int sheetIndex, const TTokens& tokens, int index, double& x);
  int TokenArithmetic(int sheetIndex, const TTokens& tokens, int index, double& x);
  int TokenFold(int sheetIndex, const TTokens& tokens, int index, TXLSVariant& value);
  // TokenFold's steps for an argument that is a reference, and for its
  // result.
  inline int FoldReference(int sheetIndex, const TTokens& tokens, const TXLSTokenNode& node,
                           TAccumulator& accumulator);
  static int FoldResult(const TAccumulator& accumulator, TXLSVariant& value);
  // TokenNumber of the root of a Numeric array, in one pass over its nodes
  // with the operands on a stack; node_depth_ leaves room for every node.
  // plainCells: a reference that is not a plain cell (PlainCellNumber)
  // fails with kCalcNotEvaluated instead of being read.
  template <bool plainCells>
  int NumericTokens(int sheetIndex, const TTokens& tokens, int count, double& x);

  // The slots of the arrays below, and the longest tokens one keeps.
  static constexpr int kCellTokenSlots = 64;
  static constexpr uint32_t kCellTokenBytes = 64;
  // An array CompileCellRecord gave, moved to the cell 0, 0, with what a
  // cell's tokens are compared with to tell whether they are the array
  // moved to that cell: the words of the bytes that do not move, and the
  // rows and columns that do. The slots are looked up by the cell's column
  // and the tokens' length and ends, so that each of a few formulas
  // repeated down a column finds the array of its cell before.
  class TCellTokens {
   public:
    // Keeps tokens, whose length bytes behind the length are moved (the
    // array's own, at 0, 0) and whose references lie at fields. The 8 bytes
    // before moved are read too (and ignored): they must lie in its buffer.
    void Keep(TXLSTokenArray* tokens, const uint8_t* moved, uint32_t length,
              const TXLSTokenFields& fields);
    // The array kept, or nullptr.
    TXLSTokenArray* Tokens() const { return tokens_.get(); }
    // Whether the length bytes at cellTokens are the kept ones with the
    // relative rows and columns moved by row and col (what
    // MoveRelativeFields gives them). The 7 bytes before cellTokens are
    // read too (and ignored): they must lie in the same buffer.
    bool Repeats(const uint8_t* cellTokens, uint32_t length, int row, int col) const;

   private:
    static constexpr int kWords = kCellTokenBytes / 8;
    static constexpr int kFields = 2 * kMaxTokenNodes;  // rows or columns of up to 16 areas

    // The rest is set with tokens_ (left unset before, so that the slots
    // cost nothing to make).
    TXLSTokenArrayHold tokens_;
    uint32_t length_;
    // Words of 8 bytes at word_at_ (the last one ending with the tokens, so
    // it may begin before them), with the moving and outside bytes masked.
    int word_count_;
    int row_count_;
    int col_count_;
    int8_t word_at_[kWords];
    uint64_t words_[kWords];
    uint64_t masks_[kWords];
    // The relative 16-bit rows and 8-bit columns at 0, 0, and where they lie.
    uint8_t row_at_[kFields];
    uint16_t row_base_[kFields];
    uint8_t col_at_[kFields];
    uint8_t col_base_[kFields];
  };
  // The slot of the array at tokens (length-prefixed, length bytes) of a
  // cell of column col.
  static int CellTokenSlot(const uint8_t* tokens, uint32_t length, int col);
  // CompileCellRecord of a BIFF8 record whose tokens lie in it and fit a
  // slot, where its slot holds no array the cell repeats.
  [[gnu::noinline]] std::unique_ptr<TXLSCompiledFormula> CompileNewCellRecord(
      const TXLSBlob& record, int version, int slot, int row, int col);

  TXLSWorkbook& workbook_;
  TXLSFormula compiler_;
  std::unique_ptr<TCellTokens[]> cell_tokens_;  // kCellTokenSlots, made at first use
  int formula_depth_ = 0;                       // formula evaluations in progress
  int node_depth_ = 0;                          // node evaluations in progress, across all formulas
};

}  // namespace tarnwick
