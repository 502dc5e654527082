// The formula compiler: compiles the token arrays of FORMULA and SHRFMLA
// records and formula text into compiled formulas (keeping the last arrays
// of cells so that a formula repeated down a column is decoded once), reads
// token arrays into syntax trees, and turns trees back into text or token
// arrays. It uses the shared built-in function table and refers to the
// workbook's external sheet table, which must outlive it or be replaced
// through SetExternSheets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/blob.h"
#include "formula/compiled_formula.h"
#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/syntax_item.h"
#include "formula/token_nodes.h"

namespace tarnwick {

// Token formats for writing: kTokensBiff5 writes BIFF5/7 layouts, any other
// value BIFF8 ones.
inline constexpr int32_t kTokensBiff5 = 1;
inline constexpr int32_t kTokensBiff8 = 2;

class TXLSFormula {
 public:
  explicit TXLSFormula(TXLSExternSheet* externSheets);

  const THashFunc& Functions() const { return functions_; }
  TXLSExternSheet* ExternSheets() const { return extern_sheets_; }
  void SetExternSheets(TXLSExternSheet* externSheets) { extern_sheets_ = externSheets; }
  int32_t TokenFormat() const { return token_format_; }
  void SetTokenFormat(int32_t format) { token_format_ = format; }

  // The tree of the token array whose 16-bit length is at offset of record
  // (20 in a FORMULA record), in the layouts of BIFF version (0x600 and
  // above: BIFF8), or nullptr when the array is unreadable.
  std::unique_ptr<TXLSSyntaxItem> ReadTokens(const TXLSBlob& record, uint32_t offset,
                                             int32_t version);
  // As ReadTokens for the token array of a shared formula (SHRFMLA, length
  // at offset 8) as the cell at baseRow, baseCol uses it: the relative
  // coordinates of ptgRefN and ptgAreaN are offsets from that cell.
  std::unique_ptr<TXLSSyntaxItem> ReadSharedTokens(const TXLSBlob& record, uint32_t offset,
                                                   int32_t version, int32_t baseRow,
                                                   int32_t baseCol);
  // The tree of a shared formula's token array that its cells are placed
  // from (ReadSharedTokens for the cell 0,0), or nullptr when the array is
  // unreadable or holds a 3-D reference: such arrays are read for each cell.
  std::unique_ptr<TXLSSyntaxItem> ReadSharedShape(const TXLSBlob& record, uint32_t offset,
                                                  int32_t version);
  // What ReadSharedTokens gives for the cell at baseRow, baseCol from the
  // array shape was read from.
  std::unique_ptr<TXLSSyntaxItem> PlaceSharedShape(const TXLSSyntaxItem& shape, int32_t baseRow,
                                                   int32_t baseCol);

  // The room the formulas keeping their tokens are placed in.
  TXLSFormulaBlocks& Blocks() { return blocks_; }

  // The compiled formulas. The tree of a formula the reader does not decode
  // to nodes is compiled to nodes at its first evaluation.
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
  // With a shape of a SHRFMLA token array (ReadSharedShape),
  // CompileSharedShape gives what CompileSharedRecord gives for each cell
  // without reading the tokens again.
  std::unique_ptr<TXLSCompiledFormula> CompileSharedShape(const TXLSSyntaxItem& shape, int row,
                                                          int col);
  // A copy of a SHRFMLA token array (length at offset), with the nodes it
  // decodes to, that its cells keep instead of a tree each
  // (CompileSharedTokens), or nullptr when it is not one ReadTokenNodes
  // decodes; CompileSharedTokens then gives what
  // CompileSharedRecord gives for each cell.
  TXLSTokenArrayHold ReadSharedNodes(const TXLSBlob& record, uint32_t offset, int version);
  // Inline: the reader asks for each cell of a shared formula.
  std::unique_ptr<TXLSCompiledFormula> CompileSharedTokens(TXLSTokenArray& tokens, int version,
                                                           int row, int col) {
    return TXLSCompiledFormula::NewOfSharedTokens(tokens, version >= 0x600, row, col, blocks_);
  }
  // A compiled formula of 8-bit text without "=", or nullptr.
  std::unique_ptr<TXLSCompiledFormula> CompileFormula(const std::string& text);
  // "=" and the formula's text form, or the empty string.
  std::string GetFormulaText(const TXLSCompiledFormula& formula) const;
  // WriteTokens of the formula's tree.
  int32_t WriteTokens(const TXLSCompiledFormula& formula, std::unique_ptr<TXLSBlob>& tokens) const;

  // The tree of 8-bit formula text without its leading "=", or nullptr.
  std::unique_ptr<TXLSSyntaxItem> CompileText(std::string_view text);

  // 1 with the text form of tree (without "="), or -1.
  int32_t FormulaText(const TXLSSyntaxItem& tree, std::u16string& text) const;
  // The same as 8-bit text.
  int32_t FormulaTextAnsi(const TXLSSyntaxItem& tree, std::string& text) const;

  // 1 with a new buffer holding the 16-bit token array length and the
  // tokens of tree in the layouts of the token format, or -1.
  int32_t WriteTokens(const TXLSSyntaxItem& tree, std::unique_ptr<TXLSBlob>& tokens) const;

 private:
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
  std::unique_ptr<TXLSCompiledFormula> CompileNewCellRecord(const TXLSBlob& record, int version,
                                                            int slot, int row, int col);

  const THashFunc& functions_ = THashFunc::Builtin();
  TXLSFormulaBlocks blocks_;  // room for the formulas of token arrays
  TXLSExternSheet* extern_sheets_;
  int32_t token_format_ = 0;
  std::unique_ptr<TCellTokens[]> cell_tokens_;  // kCellTokenSlots, made at first use
};

}  // namespace tarnwick
