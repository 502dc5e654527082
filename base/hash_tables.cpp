// The simple hash tables: string, integer and flag values.
#include "base/hash_tables.h"

namespace tarnwick {

// Each lookup goes through Find and each store through FindOrAdd, both inherited from THash, and
// the entry they give is cast to the table's own entry type. The casts hold only while CreateEntry
// makes exactly that type, so an entry type and its CreateEntry must change together. Reading an
// absent key adds nothing: strings share one static empty value and integers give 0.
const std::string& THashString::GetValue(std::u16string_view key) const {
  static const std::string kEmpty;
  const THashEntry* entry = Find(key);
  return entry ? static_cast<const THashStringEntry*>(entry)->Value : kEmpty;
}

void THashString::SetValue(std::u16string_view key, std::string value) {
  static_cast<THashStringEntry*>(FindOrAdd(key))->Value = std::move(value);
}

std::unique_ptr<THashEntry> THashString::CreateEntry() const {
  return std::make_unique<THashStringEntry>();
}

int32_t THashInteger::GetValue(std::u16string_view key) const {
  const THashEntry* entry = Find(key);
  return entry ? static_cast<const THashIntEntry*>(entry)->Value : 0;
}

void THashInteger::SetValue(std::u16string_view key, int32_t value) {
  static_cast<THashIntEntry*>(FindOrAdd(key))->Value = value;
}

std::unique_ptr<THashEntry> THashInteger::CreateEntry() const {
  return std::make_unique<THashIntEntry>();
}

void THashBool::SetValue(std::u16string_view key, bool value) {
  static_cast<THashBoolEntry*>(FindOrAdd(key))->Value = value;
}

std::unique_ptr<THashEntry> THashBool::CreateEntry() const {
  return std::make_unique<THashBoolEntry>();
}

}  // namespace tarnwick
