// The workbook the formula targets compile and evaluate their input in.
#pragma once

#include "model/workbook.h"

namespace tarnwick::fuzz {

// Three sheets (Sheet1, Sheet2, "My Sheet"); Sheet1 holds numbers, texts, a
// date and formulas that refer to C1, where a fuzzed formula goes, and to
// the other sheets.
TXLSRef<TXLSWorkbook> SmallWorkbook();

}  // namespace tarnwick::fuzz
