// The simple hash tables: wide key to an 8-bit string, to a 32-bit integer,
// or to a flag whose presence is what counts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/hash.h"

namespace tarnwick {

struct THashStringEntry : THashEntry {
  std::string Value;
};

class THashString : public THash {
 public:
  // The value, or the empty string when key is absent. The reference stays
  // valid until the value is overwritten or the table is destroyed.
  const std::string& GetValue(std::u16string_view key) const;
  void SetValue(std::u16string_view key, std::string value);

 protected:
  std::unique_ptr<THashEntry> CreateEntry() const override;
};

struct THashIntEntry : THashEntry {
  int32_t Value = 0;
};

class THashInteger : public THash {
 public:
  // The value, or 0 when key is absent (Contains tells the two apart).
  int32_t GetValue(std::u16string_view key) const;
  void SetValue(std::u16string_view key, int32_t value);

 protected:
  std::unique_ptr<THashEntry> CreateEntry() const override;
};

struct THashBoolEntry : THashEntry {
  bool Value = false;
};

// Read by presence only (Contains); the stored flag is kept but not consulted.
class THashBool : public THash {
 public:
  void SetValue(std::u16string_view key, bool value);

 protected:
  std::unique_ptr<THashEntry> CreateEntry() const override;
};

}  // namespace tarnwick
