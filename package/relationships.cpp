// Reading relationships parts and resolving their targets.
#include "package/relationships.h"

#include "package/xml_part.h"
#include "package/zip_archive.h"

namespace tarnwick {

namespace {

class TRelationshipsHandler final : public IXmlPartHandler {
 public:
  // The source name is held as a view and the list by reference, so both must outlive the parse.
  TRelationshipsHandler(std::string_view source, std::vector<TRelationship>& out)
      : source_(source), out_(out) {}

  bool Start(std::string_view name, const char** attrs) override {
    if (name != "Relationship") return true;
    const char* id = FindAttribute(attrs, "Id");
    const char* type = FindAttribute(attrs, "Type");
    const char* target = FindAttribute(attrs, "Target");
    const char* mode = FindAttribute(attrs, "TargetMode");
    // An entry lacking its id, type or target is skipped, and the others are still read.
    if (!id || !type || !target) return true;
    TRelationship relationship{id, type, target, mode && std::string_view(mode) == "External"};
    // Internal targets become part names within the package; external ones stay as written, since
    // they are no paths in it.
    if (!relationship.External) relationship.Target = ResolveTarget(source_, target);
    out_.push_back(std::move(relationship));
    return true;
  }
  bool End(std::string_view) override { return true; }

 private:
  std::string_view source_;
  std::vector<TRelationship>& out_;
};

}  // namespace

std::string RelationshipsPartName(std::string_view source) {
  const size_t slash = source.rfind('/');
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a name without a folder has its part in
  // the top "_rels" folder.
  if (slash == std::string_view::npos) return "_rels/" + std::string(source) + ".rels";
  return std::string(source.substr(0, slash + 1)) + "_rels/" +
         std::string(source.substr(slash + 1)) + ".rels";
}

std::string ResolveTarget(std::string_view source, std::string_view target) {
  std::string path;
  // A leading slash makes the target count from the package root, so the source's folder is left
  // out.
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  } else {
    const size_t slash = source.rfind('/');
    if (slash != std::string_view::npos) path.assign(source.substr(0, slash));
  }
  std::vector<std::string> segments;
  const auto add = [&segments](std::string_view text) {
    while (!text.empty()) {
      const size_t slash = text.find('/');
      const std::string_view segment = text.substr(0, slash);
      if (segment == "..") {
        // A ".." at the root has nothing to remove and is ignored, so the result cannot climb out
        // of the package.
        if (!segments.empty()) segments.pop_back();
      } else if (!segment.empty() && segment != ".") {
        segments.emplace_back(segment);
      }
      if (slash == std::string_view::npos) break;
      text.remove_prefix(slash + 1);
    }
  };
  // The folder goes in first so that the target's ".." can remove its segments: from
  // "xl/worksheets/sheet1.xml", "../drawings/drawing1.xml" drops "worksheets" and gives
  // "xl/drawings/drawing1.xml".
  add(path);
  add(target);
  std::string out;
  for (const std::string& segment : segments) {
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

std::vector<TRelationship> ReadRelationships(const TZipArchive& archive, std::string_view source,
                                             std::string& reason) {
  std::vector<TRelationship> out;
  const TZipEntry* entry = archive.Find(RelationshipsPartName(source));
  // A part without relationships is no failure: the list is empty and reason stays untouched,
  // which tells this case from a failed read.
  if (!entry) return out;
  TRelationshipsHandler handler(source, out);
  const TXmlResult result = ReadXmlPart(archive, *entry, handler);
  if (!result.ok()) {
    reason = result.Reason;
    // Relationships gathered before the failure are dropped, so the caller gets either the full
    // list or none.
    out.clear();
  }
  return out;
}

const TRelationship* FindRelationshipOfType(const std::vector<TRelationship>& relationships,
                                            std::string_view typeSuffix) {
  for (const TRelationship& relationship : relationships)
    if (relationship.Type.ends_with(typeSuffix)) return &relationship;
  return nullptr;
}

const TRelationship* FindRelationship(const std::vector<TRelationship>& relationships,
                                      std::string_view id) {
  // Ids are compared exactly, with regard to case; of duplicates the first is returned.
  for (const TRelationship& relationship : relationships)
    if (relationship.Id == id) return &relationship;
  return nullptr;
}

}  // namespace tarnwick
