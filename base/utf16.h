// Tests of the model's wide (UTF-16) text.
#pragma once

#include <string_view>

namespace tarnwick {

// Whether a unit of the text lies in D800..DFFF: a surrogate, paired or
// not. A text without one has a character for every unit.
bool HoldsSurrogate(std::u16string_view text);

}  // namespace tarnwick
