#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace palomire {

// A 5x7 bitmap font for the window's bar: digits, capitals (small letters
// are shown as capitals) and a little punctuation; anything else is "?".
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;  // with one column between characters

// Seven rows, the leftmost pixel in bit 4.
const std::array<uint8_t, kGlyphHeight>& Glyph(char c);

// Width in font pixels of `text` drawn in one line.
inline int TextWidth(std::string_view text) {
  return text.empty() ? 0 : int(text.size()) * kGlyphAdvance - 1;
}

}  // namespace palomire
