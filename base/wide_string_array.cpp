// Sparse array of wide strings keyed by the decimal text of the index.
#include "base/wide_string_array.h"

namespace tarnwick {

const std::u16string& TWideStringArray::Empty() {
  static const std::u16string kEmpty;
  return kEmpty;
}

void TWideStringArray::SetItem(uint32_t index, std::u16string text) {
  positions_.FindOrAdd(*this, index)->Value = std::move(text);
}

std::unique_ptr<THashEntry> TWideStringArray::CreateEntry() const {
  return std::make_unique<THashWideStringEntry>();
}

}  // namespace tarnwick
