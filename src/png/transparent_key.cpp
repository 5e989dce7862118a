/*
 * Turns the text of the option into a key, and the key into one palette index for a given picture.
 */
#include "png/transparent_key.h"

#include <charconv>

namespace palomire {

std::optional<TransparentKey> ParseTransparentKey(std::string_view text) {
  if (text == "auto") return TransparentKey{true, 0};
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use: "12a" leaves ptr before end and is
  // refused, while "256" parses but is past the range.
  if (text.empty() || ec != std::errc() || ptr != end || value > 255) return std::nullopt;
  return TransparentKey{false, uint8_t(value)};
}

std::optional<uint8_t> KeyIndexFor(const TransparentKey& key, int width, int height,
                                   const uint8_t* pixels) {
  if (!key.from_corners) return key.index;
  if (width <= 0 || height <= 0) return std::nullopt;
  // For 320 x 200 the last row starts at 199 * 320 = 63680, and its right corner is 63999.
  const size_t last_row = size_t(height - 1) * width;
  const uint8_t corner = pixels[0];
  if (pixels[width - 1] != corner || pixels[last_row] != corner ||
      pixels[last_row + width - 1] != corner) {
    return std::nullopt;
  }
  return corner;
}

}  // namespace palomire
