// The formula compiler: the entry points of token
// reading, text compilation, text form and token writing.
#include "formula/formula.h"

#include <cstring>
#include <vector>

#include "base/host_conversions.h"
#include "formula/formula_text.h"
#include "formula/lexer.h"
#include "formula/syntax.h"
#include "formula/token_reader.h"
#include "formula/token_writer.h"

namespace tarnwick {

// Ties the token reader, lexer, parser and writers together around the syntax tree: token arrays
// and text are read into trees, and trees are written out as either. The sheet table is held as a
// plain pointer and handed on at each call, so a table set later serves only the calls after it.
// Failures come back as nullptr or -1.
TXLSFormula::TXLSFormula(TXLSExternSheet* externSheets) : extern_sheets_(externSheets) {}

std::unique_ptr<TXLSSyntaxItem> TXLSFormula::ReadTokens(const TXLSBlob& record, uint32_t offset,
                                                        int32_t version) {
  // The null base marks an ordinary cell formula; ReadSharedTokens passes a cell instead.
  return ReadTokenArray(record, offset, version, functions_, extern_sheets_, nullptr);
}

std::unique_ptr<TXLSSyntaxItem> TXLSFormula::ReadSharedTokens(const TXLSBlob& record,
                                                              uint32_t offset, int32_t version,
                                                              int32_t baseRow, int32_t baseCol) {
  const TXLSSharedBase base{baseRow, baseCol};
  return ReadTokenArray(record, offset, version, functions_, extern_sheets_, &base);
}

namespace {

// Searches depth first and stops at the first 3-D reference; a node's Reference may be null.
bool HoldsSheetReference(const TXLSSyntaxItem& node) {
  if (node.Reference && node.Reference->Is3d()) return true;
  for (int32_t i = 0; i < node.Count(); ++i)
    if (HoldsSheetReference(node.Child(i))) return true;
  return false;
}

}  // namespace

// A 3-D reference is resolved against the external sheet table as each
// cell reads it, so its array is not placed from a shape.
std::unique_ptr<TXLSSyntaxItem> TXLSFormula::ReadSharedShape(const TXLSBlob& record,
                                                             uint32_t offset, int32_t version) {
  // Read for the cell 0,0, the shape is tied to no real cell, and PlaceSharedShape can serve each
  // cell from it.
  std::unique_ptr<TXLSSyntaxItem> shape = ReadSharedTokens(record, offset, version, 0, 0);
  if (shape && HoldsSheetReference(*shape)) return nullptr;
  return shape;
}

std::unique_ptr<TXLSSyntaxItem> TXLSFormula::PlaceSharedShape(const TXLSSyntaxItem& shape,
                                                              int32_t baseRow, int32_t baseCol) {
  return PlaceSharedTree(shape, TXLSSharedBase{baseRow, baseCol});
}

std::unique_ptr<TXLSSyntaxItem> TXLSFormula::CompileText(std::string_view text) {
  TXLSTokens tokens;
  TXLSLexer lexer(text);
  if (!lexer.Run(tokens)) return nullptr;
  return TXLSSyntax(tokens, functions_, extern_sheets_).Parse();
}

int32_t TXLSFormula::FormulaTextAnsi(const TXLSSyntaxItem& tree, std::string& text) const {
  return TreeText(tree, functions_, extern_sheets_, text);
}

int32_t TXLSFormula::FormulaText(const TXLSSyntaxItem& tree, std::u16string& text) const {
  std::string ansi;
  // On failure the caller's text is left as it was.
  if (FormulaTextAnsi(tree, ansi) != 1) return -1;
  text = AnsiToWide(ansi);
  return 1;
}

int32_t TXLSFormula::WriteTokens(const TXLSSyntaxItem& tree,
                                 std::unique_ptr<TXLSBlob>& tokens) const {
  std::vector<uint8_t> bytes;
  // Only kTokensBiff5 selects the old layouts, so the initial format 0 writes BIFF8.
  if (WriteTokenArray(tree, token_format_ == kTokensBiff5, functions_, extern_sheets_, bytes) != 1)
    return -1;
  auto blob = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bytes.size()));
  // The blob may have less room than asked for, and the copy below would then run past its end.
  if (blob->Capacity() < bytes.size()) return -1;
  std::memcpy(blob->Data(), bytes.data(), bytes.size());
  // The copy went through the raw pointer, so the length is set separately.
  blob->SetDataLength(static_cast<uint32_t>(bytes.size()));
  // The caller's buffer is replaced only here; each -1 above leaves it in place.
  tokens = std::move(blob);
  return 1;
}

}  // namespace tarnwick
