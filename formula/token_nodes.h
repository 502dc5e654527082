// The nodes every formula is evaluated from, and the token arrays the
// reader decodes to them straight, without a syntax tree: references and
// areas (the shared-formula forms among them), numbers, + - * / ^, unary
// minus, percent, parentheses and the numeric folds SUM, COUNT, AVERAGE,
// MIN and MAX. A formula cell of such an array keeps only its tokens and
// the nodes they decode to; its tree is read from the tokens when something
// needs it (text form, token writing, copying).
#pragma once

#include <cstdint>

#include "formula/token_reader.h"

namespace tarnwick {

// The most nodes such an array decodes to (the SUM put around a lone
// reference included): it bounds the node list an evaluation keeps on the
// stack.
inline constexpr int kMaxTokenNodes = 16;

// One node of a compiled formula, in the order a recursive evaluation
// finishes them: every node follows its operands, the last being the root.
// A token array the reader decodes (ReadTokenNodes) gives the node
// ReadTokenArray makes of each token; a syntax tree gives one per tree node
// (formula/tree_nodes.h). It has no initializers, so that the node lists an
// evaluation keeps on the stack cost nothing to set up; TXLSTokenNode() is
// all zero.
struct TXLSTokenNode {
  int16_t Kind;    // a node kind of formula/syntax_item.h
  uint8_t Count;   // operands
  bool Area;       // a reference to an area rather than to one cell
  uint8_t Moves;   // kFirstRowMoves...: the corners' fields that move with
                   // the cell of a shared formula
  uint8_t Form;    // a reference's kRef3d, kRefWide and kRefMissing
  uint16_t Start;  // the first node of its subtree
  union {
    double Number;
    uint16_t Function;  // a call's function id (kNoFunctionId for others)
    struct {
      uint16_t FirstRow;
      uint16_t LastRow;
      uint8_t FirstCol;
      uint8_t LastCol;
      int16_t Extern;  // a 3-D reference's entry of the external sheet table
    } Ref;             // an area's corners; a cell's twice
    struct {
      uint32_t At;
      uint32_t Length;
    } Text;  // a string's bytes, a wide reference's four 32-bit corners
             // (first row, first column, last row, last column), in the
             // array's data (TXLSTokenArray::Bytes)
  };
};

// Reference forms: a 3-D reference (through Ref.Extern); corners that do
// not fit the compact fields (Text); a reference node without cells.
inline constexpr uint8_t kRef3d = 1;
inline constexpr uint8_t kRefWide = 2;
inline constexpr uint8_t kRefMissing = 4;
// The id of a call whose function has no 16-bit id.
inline constexpr uint16_t kNoFunctionId = 0xFFFF;

// The fields of a reference node read from an N form's relative row or
// column: placing a shared formula's nodes at a cell adds the cell's row or
// column to them.
inline constexpr uint8_t kFirstRowMoves = 1;
inline constexpr uint8_t kFirstColMoves = 2;
inline constexpr uint8_t kLastRowMoves = 4;
inline constexpr uint8_t kLastColMoves = 8;

// The references of a decoded BIFF8 array as its tokens hold them: for each
// reference node, where its token's fields lie (the offset right behind the
// id) and which of its rows and columns are relative (kFirstRowMoves...,
// from the flags of its column words); and whether any is an N form.
struct TXLSTokenFields {
  struct TReference {
    uint16_t At;
    uint8_t Node;
    uint8_t Relative;
    bool Area;
  };
  TReference References[kMaxTokenNodes];
  int Count;
  bool NForms;
};
// Decodes the token array of length bytes at tokens into nodes (room for
// kMaxTokenNodes) and sets count; false when it is not of the kind above.
// For those that are, it is exactly when ReadTokenArray of the same array
// gives a tree (every token lies inside the length, each operator finds its
// operands, one node is left) and the nodes are that tree's. biff8 selects
// the BIFF8 layouts; shared is the cell of a shared formula (N forms move
// with it) or nullptr. fields, when not nullptr, gets the references of a
// BIFF8 array. Whether the tokens decode does not depend on the rows and columns
// their references hold.
bool ReadTokenNodes(const uint8_t* tokens, uint32_t length, bool biff8,
                    const TXLSSharedBase* shared, TXLSTokenNode* nodes, int& count,
                    TXLSTokenFields* fields = nullptr);

// Moves the relative rows and columns of the references with fields (no
// N forms among them) in their BIFF8 tokens by row and col: a row field
// wraps at 65536, a column's low byte (the column the nodes hold) at 256,
// and the flags stay.
void MoveRelativeFields(uint8_t* tokens, const TXLSTokenFields& fields, int row, int col);
// The same for the nodes the tokens decoded to, whose Moves then name the
// fields that moved: placing the nodes at a cell (PlacedArea) moves them on
// by that cell.
void MoveRelativeNodes(TXLSTokenNode* nodes, const TXLSTokenFields& fields, int row, int col);

// The corners of a reference node that ReadTokenNodes gave for the cell
// 0,0 of a shared formula, placed at the cell at row, col: what
// ReadTokenNodes gives for that cell (rows wrap at 65536, columns at 256,
// as there). A node that does not move keeps its corners.
struct TXLSTokenArea {
  int FirstRow;
  int FirstCol;
  int LastRow;
  int LastCol;
};
// PlacedArea's first corner alone, which for a node that is not an area is
// its last one too.
inline void PlacedCell(const TXLSTokenNode& node, int row, int col, int& cellRow, int& cellCol) {
  cellRow = static_cast<uint16_t>(node.Ref.FirstRow + ((node.Moves & kFirstRowMoves) ? row : 0));
  cellCol = static_cast<uint8_t>(node.Ref.FirstCol + ((node.Moves & kFirstColMoves) ? col : 0));
}
inline TXLSTokenArea PlacedArea(const TXLSTokenNode& node, int row, int col) {
  const auto moved = [&node](uint8_t flag, int at) { return (node.Moves & flag) ? at : 0; };
  return {static_cast<uint16_t>(node.Ref.FirstRow + moved(kFirstRowMoves, row)),
          static_cast<uint8_t>(node.Ref.FirstCol + moved(kFirstColMoves, col)),
          static_cast<uint16_t>(node.Ref.LastRow + moved(kLastRowMoves, row)),
          static_cast<uint8_t>(node.Ref.LastCol + moved(kLastColMoves, col))};
}

}  // namespace tarnwick
