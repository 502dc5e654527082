// Where a file reader stores the cells of one worksheet: the one way in
// for every reader (BIFF, Office Open XML, OpenDocument). A cell arrives
// with its 0-based position, its own XF and its value; the sink creates or
// finds the cell, gives it the XF and stores the value as the value setter
// would store it (a merged cell other than the master takes no value).
//
// Positions beyond what the model holds (row above MaxRow, column above
// MaxCol, or negative) are passed over and counted. The sheet must outlive
// the sink; nothing may read the sheet's XF use counts until Finish().
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace tarnwick {

class IXLSWorksheet;
class TXLSCompiledFormula;

class TXLSCellSink {
 public:
  explicit TXLSCellSink(IXLSWorksheet& sheet);
  TXLSCellSink(const TXLSCellSink&) = delete;
  TXLSCellSink& operator=(const TXLSCellSink&) = delete;
  ~TXLSCellSink();

  // A blank cell that carries only its format.
  void Blank(int row, int col, int xf);
  // A number (a date is a number in a date format).
  void Number(int row, int col, int xf, double value);
  // A text, stored exactly as given (never taken for a formula).
  void Text(int row, int col, int xf, std::u16string_view text);
  // A formula the cell owns; a null formula leaves a blank with the format.
  void Formula(int row, int col, int xf, std::unique_ptr<TXLSCompiledFormula> formula);

  // Ends the stores: counts pending XF uses. Called by the destructor too.
  void Finish();

  // How many cells were passed over for lying beyond the model.
  uint64_t PassedOver() const { return passed_over_; }
  // Whether any cell was stored.
  bool StoredAny() const { return stored_any_; }

 private:
  bool Holds(int row, int col);

  IXLSWorksheet& sheet_;
  uint64_t passed_over_ = 0;
  bool stored_any_ = false;
};

}  // namespace tarnwick
