// The lexer of the OpenFormula grammar of .ods files: the UTF-8 text of a
// cell's table:formula attribute, after its namespace prefix and "=", into
// grammar tokens.
//
// Arguments are separated by ";", "~" is the union operator and "!" the
// intersection operator. References stand in brackets: "[.A1]",
// "[.A1:.B3]", "[$Sheet2.A1]", "['Sheet name'.A1]", "[$S1.A1:$S3.B2]"
// (a span of sheets), "[.A:.C]", "[.1:.3]". Named expressions, references
// into other files, deleted references ("[.#REF!]"), unknown sheets, error
// literals and inline arrays ("{1;2|3;4}") are unevaluated operands.
#pragma once

#include <string_view>
#include <vector>

#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/grammar_token.h"

namespace tarnwick {

// As LexOoxmlFormula, for this grammar.
bool LexOpenFormula(std::string_view text, TXLSExternSheet* sheets, const THashFunc& functions,
                    std::vector<TGrammarToken>& tokens);

}  // namespace tarnwick
