// The style table: the named cell styles of a workbook, each the key of the
// style and the XF that holds its attributes. Built-in styles are keyed by
// their style id as 2 hexadecimal digits, user-defined ones by "XX" and the
// name. Indexes count from 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/obj_list.h"

namespace tarnwick {

struct TXLSStyleEntry : TXLSObjEntry {
  TXLSStyleEntry(std::u16string key, int32_t xf) : TXLSObjEntry(std::move(key)), XF(xf) {}
  int32_t XF;
};

class TXLSStyles : public TXLSObjList {
 public:
  TXLSStyles();

  // Add a style, or replace the one with the same key in its place; return
  // its index.
  int32_t AddBuiltinStyle(int32_t styleId, int32_t xfIndex);
  int32_t AddUserStyle(std::u16string_view name, int32_t xfIndex);

  // The XF index of the style at index, or -1 when there is none.
  int32_t XFAt(int32_t index) const;
};

}  // namespace tarnwick
