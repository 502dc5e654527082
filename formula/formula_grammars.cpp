// The entry points of the XML workbook formats' formula grammars: a lexer
// of the grammar, then the shared parser.
#include "formula/formula_grammars.h"

#include <utility>
#include <vector>

#include "formula/grammar_parser.h"
#include "formula/ooxml_lexer.h"
#include "formula/open_formula_lexer.h"

namespace tarnwick {

namespace {

using TLexer = bool (*)(std::string_view, TXLSExternSheet*, const THashFunc&,
                        std::vector<TGrammarToken>&);

// Lexes the whole text before any parsing, against the calculator's own sheet and function tables;
// a failure in either stage gives nullptr, with no tree kept.
std::unique_ptr<TXLSCompiledFormula> Compile(TXLSCalculator& calculator, std::string_view text,
                                             TLexer lex) {
  // An open formula's prefix and "=" are already gone here, so they do not count towards the
  // limit.
  if (text.size() > kMaxFormulaTextBytes) return nullptr;
  TXLSFormula& compiler = calculator.Compiler();
  std::vector<TGrammarToken> tokens;
  if (!lex(text, compiler.ExternSheets(), compiler.Functions(), tokens)) return nullptr;
  std::unique_ptr<TXLSSyntaxItem> tree = ParseGrammarTokens(tokens, compiler.Functions());
  if (!tree) return nullptr;
  return TXLSCompiledFormula::New(std::move(tree));
}

}  // namespace

std::unique_ptr<TXLSCompiledFormula> CompileOoxmlFormula(TXLSCalculator& calculator,
                                                         std::string_view text, int, int) {
  return Compile(calculator, text, LexOoxmlFormula);
}

std::unique_ptr<TXLSCompiledFormula> CompileOoxmlSharedFormula(TXLSCalculator& calculator,
                                                               std::string_view masterText,
                                                               int masterRow, int masterCol,
                                                               int row, int col) {
  // The master is compiled as written, then copied with the distance between the cells: for a
  // master at row 1, column 2 and a cell at row 4, column 2, that is 3 rows and 0 columns.
  std::unique_ptr<TXLSCompiledFormula> master = Compile(calculator, masterText, LexOoxmlFormula);
  // A null master must be caught before it is dereferenced below; at distance zero the master
  // itself serves without a copy.
  if (!master || (row == masterRow && col == masterCol)) return master;
  return CopyWithOffset(*master, row - masterRow, col - masterCol);
}

// "of:" and the older "oooc:" name this grammar, "msoxl:" the Office Open
// XML one.
std::unique_ptr<TXLSCompiledFormula> CompileOpenFormula(TXLSCalculator& calculator,
                                                        std::string_view text, int, int) {
  TLexer lex = LexOpenFormula;
  if (text.starts_with("of:")) {
    text.remove_prefix(3);
  } else if (text.starts_with("oooc:")) {
    text.remove_prefix(5);
  } else if (text.starts_with("msoxl:")) {
    text.remove_prefix(6);
    lex = LexOoxmlFormula;
  }
  // Comes after the prefix, so "of:=1" turns into "=1" and then "1"; a second "=" would stay for
  // the lexer.
  if (text.starts_with('=')) text.remove_prefix(1);
  return Compile(calculator, text, lex);
}

}  // namespace tarnwick
