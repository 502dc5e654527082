// Helpers of the formula tests: record buffers from bytes and a sheet list
// standing in for the workbook behind the external sheet table.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/blob.h"
#include "formula/extern_sheet.h"

namespace tarnwick::test {

inline std::unique_ptr<TXLSBlob> BlobOf(const std::vector<uint8_t>& bytes) {
  auto blob = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(blob->Data(), bytes.data(), bytes.size());
  blob->SetDataLength(static_cast<uint32_t>(bytes.size()));
  return blob;
}

// A FORMULA record body: 20 bytes of cell, result and flags, then the token
// array length and the tokens. length < 0 writes the tokens' size.
inline std::unique_ptr<TXLSBlob> FormulaRecord(const std::vector<uint8_t>& tokens,
                                               int length = -1) {
  std::vector<uint8_t> bytes(20, 0);
  const uint16_t n = static_cast<uint16_t>(length < 0 ? tokens.size() : length);
  bytes.push_back(static_cast<uint8_t>(n));
  bytes.push_back(static_cast<uint8_t>(n >> 8));
  bytes.insert(bytes.end(), tokens.begin(), tokens.end());
  return BlobOf(bytes);
}

// A SHRFMLA record body: the range (6 bytes), reserved byte, use count,
// then the token array length at offset 8 and the tokens.
inline std::unique_ptr<TXLSBlob> SharedRecord(const std::vector<uint8_t>& tokens) {
  std::vector<uint8_t> bytes(8, 0);
  bytes.push_back(static_cast<uint8_t>(tokens.size()));
  bytes.push_back(static_cast<uint8_t>(tokens.size() >> 8));
  bytes.insert(bytes.end(), tokens.begin(), tokens.end());
  return BlobOf(bytes);
}

// Sheets by position with ids that never change, as the sheet collection
// keeps them.
class FakeSheets {
 public:
  explicit FakeSheets(std::vector<std::u16string> names) {
    for (auto& name : names) Add(std::move(name));
  }

  void Add(std::u16string name) { sheets_.push_back({++next_id_, std::move(name)}); }
  void Rename(int32_t position, std::u16string name) {
    sheets_[static_cast<size_t>(position - 1)].name = std::move(name);
  }
  void Delete(int32_t position) { sheets_.erase(sheets_.begin() + (position - 1)); }
  void Move(int32_t from, int32_t to) {
    auto sheet = sheets_[static_cast<size_t>(from - 1)];
    sheets_.erase(sheets_.begin() + (from - 1));
    sheets_.insert(sheets_.begin() + (to - 1), sheet);
  }

  int32_t SheetIdOf(const std::u16string& name) const {
    for (const auto& s : sheets_)
      if (s.name == name) return s.id;
    return -1;
  }
  int32_t IndexOfSheetId(int32_t id) const {
    for (size_t i = 0; i < sheets_.size(); ++i)
      if (sheets_[i].id == id) return static_cast<int32_t>(i) + 1;
    return -1;
  }
  std::u16string NameAt(int32_t position) const {
    if (position < 1 || position > static_cast<int32_t>(sheets_.size())) return {};
    return sheets_[static_cast<size_t>(position - 1)].name;
  }

  // A table bound to these sheets; they must outlive it.
  std::unique_ptr<TXLSExternSheet> Table() const {
    return std::make_unique<TXLSExternSheet>(
        [this](const std::u16string& n) { return SheetIdOf(n); },
        [this](int32_t id) { return IndexOfSheetId(id); }, [this](int32_t p) { return NameAt(p); });
  }

 private:
  struct Sheet {
    int32_t id;
    std::u16string name;
  };
  std::vector<Sheet> sheets_;
  int32_t next_id_ = 0;
};

}  // namespace tarnwick::test
