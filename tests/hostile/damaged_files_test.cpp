// Every sweep file cut short at many offsets and with bytes flipped, each
// played within the run bounds: the run always ends by the rules, with the
// timer given back and no memory taken beyond the start-up buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "hostile_files.h"

namespace palomire::testing {
namespace {

// Offsets to cut at: inside and between the header fields the player reads,
// the start, fields and end of each record in the played part, a point inside
// each chunk's data, and offsets spread over the whole file.
std::set<size_t> CutOffsets(const Bytes& file) {
  std::set<size_t> cuts = {0, 4, 5, 6, 8, 10, 11, 12, 16, 20, 80, 83, 84, 127, 128};
  const FileLayout layout = LayoutOf(file);
  for (size_t i = 0; i < layout.records.size(); ++i) {
    const size_t at = layout.records[i];
    for (size_t offset : {0, 2, 4, 5, 6, 7, 8, 15, 16}) cuts.insert(at + offset);
    const size_t next = i + 1 < layout.records.size() ? layout.records[i + 1] : layout.played_end;
    if (next > at) cuts.insert(at + (next - at) / 2);
  }
  for (size_t i = 1; i < 16; ++i) cuts.insert(file.size() * i / 16);
  std::erase_if(cuts, [&](size_t cut) { return cut >= file.size(); });
  return cuts;
}

TEST(DamagedFiles, ACutFileShowsWhatCameBeforeTheCutAndEndsByTheRules) {
  for (const SweepFile& sweep : SweepFiles()) {
    SCOPED_TRACE(sweep.name);
    const fuzz::PlayOutcome whole = PlayBytes(sweep.bytes);
    ASSERT_EQ(whole.status, 0) << whole.error_line;
    ASSERT_GT(whole.presentations, 0u);
    const std::vector<Shown> shown_whole = ShownOf(whole);
    int cuts = 0, refused = 0, as_whole = 0;

    for (size_t cut : CutOffsets(sweep.bytes)) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      const Bytes bytes(sweep.bytes.begin(), sweep.bytes.begin() + long(cut));
      const fuzz::PlayOutcome out = PlayBytes(bytes);
      EXPECT_TRUE(out.exit_last);
      EXPECT_TRUE(out.timer_restored);
      EXPECT_TRUE(out.MemoryAsAtStartUp()) << out.memory_used;
      // Everything up to the cut plays as in the whole file. Then the player
      // stops with its message, or the bounds end the run (a cut inside the
      // first frame header leaves a frame of no chunks, read again and again).
      const std::vector<Shown> shown = ShownOf(out);
      ASSERT_LE(shown.size(), shown_whole.size());
      EXPECT_TRUE(std::equal(shown.begin(), shown.end(), shown_whole.begin()));
      if (out.status == 1) {
        EXPECT_TRUE(IsRefusal(out.error_line)) << out.error_line;
        ++refused;
      } else {
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.error_line, "");
        if (shown.size() == shown_whole.size()) ++as_whole;
      }
      ++cuts;
    }
    // The cuts reach both outcomes: most stop the player, those past the
    // played part change nothing.
    EXPECT_GT(refused, cuts / 2);
    EXPECT_GT(as_whole, 0);
  }
}

TEST(DamagedFiles, FlippedBytesEndTheRunByTheRules) {
  std::mt19937 random(0x5EED);  // fixed: the same damage on every run
  for (const SweepFile& sweep : SweepFiles()) {
    SCOPED_TRACE(sweep.name);
    const FileLayout layout = LayoutOf(sweep.bytes);
    ASSERT_FALSE(layout.records.empty());
    for (int variant = 0; variant < 120; ++variant) {
      Bytes bytes = sweep.bytes;
      const int flips = 1 + int(random() % 4);
      std::string where;
      for (int f = 0; f < flips; ++f) {
        // Half the flips hit the records' fields, half anywhere in the played part.
        const size_t pos =
            variant % 2 == 0
                ? layout.records[random() % layout.records.size()] + random() % 16
                : random() % std::max<size_t>(layout.played_end, FLIHeadRecord::kBytes);
        if (pos >= bytes.size()) continue;
        bytes[pos] ^= uint8_t(1 + random() % 255);
        where += ' ';
        where += std::to_string(pos);
      }
      SCOPED_TRACE("flipped at" + where);
      const fuzz::PlayOutcome out = PlayBytes(bytes);
      EXPECT_TRUE(out.Acceptable()) << "status " << out.status << ", memory " << out.memory_used;
      if (out.status == 1) {
        EXPECT_TRUE(IsRefusal(out.error_line)) << out.error_line;
      }
      EXPECT_LE(out.presentations, fuzz::kMaxPresentations);
      ASSERT_FALSE(out.events.empty());
      EXPECT_LE(out.events.back().t, fuzz::kMaxTicks);
    }
  }
}

}  // namespace
}  // namespace palomire::testing
