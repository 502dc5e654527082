// expat driven by a part stream.
#include "package/xml_part.h"

#include <expat.h>

#include <cstring>

#include "package/zip_archive.h"

namespace tarnwick {

namespace {

// Lives on ReadXmlPart's stack and reaches each callback as expat's user data. status keeps the
// reason a callback stopped the parse, which expat itself reports only as an abort.
struct TParseState {
  XML_Parser parser;
  IXmlPartHandler& handler;
  int depth = 0;
  TXmlStatus status = TXmlStatus::Ok;
};

// The first status wins, because expat may still deliver a callback after the stop, such as the
// end of an empty element, and that must not replace the cause. XML_FALSE makes the stop final, so
// the running XML_Parse returns an error.
void Stop(TParseState& state, TXmlStatus status) {
  if (state.status == TXmlStatus::Ok) state.status = status;
  XML_StopParser(state.parser, XML_FALSE);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
  auto& state = *static_cast<TParseState*>(data);
  // Counted before the test: the 256th open element still passes, the 257th stops the read and its
  // Start never reaches the handler.
  if (++state.depth > kMaxDepth) return Stop(state, TXmlStatus::TooDeep);
  if (!state.handler.Start(LocalName(name), attrs)) Stop(state, TXmlStatus::Stopped);
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto& state = *static_cast<TParseState*>(data);
  --state.depth;
  if (!state.handler.End(LocalName(name))) Stop(state, TXmlStatus::Stopped);
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<TParseState*>(data);
  if (!state.handler.Text(std::string_view(text, static_cast<size_t>(length))))
    Stop(state, TXmlStatus::Stopped);
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  Stop(*static_cast<TParseState*>(data), TXmlStatus::Doctype);
}

// Any entity declaration (only reachable through a DOCTYPE, refused above;
// kept as a second guard).
void XMLCALL OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                      const XML_Char*, const XML_Char*, const XML_Char*) {
  Stop(*static_cast<TParseState*>(data), TXmlStatus::Doctype);
}

}  // namespace

std::string DescribeXmlStatus(TXmlStatus status) {
  switch (status) {
    case TXmlStatus::Ok:
      return "";
    case TXmlStatus::Stopped:
      return "stopped";
    case TXmlStatus::Malformed:
      return "not well-formed XML";
    case TXmlStatus::Doctype:
      return "a document type declaration (refused)";
    case TXmlStatus::TooDeep:
      return "elements nested more than " + std::to_string(kMaxDepth) + " deep";
    case TXmlStatus::PartFailed:
      return "the part cannot be inflated";
    case TXmlStatus::OutOfMemory:
      return "out of memory";
  }
  return "unknown";
}

std::string_view LocalName(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Steps over name and value pairs until the closing nullptr. Prefixes are ignored and the first
// match wins, so "r:id" and "id" both answer to "id". The result points into the caller's list and
// lives no longer than it.
const char* FindAttribute(const char** attrs, std::string_view name) {
  for (; attrs[0]; attrs += 2)
    if (LocalName(attrs[0]) == name) return attrs[1];
  return nullptr;
}

TXmlResult ReadXmlPart(const TZipArchive& archive, const TZipEntry& entry, IXmlPartHandler& handler,
                       uint64_t absoluteBound) {
  TXmlResult result;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (!parser) {
    result.Status = TXmlStatus::OutOfMemory;
    result.Reason = entry.Name + ": " + DescribeXmlStatus(result.Status);
    return result;
  }
  TParseState state{parser, handler};
  // The callbacks hold this pointer, so state must stay in place until the parser's last
  // XML_Parse.
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  XML_SetEntityDeclHandler(parser, OnEntity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  TPartStream stream(archive, entry, absoluteBound);
  for (;;) {
    const uint8_t* data = nullptr;
    size_t length = 0;
    const TPartStatus part = stream.Next(data, length);
    result.Part = part;
    const bool last = part != TPartStatus::Ok;
    // A failed part leaves before expat is told of an end, so the broken-off text is not reported
    // as malformed. The handler may already have had events from earlier pieces.
    if (last && part != TPartStatus::End) {
      result.Status = TXmlStatus::PartFailed;
      break;
    }
    // The End round is parsed too, with the final flag set: only then can expat report a document
    // that breaks off, such as one whose root is never closed.
    if (XML_Parse(parser, reinterpret_cast<const char*>(data), static_cast<int>(length),
                  last ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR) {
      // A status set by a callback goes first, since expat's own code would then be just the abort
      // and would end up as Malformed.
      result.Status = state.status != TXmlStatus::Ok                    ? state.status
                      : XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY ? TXmlStatus::OutOfMemory
                                                                        : TXmlStatus::Malformed;
      break;
    }
    if (last) break;
  }
  XML_ParserFree(parser);
  // The part status tells why the inflating failed, which says more than the general phrase for
  // PartFailed.
  if (result.Status == TXmlStatus::PartFailed)
    result.Reason = entry.Name + ": " + DescribePartStatus(result.Part);
  else if (result.Status != TXmlStatus::Ok)
    result.Reason = entry.Name + ": " + DescribeXmlStatus(result.Status);
  return result;
}

}  // namespace tarnwick
