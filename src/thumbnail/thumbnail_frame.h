#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/program_options.h"
#include "thumbnail/thumbnail_picture.h"

namespace palomire {

// How much of a file a thumbnail may play: chunks decoded in each of its two
// runs. A hostile file ends there, not in a file manager's hang.
inline constexpr uint64_t kThumbnailChunkBudget = 20000;

// The frame a thumbnail shows: the player, on virtual time with the file's
// own speed, plays the first pass once to learn how long it lasts, then
// again to the first frame it presents whole from a tenth of that time on,
// so that a fade from black does not make a black thumbnail. A pass longer
// than the budget counts as ending where the budget ran out. nullopt when
// the player shows no picture of the file (it refuses it, or fails first).
// `args`: the player's arguments, the file first; `options`: what else it
// runs with (--any-size).
std::optional<IndexedPicture> ThumbnailFrame(const std::vector<std::string>& args,
                                             uint64_t chunk_budget = kThumbnailChunkBudget,
                                             ProgramOptions options = {});

}  // namespace palomire
