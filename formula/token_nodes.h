// Token arrays the calculator evaluates straight from their tokens, without
// a syntax tree: references and areas (the shared-formula forms among them),
// numbers, + - * / ^, unary minus, percent, parentheses and the numeric
// folds SUM, COUNT, AVERAGE, MIN and MAX. A formula cell of such an array
// keeps only its tokens; its tree is read from them when something needs it.
#pragma once

#include <cstdint>

#include "formula/token_reader.h"

namespace tarnwick {

// The most nodes such an array decodes to (the SUM put around a lone
// reference included): it bounds the node list an evaluation keeps on the
// stack.
inline constexpr int kMaxTokenNodes = 16;

// One node of a decoded array, in token order: every node follows its
// operands, the last being the root. It is the node ReadTokenArray makes
// of the token.
struct TXLSTokenNode {
  int32_t Kind = 0;      // kNodeReference, kNodeNumber, kNodeParentheses, kNodeNegate,
                         // kNodePercent, the arithmetic kinds or kNodeFunction
  uint8_t Count = 0;     // operands
  uint8_t Start = 0;     // the first node of its subtree
  uint8_t Function = 0;  // the fold's function id
  bool Area = false;     // a reference to an area rather than to one cell
  union {
    double Number = 0;
    struct {
      uint16_t FirstRow;
      uint16_t LastRow;
      uint8_t FirstCol;
      uint8_t LastCol;
    } Ref;  // an area's corners; a cell's twice
  };
};

// Decodes the token array of length bytes at tokens into nodes (room for
// kMaxTokenNodes) and sets count; false when it is not of the kind above.
// For those that are, it is exactly when ReadTokenArray of the same array
// gives a tree (every token lies inside the length, each operator finds its
// operands, one node is left) and the nodes are that tree's. biff8 selects
// the BIFF8 layouts; shared is the cell of a shared formula (N forms move
// with it) or nullptr.
bool ReadTokenNodes(const uint8_t* tokens, uint32_t length, bool biff8,
                    const TXLSSharedBase* shared, TXLSTokenNode* nodes, int& count);

}  // namespace tarnwick
