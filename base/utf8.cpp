/*
 * Converts between bytes and UTF-16 in one pass over the input, decoding a sequence to a code
 * point and encoding that anew. Bytes that form no sequence bypass the code point: they travel as
 * single units above kEscapeBase, which WideToUtf8 narrows back to the same byte.
 */
#include "base/utf8.h"

#include <cstdint>

namespace tarnwick {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // an undecodable byte b is kEscapeBase + b

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// Splits a value beyond 16 bits into a pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
void AppendCodePoint(std::u16string& out, uint32_t c) {
  if (c >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void AppendUtf8ToWide(std::u16string& out, std::string_view text) {
  // Enough for the whole text: no sequence yields more units than it has bytes, four bytes giving
  // two.
  out.reserve(out.size() + text.size());
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // Leads 80..BF are continuation bytes, C0 and C1 start only overlong forms, and F5 upward
    // exceeds U+10FFFF, so these count as undecodable.
    const int extra = lead < 0x80   ? 0
                      : lead < 0xC2 ? -1
                      : lead < 0xE0 ? 1
                      : lead < 0xF0 ? 2
                      : lead < 0xF5 ? 3
                                    : -1;
    uint32_t c = extra == 0   ? lead
                 : extra == 1 ? lead & 0x1F
                 : extra == 2 ? lead & 0x0F
                              : lead & 0x07;
    // A sequence cut off by the end of the text is refused before its further bytes are read.
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      valid = IsContinuation(next);
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are no UTF-8.
    const uint32_t least = extra == 3 ? 0x10000 : extra == 2 ? 0x800 : 0;
    if (!valid || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // Only the lead is consumed, so the bytes after it are tried afresh: E2 82 41 becomes DCE2,
      // DC82, 0041.
      out += static_cast<char16_t>(kEscapeBase + lead);
      ++i;
      continue;
    }
    AppendCodePoint(out, c);
    i += static_cast<size_t>(extra) + 1;
  }
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  AppendUtf8ToWide(out, text);
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // Pairs are tested first, since their second unit may look like an escaped byte: D83D DC80 is
    // U+1F480, not a stray 0x80.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      out += static_cast<char>(c - kEscapeBase);
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace tarnwick
