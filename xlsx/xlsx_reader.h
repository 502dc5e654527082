// The Office Open XML workbook reader (.xlsx, .xlsm, transitional schema):
// a ZIP package read through package/ into the same workbook model as the
// BIFF reader fills, its cells stored through the one cell sink.
//
// Results are the workbook reader's codes: kReadOk; kReadMalformed for a
// part
// that stops part way (what was read stays); kReadNoWorkbookStream for a
// ZIP archive that holds no workbook (untouched); kReadUnsupportedFormat
// for strict Office Open XML and binary .xlsb workbooks (untouched). The
// workbook's read report says why a read stopped and how many cells lay
// beyond the model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

class TXLSWorkbook;
class TZipArchive;

// Reads an opened package into workbook; archive must outlive the call.
int ReadXlsxWorkbook(TXLSWorkbook& workbook, const TZipArchive& archive);

}  // namespace tarnwick
