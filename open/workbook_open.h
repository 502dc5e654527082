// Opening a workbook file: the one way in from a file name to a filled
// workbook, whatever reader the file needs.
#pragma once

#include <string>

#include "model/read_result.h"

namespace tarnwick {

class TXLSWorkbook;

// Reads the file into the workbook: kReadOk (1) on success, which also sets
// the workbook's file and loaded format and its file name;
// kReadNoCompoundFile (-2) or kReadNoWorkbookStream (-3) leave the workbook
// as it was; any other code leaves what was read.
int OpenWorkbook(TXLSWorkbook& workbook, const std::u16string& fileName);

}  // namespace tarnwick
