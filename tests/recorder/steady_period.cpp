/*
 * Plays a file for three passes and cuts one loop out of the recording, pairing the i-th
 * presentation in the trace with the i-th picture.
 */
#include "recorder/steady_period.h"

#include <gtest/gtest.h>

#include "flic/chunk_kinds.h"
#include "recorder/gif_frames.h"
#include "support/record_harness.h"

namespace palomire::testing {

bool Draws(uint16_t type) {
  const ChunkKind* kind = FindChunkKind(type);
  // A type with no known kind counts as drawing nothing.
  return kind != nullptr && kind->draws_pixels;
}

Period SteadyPeriod(const std::string& file, const std::vector<std::string>& extra, int width,
                    int height) {
  RecorderOptions options;
  options.args = {file};
  options.args.insert(options.args.end(), extra.begin(), extra.end());
  options.passes = 3;
  options.every_chunk = true;
  const Recording run = Record(options);
  const std::vector<TraceEvent> presents = run.Presents();
  EXPECT_EQ(presents.size(), run.pictures.size());
  Period period;
  bool started = false;
  for (size_t i = 0; i < presents.size(); ++i) {
    const TraceEvent& e = presents[i];
    if (!started && e.pass == 2 && Draws(e.type)) started = true;
    if (!started) continue;
    // Tested before the picture is compared, so the seam gives the end tick but no change of its
    // own.
    if (e.pass == 3 && Draws(e.type)) {
      period.end = e.t;
      break;
    }
    std::vector<uint32_t> rgb = ScreenRgb(run.pictures[i], width, height);
    // A repeated screen is dropped: the earlier entry keeps its tick and lasts until the next real
    // change.
    if (!period.changes.empty() && period.changes.back().rgb == rgb) continue;
    period.changes.push_back({e.t, run.pictures[i], std::move(rgb)});
  }
  EXPECT_GT(period.end, 0u);
  return period;
}

}  // namespace palomire::testing
