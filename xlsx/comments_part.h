// A sheet's comments part (`xl/commentsN.xml`): each `<comment ref=>`
// becomes the note of its cell, its text the runs of `<text>` joined.
#pragma once

#include "package/xml_part.h"

namespace tarnwick {

class IXLSWorksheet;
class TZipArchive;
struct TZipEntry;

// Comments on cells beyond the model's sheet are passed over.
TXmlResult ReadComments(const TZipArchive& archive, const TZipEntry& entry, IXLSWorksheet& sheet);

}  // namespace tarnwick
