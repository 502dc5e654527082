// The table of the built-in worksheet functions: name, BIFF function id,
// argument count and the operand class given to references passed to it.
// Names are upper case; lookups by name expect upper-case text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/hash.h"
#include "model/hash_tables.h"

namespace tarnwick {

inline constexpr int32_t kVariableArgCount = -1;
inline constexpr int32_t kUnknownFunction = -2;

// Operand classes of reference tokens.
inline constexpr int32_t kClassReference = 0;
inline constexpr int32_t kClassValue = 1;
inline constexpr int32_t kClassArray = 2;

struct THashFuncEntry : THashEntry {
  int32_t Id = 0;
  int32_t ArgCount = 0;  // kVariableArgCount for a variable count
  int32_t ArgClass = 0;
};

class THashFunc : public THash {
 public:
  // Empty; TXLSFormula fills it with RegisterBuiltinFunctions.
  THashFunc() = default;

  void AddFunction(std::string_view name, int32_t id, int32_t argCount, int32_t argClass);
  // The entry of an upper-case name, or nullptr.
  const THashFuncEntry* FindFunction(std::string_view upperName) const;
  // The name of id, or the empty string.
  const std::string& FunctionName(int32_t id) const;
  // The argument count of id, kVariableArgCount, or kUnknownFunction.
  int32_t FunctionArgCount(int32_t id) const;
  // The entry of id, or nullptr.
  const THashFuncEntry* FunctionById(int32_t id) const;

 protected:
  std::unique_ptr<THashEntry> CreateEntry() const override;

 private:
  THashString names_;  // decimal id -> name
};

// Adds the 225 built-in functions every formula compiler knows.
void RegisterBuiltinFunctions(THashFunc& table);

}  // namespace tarnwick
