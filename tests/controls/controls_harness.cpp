/*
 * Replaces real time and the live program with things a test can steer. `Wait` and `Stopped` turn
 * the run's calls on its host into the test's callbacks, while `RecordReference` makes the plain
 * run whose presentations the controls are compared with. Presentation numbers start at 1, so
 * number n is entry n - 1 of `pictures` and `presents`.
 */
#include "controls/controls_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "controls/playback_controls.h"
#include "support/record_harness.h"

namespace palomire::testing {

void ScriptHost::Wait(Nanoseconds deadline, Machine& /*machine*/, uint32_t /*wakeups_seen*/) {
  if (deadline != kForever) {
    // An early end leaves `now_` short of the deadline; otherwise `max` keeps a deadline already
    // past from turning the clock back.
    if (on_wait && on_wait()) return;
    now_ = std::max(now_, deadline);
    return;
  }
  on_hold();
}

void ScriptHost::Stopped(const PlaybackStop& stop, PlaybackNext next) {
  if (++stops_ > max_stops) {
    ADD_FAILURE() << "the program never came to a hold";
    on_runaway();
  }
  if (on_stop) on_stop(stop, next);
}

uint64_t Reference::FirstAtOrAfter(uint64_t t) const {
  for (size_t i = 0; i < presents.size(); ++i) {
    if (presents[i].t >= t) return i + 1;
  }
  return 0;
}

uint64_t Reference::PresentedBy(uint64_t frames_done) const {
  uint64_t count = 0;
  for (const TraceEvent& present : presents) {
    // Frames count on across passes: with 8 to a pass, pass 2's frame 1 is 9, so 8 done frames
    // stop the count before it.
    if (uint64_t(present.pass - 1) * frame_count + uint64_t(present.frame) > frames_done) break;
    ++count;
  }
  return count;
}

Reference RecordReference(const std::string& path, uint64_t passes) {
  RecorderOptions options;
  options.args = {path};
  options.passes = passes;
  options.every_chunk = true;
  Recording recording = Record(options);
  Reference reference;
  std::ifstream in(path, std::ios::binary);
  uint8_t head[8] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  reference.frame_count = uint32_t(head[6] | head[7] << 8);  // FLIHead's frame count
  reference.pictures = std::move(recording.pictures);
  reference.presents = recording.Presents();
  EXPECT_EQ(reference.pictures.size(), reference.presents.size());
  return reference;
}

bool SamePicture(const ScanoutImage& a, const ScanoutImage& b) {
  // The sizes are compared first, so the pixel comparison runs only when both pictures need the
  // same number of bytes.
  return a.width == b.width && a.height == b.height && a.dac == b.dac &&
         std::equal(a.pixels.begin(), a.pixels.begin() + size_t(a.width) * a.height,
                    b.pixels.begin());
}

}  // namespace palomire::testing
