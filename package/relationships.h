// The relationships of a package part (the part's `_rels/NAME.rels`), with
// internal targets resolved to part names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class TZipArchive;

struct TRelationship {
  std::string Id;
  std::string Type;    // the relationship type URI
  std::string Target;  // a part name without leading '/', or the URI when External
  bool External = false;
};

// The relationships part of source ("" for the package's own `_rels/.rels`).
std::string RelationshipsPartName(std::string_view source);

// The part name a target names: absolute ("/xl/x.xml") as it stands,
// relative against the folder of source, "." and ".." segments resolved
// (a ".." above the root stays at the root).
std::string ResolveTarget(std::string_view source, std::string_view target);

// The relationships of source; empty when it has none or its relationships
// part is not well-formed. reason is set when the part exists but cannot
// be read.
std::vector<TRelationship> ReadRelationships(const TZipArchive& archive, std::string_view source,
                                             std::string& reason);

// The first relationship whose type ends with typeSuffix ("/worksheet"),
// or nullptr.
const TRelationship* FindRelationshipOfType(const std::vector<TRelationship>& relationships,
                                            std::string_view typeSuffix);
const TRelationship* FindRelationship(const std::vector<TRelationship>& relationships,
                                      std::string_view id);

}  // namespace tarnwick
