// `xl/workbook.xml`: the sheets in tab order, the date system and the
// window's active and first visible tab.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/xml_part.h"

namespace tarnwick {

class TZipArchive;
struct TZipEntry;

struct TWorkbookSheet {
  std::u16string Name;
  std::string RelationshipId;
  std::string State;  // "" (visible), "hidden" or "veryHidden"
};

struct TWorkbookPart {
  std::vector<TWorkbookSheet> Sheets;
  bool Date1904 = false;
  uint32_t ActiveTab = 0;
  uint32_t FirstVisibleTab = 0;
  // The root element is in the strict schema's namespace.
  bool Strict = false;
};

TXmlResult ReadWorkbookPart(const TZipArchive& archive, const TZipEntry& entry,
                            TWorkbookPart& workbook);

}  // namespace tarnwick
