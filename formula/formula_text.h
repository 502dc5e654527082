// The text form of a syntax tree: what a formula cell shows after its "=".
#pragma once

#include <cstdint>
#include <string>

#include "formula/extern_sheet.h"
#include "formula/function_table.h"
#include "formula/syntax_item.h"

namespace tarnwick {

// 1 with the 8-bit text of tree, or -1 when a node has no text form: an
// unknown node kind, a function id without a name, a 3-D reference whose
// sheets do not resolve, or a tree deeper than kMaxTreeDepth.
int32_t TreeText(const TXLSSyntaxItem& tree, const THashFunc& functions,
                 const TXLSExternSheet* externSheets, std::string& text);

}  // namespace tarnwick
