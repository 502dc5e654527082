// Text as the workbook's XML parts hold it: UTF-8 in which `_xHHHH_` stands
// for the UTF-16 unit HHHH (hexadecimal, either case); `_x005F_` before
// such a sequence keeps a literal underscore.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// Appends utf8 to out as UTF-16 with the escapes replaced.
void AppendUnescapedText(std::u16string& out, std::string_view utf8);

}  // namespace tarnwick
