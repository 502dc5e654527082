// The OpenDocument spreadsheet reader (.ods): a ZIP package read through
// package/ into the same workbook model as the BIFF reader fills, its cells
// stored through the one cell sink.
//
// Results are the workbook reader's codes: kReadOk; kReadMalformed for a
// part that cannot be read or stops part way (what was read stays);
// kReadNoWorkbookStream for a package without `content.xml` (untouched);
// kReadEncrypted for an encrypted package (untouched). The workbook's read
// report says why a read stopped and how many cells lay beyond the model.
#pragma once

#include <string_view>

namespace tarnwick {

class TXLSWorkbook;
class TZipArchive;

// Whether the package is an OpenDocument spreadsheet: its `mimetype` entry
// holds the spreadsheet media type, or its manifest gives that type to the
// package root.
bool IsOpenDocumentSpreadsheet(const TZipArchive& archive);

// Reads the package into workbook. archive must outlive the call.
int ReadOdsWorkbook(TXLSWorkbook& workbook, const TZipArchive& archive);

// Whether a file's first bytes are those of a flat OpenDocument
// spreadsheet (`.fods`): XML whose `office:document` root names the
// spreadsheet media type.
bool LooksLikeFlatOds(std::string_view head);

// Reads a flat OpenDocument spreadsheet, the whole file in text, into
// workbook; the codes of ReadOdsWorkbook.
int ReadFlatOdsWorkbook(TXLSWorkbook& workbook, std::string_view text);

}  // namespace tarnwick
