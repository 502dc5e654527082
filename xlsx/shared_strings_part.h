// `xl/sharedStrings.xml`: the texts that `t="s"` cells index, in order.
#pragma once

#include <string>
#include <vector>

#include "package/xml_part.h"

namespace tarnwick {

class TZipArchive;
struct TZipEntry;

// Each `<si>` is its `<t>` or its rich runs' `<r><t>` texts concatenated;
// phonetic runs (`<rPh>`) are left out. Escapes are decoded.
TXmlResult ReadSharedStrings(const TZipArchive& archive, const TZipEntry& entry,
                             std::vector<std::u16string>& strings);

}  // namespace tarnwick
