// The formula compiler: reads BIFF token arrays into syntax trees, compiles
// formula text, and turns trees back into text or token arrays. It uses the
// shared built-in function table and refers to the workbook's external sheet table, which
// must outlive it or be replaced through SetExternSheets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/blob.h"
#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/syntax_item.h"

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

  // The room the trees of token arrays are read into, which formulas keeping
  // their tokens share as well.
  TXLSSyntaxBlocks& Blocks() { return blocks_; }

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
  const THashFunc& functions_ = THashFunc::Builtin();
  TXLSSyntaxBlocks blocks_;  // room for the trees of token arrays
  TXLSExternSheet* extern_sheets_;
  int32_t token_format_ = 0;
};

}  // namespace tarnwick
