// The nodes of a syntax tree: what a formula without tokens (compiled from
// text, copied, read from tokens the reader does not decode to nodes) is
// evaluated from.
#pragma once

#include "formula/compiled_formula.h"
#include "formula/syntax_item.h"

namespace tarnwick {

// A new array (held once) of one node per node of tree, in the order a
// recursive evaluation finishes them, with the strings and the wide
// references in its data; nullptr when the tree has more than 65535 nodes
// or a node more than 255 operands. The nodes' references never move.
TXLSTokenArray* CompileTreeNodes(const TXLSSyntaxItem& tree);

}  // namespace tarnwick
