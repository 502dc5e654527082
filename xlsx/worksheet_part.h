// A worksheet part streamed into a sheet: the cells of `<sheetData>`
// through the cell sink, the rows' and columns' heights, widths, formats
// and hidden flags, and the merged areas.
//
// Cells beyond the model's sheet are passed over (the sink counts them);
// nothing is kept per cell but what the sink stores, so a part of any size
// costs the inflater's and the scanner's buffers. The part is read with
// the XML scanner of package/xml_scanner.h, not expat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/xml_part.h"

namespace tarnwick {

class IXLSWorksheet;
class TXLSCalculator;
class TSharedStrings;
class TZipArchive;
struct TZipEntry;

struct TWorksheetContext {
  // The shared strings with their hints, which the cells keep up to date.
  TSharedStrings& SharedStrings;
  // Compiles the formulas; the workbook's sheets are all added.
  TXLSCalculator& Calculator;
  int32_t CellXfCount = 1;  // XF of format s is 15 + s for s below this
  bool Date1904 = false;
  uint64_t AbsoluteBound;  // as for TPartStream
};

struct TWorksheetResult {
  TXmlResult Xml;
  uint64_t PassedOver = 0;
};

// Reads the part into sheet; what was read before a failure stays.
TWorksheetResult ReadWorksheet(const TZipArchive& archive, const TZipEntry& entry,
                               const TWorksheetContext& context, IXLSWorksheet& sheet);

}  // namespace tarnwick
