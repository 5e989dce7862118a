#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "thumbnail/thumbnail_picture.h"

namespace palomire {

// The postage stamp an FLC file may carry in its first frame (a PSTAMP chunk:
// a small picture of that frame in the six-cube palette, byte-run coded or
// stored), read from the file's first bytes: the whole file, or as much of it
// as holds the first frame. nullopt when there is none this can show (one
// that only translates the first frame's colours needs that frame decoded).
// Every length is checked against the bytes there are.
std::optional<IndexedPicture> ReadPostageStamp(std::span<const uint8_t> file);

}  // namespace palomire
