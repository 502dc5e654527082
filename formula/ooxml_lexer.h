// The lexer of the Office Open XML formula grammar: the UTF-8 text of a
// cell's <f> element (no "=") into grammar tokens.
//
// Arguments are separated by ","; a "," outside a function's argument list
// is the union operator, a space between two operands the intersection
// operator. References are A1 cells, areas, whole columns ("A:C") and rows
// ("1:3"), absolute or not, with an optional sheet part ("Sheet1!",
// "'Sheet name'!", "Sheet1:Sheet3!"). Function names may carry the "_xlfn."
// and "_xlws." prefixes. Defined names, structured references
// ("Table1[Col]"), external references ("[1]Sheet1!A1"), unknown sheets,
// error literals and array constants ("{1,2;3,4}") are unevaluated
// operands.
#pragma once

#include <string_view>
#include <vector>

#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/grammar_token.h"

namespace tarnwick {

// Appends the tokens of text to tokens; false when a character begins no
// token, a string, quoted sheet name, bracket or array constant is not
// closed, or a "#" begins no error literal. Sheet names are looked up (and
// their ranges added) in sheets, which may be nullptr: then every sheet
// part is unknown.
bool LexOoxmlFormula(std::string_view text, TXLSExternSheet* sheets, const THashFunc& functions,
                     std::vector<TGrammarToken>& tokens);

}  // namespace tarnwick
