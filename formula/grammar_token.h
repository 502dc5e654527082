// The tokens the lexers of the XML formats' formula grammars hand to the
// grammar parser (formula/grammar_parser.h): operands already built into
// syntax nodes, function names already looked up, and the operators and
// punctuation between them.
#pragma once

#include <cstdint>
#include <memory>

#include "formula/syntax_item.h"

namespace tarnwick {

enum class TGrammarTokenKind : uint8_t {
  kOperand,            // Item: a constant, a reference or an unevaluated operand
  kFunction,           // a function's name and its "(": Item is the call's node, no arguments yet
  kOpen,               // "("
  kClose,              // ")"
  kArgumentSeparator,  // between a function's arguments, nowhere else
  kListSeparator,      // between a function's arguments, else the union operator
  kPercent,            // postfix "%"
  kOperator,           // Operator; kAdd and kSubtract are also the signs
};

// The binary operators, from the tightest binding to the loosest.
enum class TGrammarOperator : uint8_t {
  kRange,  // ":" between operands that are not one reference's text
  kIntersect,
  kUnion,
  kPower,
  kMultiply,
  kDivide,
  kAdd,
  kSubtract,
  kConcat,
  kEqual,
  kNotEqual,
  kLess,
  kGreater,
  kLessEqual,
  kGreaterEqual,
};

struct TGrammarToken {
  TGrammarTokenKind Kind = TGrammarTokenKind::kOperand;
  TGrammarOperator Operator = TGrammarOperator::kAdd;
  // Blanks stood before the token (a space between two operands is the
  // intersection operator where the grammar has one).
  bool SpaceBefore = false;
  std::unique_ptr<TXLSSyntaxItem> Item;
};

}  // namespace tarnwick
