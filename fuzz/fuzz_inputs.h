// The code paths the fuzz targets drive, one per target. Each takes any
// bytes and must return normally whatever they hold; it stops the process
// (FuzzCheck) only when something that must hold for every input does not.
//
// The libFuzzer entry (libfuzzer_entry.cpp) calls one of them per target,
// and the replay test of the committed regression inputs calls the same
// functions in the normal build, so a crash found once stays fixed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace tarnwick::fuzz {

// A whole workbook file (a compound document, an Office Open XML package,
// or a bare workbook stream when the bytes are neither) opened from memory; every existing
// cell of every sheet read through Value and Formula, turned into board text
// as the poll does, and the board message built.
void RunWorkbookInput(std::span<const uint8_t> bytes);
// A ZIP archive: every entry inflated and parsed as XML, the content types
// and relationships read.
void RunPackageInput(std::span<const uint8_t> bytes);
// The XML of an OpenDocument content.xml read into a workbook, every cell
// of every sheet read back.
void RunContentInput(std::span<const uint8_t> bytes);
// The XML of one worksheet part read into a sheet, every cell read back.
void RunWorksheetInput(std::span<const uint8_t> bytes);
// A compound document opened from memory; every storage listed and copied,
// every stream read to its end.
void RunCompoundInput(std::span<const uint8_t> bytes);
// Formula text compiled against a small workbook; its text form compiled
// again, its token arrays written and read back in both layouts, and the
// formula evaluated in a cell that the workbook's other formulas refer to.
void RunFormulaInput(std::span<const uint8_t> bytes);
// Formula text of the XML workbook formats compiled with both grammars
// against a small workbook; its text form compiled again, its token array
// written and read back, and the formula evaluated.
void RunOoxmlFormulaInput(std::span<const uint8_t> bytes);
// A settings file parsed, written back and parsed again; loaded and saved
// through a real file.
void RunSettingsInput(std::span<const uint8_t> bytes);

// Stops the process with a message when condition is false: a finding.
inline void FuzzCheck(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace tarnwick::fuzz
