// Formula text as the XML workbook formats store it, compiled into the
// compiled-formula form the calculator evaluates, the formula text dump
// prints and the token writer writes:
//   CompileOoxmlFormula: the text of an xlsx cell's <f> element, without
//     "=" ("SUM(A1:B3,Sheet2!C1)", "_xlfn.CONCAT(...)").
//   CompileOpenFormula: the text of an ods cell's table:formula attribute,
//     with or without its namespace prefix and "=" ("of:=SUM([.A1:.B3])");
//     "msoxl:" names the Office Open XML grammar.
//
// The text is UTF-8 (sheet names and strings; string constants are held
// as the 8-bit text of string nodes). Both return nullptr when the text is
// not a formula of the grammar (a syntax fault, an unclosed string, quote,
// bracket or brace, a text longer than kMaxFormulaTextBytes, nesting deeper
// than kMaxTreeDepth). A formula that is well-formed but uses what the
// calculator cannot evaluate (a function it does not know, a defined name,
// a structured reference, an external workbook's reference, a sheet name
// the workbook does not have, an error literal, an array constant, a
// union, an intersection, a missing argument) compiles: a formula whose
// value depends on such a part reads as Null, as an unevaluated formula of
// an .xls file does, and such parts have no text or token form (its
// GetFormulaText is empty). TRUE and FALSE compile to the calls TRUE() and
// FALSE().
// References name the cells they name wherever the formula stands (row
// and col take no part in it): relative ones move only in the shared form.
// Whole columns and rows end at the last row and column that formula text
// and token arrays hold (row 65535, column IU), and so does an area whose
// last row or column is the last of the XML formats' grid (1048576 rows,
// 16384 columns). A reference to a cell beyond the workbook's last row or
// column (65536, IV) is kept, and reads as one outside the sheet.
//
// Sheet names are resolved against the calculator's workbook (its external
// sheet table) when the formula is compiled: the workbook's sheets must all
// have been added, under their names, before its formulas are compiled.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "formula/calculator.h"
#include "formula/compiled_formula.h"

namespace tarnwick {

// The longest formula text compiled; longer texts give nullptr.
inline constexpr size_t kMaxFormulaTextBytes = 64 * 1024;

// The formula text of the cell at row, col (0-based) of an xlsx sheet.
std::unique_ptr<TXLSCompiledFormula> CompileOoxmlFormula(TXLSCalculator& calculator,
                                                         std::string_view text, int row, int col);

// A cell of a shared formula group: the master's text, written at
// masterRow, masterCol, compiled for the cell at row, col, with every
// relative row and column moved by the two cells' distance (what the
// cells of an .xls SHRFMLA group get). For row, col equal to the master's
// it is CompileOoxmlFormula. Each call compiles the text again: for the
// many cells of one group, compile the master once and place it at each
// cell with CopyWithOffset (formula/compiled_formula.h), which gives the
// same.
std::unique_ptr<TXLSCompiledFormula> CompileOoxmlSharedFormula(TXLSCalculator& calculator,
                                                               std::string_view masterText,
                                                               int masterRow, int masterCol,
                                                               int row, int col);

// The formula text of the cell at row, col (0-based) of an ods sheet.
std::unique_ptr<TXLSCompiledFormula> CompileOpenFormula(TXLSCalculator& calculator,
                                                        std::string_view text, int row, int col);

}  // namespace tarnwick
