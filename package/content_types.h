// The package's `[Content_Types].xml`: the content type of each part, by
// an Override for its name or a Default for its extension (both compared
// without regard to ASCII case).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

class TZipArchive;

class TContentTypes {
 public:
  // Reads the archive's content types; false with reason set when the
  // part is missing or cannot be read.
  bool Read(const TZipArchive& archive, std::string& reason);

  // The content type of the part ("" when none is given).
  std::string TypeOf(std::string_view partName) const;

  void AddDefault(std::string extension, std::string type);
  void AddOverride(std::string_view partName, std::string type);

 private:
  std::vector<std::pair<std::string, std::string>> defaults_;
  std::vector<std::pair<std::string, std::string>> overrides_;
};

}  // namespace tarnwick
