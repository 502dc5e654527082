// The operator-precedence parser both XML formula grammars share: a token
// list into a syntax tree, with explicit stacks instead of recursion, so
// that any nesting costs heap, not stack. From the tightest binding to the
// loosest: ":" (between operands that are not one reference's text),
// intersection, union, the signs "+" and "-", "%", "^", "*" and "/", "+"
// and "-", "&", the comparisons; all binary operators group to the left.
//
// The range operator, intersections, unions and missing arguments have no
// node the calculator evaluates: each gives an unevaluated node
// (NewUnevaluatedNode). So does a call of a function with a fixed argument
// count given another count. A call of a function the table does not know
// keeps its name and arguments (it has a text form; the calculator does not
// evaluate it).
#pragma once

#include <memory>
#include <vector>

#include "formula/function_table.h"
#include "formula/grammar_token.h"
#include "formula/syntax_item.h"

namespace tarnwick {

// The tree of tokens (consumed), or nullptr when they are no formula or the
// tree is deeper than kMaxTreeDepth.
std::unique_ptr<TXLSSyntaxItem> ParseGrammarTokens(std::vector<TGrammarToken>& tokens,
                                                   const THashFunc& functions);

// A node the calculator does not evaluate, so that a formula whose value
// depends on it reads as Null: a call of kNamedCallFunctionId without a
// name. It has no text form and no token form either.
std::unique_ptr<TXLSSyntaxItem> NewUnevaluatedNode();

}  // namespace tarnwick
