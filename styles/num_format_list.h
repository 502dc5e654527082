// The number-format table: custom format texts indexed by format id, with
// the built-in formats behind them. Ids 0 to 163 start empty, so the first
// format added by text gets id 164; a custom text at an id below 164 hides
// the built-in text of that id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/string_list.h"

namespace tarnwick {

class TXLSNumFormatList : public TXLSStringList {
 public:
  static constexpr int32_t kFirstCustomId = 164;

  TXLSNumFormatList();
  // A table whose every change also advances changes: the counter of the
  // table whose values depend on the formats.
  explicit TXLSNumFormatList(uint64_t& changes);

  // The custom text of id when not empty, else the built-in text for an id
  // below 164, else the empty string.
  std::u16string FormatText(int32_t id) const;

  // The id whose text is text: a custom format holding it, else a built-in
  // format showing it; otherwise text is added under the next free custom
  // id, which is returned.
  int32_t FindFormat(std::u16string_view text);

  // Whether FormatText(id) is a date or time format (IsDateFormatText);
  // remembered per id until the table changes.
  bool IsDateFormat(int32_t id) const;

  const TXLSStringList& Builtin() const { return builtin_; }

  // The changers of the custom list; they also forget the remembered date
  // flags and advance the counter given, so the list must be changed
  // through this class, not its base.
  int32_t Add(std::u16string_view text) override;
  void PutAt(int32_t id, std::u16string_view text);
  void PutAt(std::u16string_view text, int32_t id) { PutAt(id, text); }
  // Back to ids 0 to 163, all empty.
  void Clear();

 private:
  // Forgets the date flags and advances the counter (when there is one).
  void Changed();

  TXLSStringList builtin_;
  // Per id: 0 not yet known, 1 not a date format, 2 a date format.
  mutable std::vector<uint8_t> date_flags_;
  uint64_t* changes_ = nullptr;  // the counter given, if any
};

}  // namespace tarnwick
