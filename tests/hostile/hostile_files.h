#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/player_input.h"

// Files for the hostile-file tests and the way they are played: in-process on
// virtual time within the fuzz target's bounds (passes, ticks, presentations).
namespace palomire::testing {

using Bytes = std::vector<uint8_t>;

struct SweepFile {
  std::string name;
  Bytes bytes;
};

// The samples that exist, and small encoder-made animations of both kinds and
// both heights (so the sweep has files even before the samples are made).
std::vector<SweepFile> SweepFiles();

// Where the records of a well-formed file start, in file order: the frame
// headers and chunk headers of the frames that the bounded run plays (frames
// until `chunks` chunks are reached), and the end of those frames.
struct FileLayout {
  std::vector<size_t> records;
  size_t played_end = 0;
};
FileLayout LayoutOf(const Bytes& file, size_t chunks = fuzz::kMaxPresentations);

fuzz::PlayOutcome PlayBytes(const Bytes& file,
                            uint64_t max_presentations = fuzz::kMaxPresentations);

// One of the player's messages for a file that it does not accept.
bool IsRefusal(const std::string& line);

// A presentation as (pass, frame, chunk, type, tick), for comparisons.
using Shown = std::tuple<int, int, int, uint16_t, uint64_t>;
std::vector<Shown> ShownOf(const fuzz::PlayOutcome& out);
// The chunk types of the presentations, in order.
std::vector<uint16_t> TypesOf(const fuzz::PlayOutcome& out);
size_t PaletteLoads(const fuzz::PlayOutcome& out);

}  // namespace palomire::testing
