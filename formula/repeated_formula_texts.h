// The formula texts of one sheet's cells (xlsx `<f>` texts, as
// CompileOoxmlFormula takes them), compiled so that a cell whose text is
// that of an earlier cell with every relative row and column moved by the
// two cells' distance holds one token array with it, placed at each cell
// (TXLSCompiledFormula::NewOfCellTokens), instead of a tree of its own:
// what a producer writing every cell's full text ("A1+B1", "A2+B2", ...)
// repeats down a column is compiled once. The earlier cell is the last of
// its slot, one of 64 chosen by the column and the text without its
// digits, so that each of a few formulas repeated down a column finds its
// own.
//
// A text is only taken for another moved when both are plain enough to
// tell so from their characters: references without a sheet part, cells
// (no whole columns or rows) within the BIFF8 grid (rows 1 to 65536,
// columns A to IV), each area's corners of the same kind and in order; no
// quoted sheet name, bracket, brace, error literal or name; numbers, strings,
// operators and function names the same. The first array is kept only when
// its formula's text form is the tree's. Every other text compiles as
// CompileOoxmlFormula compiles it. Either way the cell's formula has the
// tree's text form and evaluates alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/calculator.h"
#include "formula/compiled_formula.h"
#include "formula/grammar_lexing.h"

namespace tarnwick {

class TRepeatedFormulaTexts {
 public:
  // Compiles against calculator, which must outlive this.
  explicit TRepeatedFormulaTexts(TXLSCalculator& calculator);

  // The formula of text at the cell row, col (0-based, within 65536 rows
  // and 256 columns), or nullptr as for CompileOoxmlFormula. A formula
  // holding a shared array keeps no saved result (see
  // TXLSCompiledFormula::WithSavedResult): the caller sets one.
  std::unique_ptr<TXLSCompiledFormula> Compile(std::string_view text, int row, int col);

 private:
  // A reference's cell in a text, and where it lies.
  struct TCellAt {
    uint32_t Begin = 0;
    uint32_t End = 0;
    TGridCell Cell;
  };
  // The last plain text of a slot, at its cell, and the array its cells
  // hold once a second cell repeated it.
  struct TSlot {
    std::string Text;
    std::vector<TCellAt> Cells;
    int Row = -1;
    int Col = -1;
    TXLSTokenArrayHold Tokens;
    bool Failed = false;  // the array could not be made: each cell compiles
  };
  static constexpr int kSlots = 64;
  static constexpr size_t kMaxText = 512;

  // Whether text at row, col is the slot's text moved there.
  static bool Repeats(const TSlot& slot, std::string_view text, int row, int col);
  // Takes text at row, col as the slot's when it is plain; else empties it.
  static void Keep(TSlot& slot, std::string_view text, int row, int col);
  // Keeps the word from at to end of the text Keep reads (corner: right
  // after a ":" that follows a cell; areaEnd: where the last area ended);
  // false when it is a word no plain text holds.
  static bool KeepWord(TSlot& slot, std::string_view text, size_t at, size_t end, bool corner,
                       size_t& areaEnd);
  // The array of the slot's text at its cell moved to 0, 0; false when it
  // has none or its text form is not the tree's.
  bool MakeTokens(TSlot& slot);

  TXLSCalculator& calculator_;
  std::unique_ptr<TSlot[]> slots_;  // made for the first formula
};

}  // namespace tarnwick
