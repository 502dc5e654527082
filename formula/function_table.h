// The table of the built-in worksheet functions: name, BIFF function id,
// argument count and the operand class given to references passed to it.
// Names are upper case; lookups by name expect upper-case text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

inline constexpr int32_t kVariableArgCount = -1;
inline constexpr int32_t kUnknownFunction = -2;

// The BIFF function id of SUM, which the token arrays and the calculator
// tell apart.
inline constexpr int32_t kSumFunctionId = 4;
// The ids of TRUE and FALSE, which logical constants of token arrays read as.
inline constexpr int32_t kTrueFunctionId = 34;
inline constexpr int32_t kFalseFunctionId = 35;

// The first of the ids of functions no binary format has an id for (a .xls
// file calls them through a name, `_xlfn.CEILING.MATH`): above every id of
// BIFF and .xlsb, never written to a token array.
inline constexpr int32_t kOwnFunctionIds = 1000;
// The id of a call of a function through a name (an add-in or macro
// function, or one newer than the file format), which the call's first
// operand names.
inline constexpr int32_t kNamedCallFunctionId = 255;

// name without the prefixes the file formats put before the names of
// functions newer than the binary format (`_xlfn.`, `_xlws.`, in any case).
std::string_view WithoutFunctionPrefixes(std::string_view name);

// Operand classes of reference tokens.
inline constexpr int32_t kClassReference = 0;
inline constexpr int32_t kClassValue = 1;
inline constexpr int32_t kClassArray = 2;

struct THashFuncEntry {
  std::string Name;
  int32_t Id = 0;
  int32_t ArgCount = 0;  // kVariableArgCount for a variable count
  int32_t ArgClass = 0;
};

// Immutable once built; one table serves every compiler of the process.
class THashFunc {
 public:
  // The 229 built-in functions every formula compiler knows, built on first
  // use.
  static const THashFunc& Builtin();

  THashFunc(const THashFunc&) = delete;
  THashFunc& operator=(const THashFunc&) = delete;

  // The entry of an upper-case name, or nullptr.
  const THashFuncEntry* FindFunction(std::string_view upperName) const;
  // The name of id, or the empty string.
  const std::string& FunctionName(int32_t id) const;
  // The argument count of id, kVariableArgCount, or kUnknownFunction.
  int32_t FunctionArgCount(int32_t id) const;
  // The entry of id, or nullptr.
  const THashFuncEntry* FunctionById(int32_t id) const {
    return id >= 0 && static_cast<size_t>(id) < by_id_.size() ? by_id_[static_cast<size_t>(id)]
                                                              : nullptr;
  }

 private:
  THashFunc();

  static constexpr size_t kNameSlots = 512;  // a power of two, above twice the entries
  static size_t NameSlot(std::string_view name) {
    uint32_t h = 0;
    for (const char c : name) h = h * 31 + static_cast<unsigned char>(c);
    return h & (kNameSlots - 1);
  }

  std::vector<THashFuncEntry> entries_;
  std::vector<const THashFuncEntry*> by_id_;  // indexed by id; nullptr for unknown ids
  // Open addressing with linear probing; nullptr ends a probe.
  std::array<const THashFuncEntry*, kNameSlots> by_name_{};
};

}  // namespace tarnwick
