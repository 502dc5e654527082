// Fuzz path of the package layer: the bytes as a ZIP archive; every entry
// inflated to its end under a low absolute bound, every entry parsed as
// XML, and the content types and relationships read as a workbook read
// reads them.
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "package/content_types.h"
#include "package/part_stream.h"
#include "package/relationships.h"
#include "package/xml_part.h"
#include "package/zip_archive.h"

namespace tarnwick::fuzz {

namespace {

constexpr uint64_t kBound = 8 << 20;
// Entries inflated and parsed per input: a directory of thousands of tiny
// entries only repeats itself.
constexpr size_t kEntriesPerInput = 64;

class TEveryElement final : public IXmlPartHandler {
 public:
  bool Start(std::string_view name, const char** attrs) override {
    FuzzCheck(name.find(':') == std::string_view::npos, "a local name holds a prefix");
    FindAttribute(attrs, "id");
    return true;
  }
  bool End(std::string_view) override { return true; }
};

}  // namespace

void RunPackageInput(std::span<const uint8_t> bytes) {
  std::string reason;
  const auto archive = TZipArchive::Open({bytes.begin(), bytes.end()}, reason);
  if (!archive) {
    FuzzCheck(!reason.empty(), "an archive refused without a reason");
    return;
  }
  size_t entries = 0;
  for (const TZipEntry& entry : archive->Entries()) {
    if (entries++ == kEntriesPerInput) break;
    FuzzCheck(entry.DataOffset + entry.CompressedSize <= archive->Size(),
              "an entry's data lie outside the file");
    FuzzCheck(archive->Find(entry.Name) == &entry, "an entry is not found by its name");
    TPartStream stream(*archive, entry, kBound);
    const uint8_t* data = nullptr;
    size_t length = 0;
    while (stream.Next(data, length) == TPartStatus::Ok)
      FuzzCheck(length > 0 && length <= TPartStream::kPieceSize, "a piece of a wrong length");
    FuzzCheck(stream.Produced() <= kBound, "a part inflated past the absolute bound");
    FuzzCheck(stream.Produced() <= entry.UncompressedSize, "a part inflated past its size");
    TEveryElement handler;
    ReadXmlPart(*archive, entry, handler, kBound);
  }
  TContentTypes types;
  types.Read(*archive, reason);
  for (const TRelationship& relationship : ReadRelationships(*archive, "", reason)) {
    types.TypeOf(relationship.Target);
    ReadRelationships(*archive, relationship.Target, reason);
  }
}

}  // namespace tarnwick::fuzz
