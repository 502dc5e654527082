// A small XML scanner of our own for the worksheet parts, where expat's
// general parser costs several times the inflating (docs/performance.md
// has the figures). It hands the same events to the same handlers as
// ReadXmlPart, from the part inflated in pieces, and is as strict where
// it matters for hostile input: a document type declaration is refused
// (so no entity is ever declared), only the five predefined entities and
// character references are known, elements nest at most kMaxDepth deep,
// end tags must match their start tags, and a token (a tag, a run of
// text) still unfinished after a piece may hold at most kMaxTokenBytes,
// which bounds the buffer to that and one piece. Line ends read as XML
// has them: a CR LF pair or a lone CR in text as one LF, and in an
// attribute value every white space character as a space (the pair as
// one); a character reference's character is kept as it is.
//
// Not checked, unlike expat: that names and characters are the ones XML
// allows, that attributes are not repeated, that there is one root.
#pragma once

#include <cstddef>
#include <cstdint>

#include "package/part_stream.h"
#include "package/xml_part.h"

namespace tarnwick {

inline constexpr size_t kMaxTokenBytes = 1 << 20;

// As ReadXmlPart, with the scanner.
TXmlResult ScanXmlPart(const TZipArchive& archive, const TZipEntry& entry, IXmlPartHandler& handler,
                       uint64_t absoluteBound = TPartStream::kAbsoluteBound);

// The scanner over bytes in memory, in pieces of pieceSize (for tests and
// fuzzing, so that every split of a token is met). name is used in the
// reason.
TXmlResult ScanXmlText(std::string_view text, size_t pieceSize, IXmlPartHandler& handler,
                       std::string_view name = "text");

}  // namespace tarnwick
