// Opening a workbook file: the one way in from a file name to a filled
// workbook, whatever reader the file needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/read_result.h"

namespace tarnwick {

class TXLSWorkbook;

// Reads the file into the workbook: kReadOk (1) on success, which also sets
// the workbook's file and loaded format and its file name;
// kReadNoCompoundFile (-2) or kReadNoWorkbookStream (-3) leave the workbook
// as it was; any other code leaves what was read. A failure's reason (a
// short text naming the structure and the bound, "FAT chain loops", "no
// compound file signature") is the workbook's ReadReport().StopReason.
int OpenWorkbook(TXLSWorkbook& workbook, const std::u16string& fileName);

// Reads a ZIP package in bytes into the workbook: an OpenDocument
// spreadsheet (its `mimetype` entry or manifest says so) or else an Office
// Open XML workbook; format is set to the one read. A damaged archive gives
// kReadMalformed and leaves the workbook as it was.
int ReadPackageWorkbook(TXLSWorkbook& workbook, std::vector<uint8_t> bytes, int& format);

}  // namespace tarnwick
