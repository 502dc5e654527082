// The inline definitions of the variant (base/variant.h), with their
// inlining hints: a text variant is built in its caller.
#pragma once

#include "base/compiler_hints.h"
#include "base/variant.h"

namespace tarnwick {

TARNWICK_ALWAYS_INLINE inline TXLSVariant TXLSVariant::Wide(std::u16string_view text, bool inBMP) {
  TXLSVariant v;
  v.type_ = VarType::WideString;
  v.live_ = true;
  v.in_bmp_ = inBMP;
  if (text_spare_.state != TTextSpare::kHeld) {
    v.FreshWide(text);
  } else {
    std::u16string& kept = text_spare_.Text();
    std::u16string& wide = *new (&v.storage_.wide) std::u16string(std::move(kept));
    // The moved-from spare is destroyed, not read.
    kept.~basic_string();  // NOLINT(bugprone-use-after-move)
    text_spare_.state = TTextSpare::kEmpty;
    // Cleared and appended to: the text is never the spare's own, so the
    // overlap checks of an assign are not needed.
    wide.clear();
    wide.append(text.data(), text.size());
  }
  return v;
}

}  // namespace tarnwick
