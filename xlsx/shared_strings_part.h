// `xl/sharedStrings.xml`: the texts that `t="s"` cells index, in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/string_table.h"
#include "package/xml_part.h"

namespace tarnwick {

class TZipArchive;
struct TZipEntry;

// The texts in one pool, each with where the cells' last store of it went
// in the workbook's string table: 16 bytes per text beside its units.
class TSharedStrings {
 public:
  // At most this many texts are kept; a part with more stops the read.
  static constexpr size_t kMaxCount = size_t{1} << 22;

  size_t Count() const { return ends_.size(); }
  std::u16string_view At(size_t index) const {
    const size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::u16string_view(pool_).substr(begin, ends_[index] - begin);
  }
  // The hint of text index for the cell sink's Text (model/cell_sink.h),
  // kept for one workbook's string table: never taken at first.
  TXLSStringHint& HintOf(size_t index) { return hints_[index]; }
  // False when kMaxCount texts are held already.
  bool Add(std::u16string_view text);

 private:
  std::u16string pool_;
  std::vector<uint64_t> ends_;
  std::vector<TXLSStringHint> hints_;
};

// Each `<si>` is its `<t>` or its rich runs' `<r><t>` texts concatenated;
// phonetic runs (`<rPh>`) are left out. Escapes are decoded.
TXmlResult ReadSharedStrings(const TZipArchive& archive, const TZipEntry& entry,
                             TSharedStrings& strings);

}  // namespace tarnwick
