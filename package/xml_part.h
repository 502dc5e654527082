// A part's XML read as a stream of events: the part is inflated in pieces
// and each piece fed to expat, so that no part is ever held whole.
//
// Hardened: a document with a document type declaration is refused (so no
// entity is ever declared, expanded or fetched; expat opens no file and no
// connection), elements nest at most kMaxDepth deep, and a handler may stop
// the read at any event.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/part_stream.h"

namespace tarnwick {

class TZipArchive;
struct TZipEntry;

// The local part of a qualified name: what follows its last ':'.
std::string_view LocalName(std::string_view name);

// The value of the attribute whose local name is name, or nullptr. attrs
// is expat's list: name, value, ..., nullptr.
const char* FindAttribute(const char** attrs, std::string_view name);

class IXmlPartHandler {
 public:
  virtual ~IXmlPartHandler() = default;
  // name is the element's local name. Return false to stop the read.
  virtual bool Start(std::string_view name, const char** attrs) = 0;
  virtual bool End(std::string_view name) = 0;
  // Character data inside an element, in one or more pieces.
  virtual bool Text(std::string_view /*text*/) { return true; }
};

enum class TXmlStatus {
  Ok,
  Stopped,     // the handler returned false
  Malformed,   // not well-formed XML
  Doctype,     // a document type declaration
  TooDeep,     // elements nested deeper than kMaxDepth
  PartFailed,  // the part could not be inflated (see the part status)
  OutOfMemory,
};

// A phrase for a status ("" for Ok), naming the bound for TooDeep.
std::string DescribeXmlStatus(TXmlStatus status);

struct TXmlResult {
  TXmlStatus Status = TXmlStatus::Ok;
  TPartStatus Part = TPartStatus::End;
  std::string Reason;  // empty when Ok
  bool ok() const { return Status == TXmlStatus::Ok; }
};

inline constexpr int kMaxDepth = 256;

// Reads the entry's XML into handler. archive and entry must outlive the
// call; absoluteBound as for TPartStream.
TXmlResult ReadXmlPart(const TZipArchive& archive, const TZipEntry& entry, IXmlPartHandler& handler,
                       uint64_t absoluteBound = TPartStream::kAbsoluteBound);

}  // namespace tarnwick
