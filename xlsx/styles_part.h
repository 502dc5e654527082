// `xl/styles.xml` onto the workbook's font, number-format and XF tables.
//
// Every entry goes in through the tables' own record handlers, as the
// FONT, FORMAT and XF records of a BIFF8 file would give it, so that a
// format reads (and a number in a date format is a date) by the same rules
// as for .xls. The XF table gets 15 style XFs (the first from the part's
// first `cellStyleXfs` entry) and then the `cellXfs` entries: the cell
// format `s` is XF 15 + s.
#pragma once

#include <cstdint>

#include "package/xml_part.h"

namespace tarnwick {

class TXLSXFList;
class TZipArchive;
struct TZipEntry;

inline constexpr int32_t kFirstCellXF = 15;

// Reads the part into styles (which the caller has reset); cellXfCount is
// set to the number of `cellXfs` entries stored. A null entry (no styles
// part) stores the default fonts and XFs.
TXmlResult ReadStyles(const TZipArchive& archive, const TZipEntry* entry, TXLSXFList& styles,
                      int32_t& cellXfCount);

}  // namespace tarnwick
