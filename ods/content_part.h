// `content.xml` of an OpenDocument spreadsheet streamed into the workbook:
// its automatic styles (added to the styles read from `styles.xml`), the
// null date, and every `table:table` as a sheet of the collection, its
// cells stored through the cell sink.
//
// Repeated rows and cells are stored for the positions the model holds
// only, from one copy of the row kept while it is read: an empty repeat
// costs nothing, no repeat count sizes anything, and the copies a read
// stores are bounded (RepeatsCut says when copies were left out). Formulas are compiled
// once every sheet has been added (a formula may name a later sheet); until
// then their cells are blanks with their format.
#pragma once

#include <cstdint>
#include <string_view>

#include "package/xml_part.h"

namespace tarnwick {

class TOdsStyles;
class TXLSWorkbook;
class TZipArchive;
struct TZipEntry;

struct TOdsContentResult {
  TXmlResult Xml;
  uint64_t PassedOver = 0;  // cells with a value beyond the model's sheet
  bool StoredAny = false;   // a sheet was added
  bool RepeatsCut = false;  // copies of repeated cells were left out
};

// Reads the part into workbook (reset, with styles read so far from
// `styles.xml`); what was read before a failure stays.
TOdsContentResult ReadOdsContent(const TZipArchive& archive, const TZipEntry& entry,
                                 TOdsStyles& styles, TXLSWorkbook& workbook,
                                 uint64_t absoluteBound = TPartStream::kAbsoluteBound);

// The same for a flat OpenDocument file (`.fods`): one XML document whose
// styles come before its body, as a package's content.xml holds them.
TOdsContentResult ReadOdsFlatContent(std::string_view text, TOdsStyles& styles,
                                     TXLSWorkbook& workbook);

}  // namespace tarnwick
