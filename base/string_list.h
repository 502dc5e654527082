// List of unique texts indexed from 0, with a text index: the base of the
// number-format table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/hash_tables.h"

namespace tarnwick {

class TXLSStringList {
 public:
  TXLSStringList();
  TXLSStringList(const TXLSStringList&) = delete;
  TXLSStringList& operator=(const TXLSStringList&) = delete;
  virtual ~TXLSStringList() = default;

  // The text at index, or the empty string outside 0 .. Count-1.
  virtual std::u16string Item(int32_t index) const;
  // The index of text: the stored one when present, else text is appended.
  virtual int32_t Add(std::u16string_view text);

  // Stores text at index, growing the list to cover it, and indexes it
  // there. A negative index is ignored. Both argument orders do the same.
  void PutAt(int32_t index, std::u16string_view text);
  void PutAt(std::u16string_view text, int32_t index) { PutAt(index, text); }

  // The stored index of text, or 0 when absent.
  int32_t IndexOf(std::u16string_view text) const;
  bool Contains(std::u16string_view text) const;
  void Clear();

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t Capacity() const { return capacity_; }

 private:
  void GrowIfFull();

  std::vector<std::u16string> items_;
  int32_t capacity_ = 0;
  std::unique_ptr<THashInteger> text_index_;
};

}  // namespace tarnwick
