// Wide text (UTF-16) as UTF-8 for the terminal.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::cli {

// An unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::u16string_view text);

}  // namespace tarnwick::cli
