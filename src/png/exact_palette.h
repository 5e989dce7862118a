#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "png/png_io.h"

namespace palomire {

// A true-colour picture (PngPicture, not indexed) as palette indices, exactly:
// one palette entry for each of its colours, when it has at most 256 and every
// pixel is opaque. Colours that `previous` (the frame before's palette) holds
// keep their index there, and new ones take entries whose colour this picture
// does not use, so that a palette which changes little changes few entries
// and few pixels. Otherwise nullopt, and the reason in one line in `error`.
std::optional<IndexedImage> ExactPalette(const PngPicture& picture,
                                         const std::array<uint8_t, 768>* previous,
                                         std::string* error);

}  // namespace palomire
