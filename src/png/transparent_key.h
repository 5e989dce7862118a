#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace palomire {

// The palette index shown as transparent (--transparent): one given, or the
// one in the picture's four corners.
struct TransparentKey {
  bool from_corners = false;
  uint8_t index = 0;
};

// "0" to "255", or "auto"; nullopt for anything else.
std::optional<TransparentKey> ParseTransparentKey(std::string_view text);

// The index for a picture of width x height indices: the key's own, or the
// one its four corners hold when they agree (nullopt when they do not).
std::optional<uint8_t> KeyIndexFor(const TransparentKey& key, int width, int height,
                                   const uint8_t* pixels);

}  // namespace palomire
