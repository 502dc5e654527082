// The parser of formula text: a token list into a syntax tree, by these
// levels from the lowest precedence to the highest:
//   comparison  := additive [ ("=" | "<>" | ">" | "<" | ">=" | "<=") comparison ]
//   additive    := multiplicative { ("+" | "-" | "&") multiplicative }
//   multiplicative := power { ("*" | "/") power }
//   power       := postfix { "^" postfix }
//   postfix     := primary { "%" }
//   primary     := name "(" [ comparison { ";" comparison } ] ")" | number | string
//                | "(" comparison ")" | ("+" | "-") primary | reference
#pragma once

#include <memory>

#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/lexer.h"
#include "formula/syntax_item.h"

namespace tarnwick {

class TXLSSyntax {
 public:
  TXLSSyntax(TXLSTokens& tokens, const THashFunc& functions, TXLSExternSheet* externSheets)
      : tokens_(tokens), functions_(functions), extern_sheets_(externSheets) {}

  // The tree of all tokens, or nullptr when they do not form one formula,
  // a function name or sheet name is unknown, a reference or number is
  // malformed, or the nesting exceeds kMaxTreeDepth.
  std::unique_ptr<TXLSSyntaxItem> Parse();

 private:
  std::unique_ptr<TXLSSyntaxItem> Comparison();
  std::unique_ptr<TXLSSyntaxItem> Additive();
  std::unique_ptr<TXLSSyntaxItem> Multiplicative();
  std::unique_ptr<TXLSSyntaxItem> Power();
  std::unique_ptr<TXLSSyntaxItem> Postfix();
  std::unique_ptr<TXLSSyntaxItem> Primary();
  std::unique_ptr<TXLSSyntaxItem> FunctionCall();
  std::unique_ptr<TXLSSyntaxItem> Reference();
  std::unique_ptr<TXLSSyntaxItem> Number();

  TXLSTokens& tokens_;
  const THashFunc& functions_;
  TXLSExternSheet* extern_sheets_;
  int depth_ = 0;  // nested comparisons in progress
};

}  // namespace tarnwick
