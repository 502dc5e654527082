// UTF-8 and the model's wide (UTF-16) text, for file names and terminal
// output.
//
// Linux file names are bytes while the model takes them as wide text. The two
// conversions are exact inverses for every byte string: a byte that is not
// part of well-formed UTF-8 becomes the lone surrogate U+DC80..U+DCFF and
// turns back into that byte, so any name that reaches the file system
// arrives unchanged.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

std::u16string Utf8ToWide(std::string_view text);
// Utf8ToWide appended to out.
void AppendUtf8ToWide(std::u16string& out, std::string_view text);

// Other unpaired surrogates (from a file's text) become U+FFFD.
std::string WideToUtf8(std::u16string_view text);

}  // namespace tarnwick
