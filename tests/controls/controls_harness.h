#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/controlled_run.h"
#include "machine/vga.h"
#include "record/recorder.h"

namespace palomire::testing {

// A host with one thread and a clock that moves only when the program waits
// for it: real time for the controls, no time for the test. While the program
// is held, the test takes its turn.
class ScriptHost : public ControlHost {
 public:
  Nanoseconds Now() override { return now_; }
  // A wait with a deadline asks `on_wait` first (a verb there comes while the
  // program waits); when it says nothing changed, the clock moves on to the
  // deadline.
  void Wait(Nanoseconds deadline, Machine& machine, uint32_t wakeups_seen) override;
  void Stopped(const PlaybackStop& stop, PlaybackNext next) override;

  std::function<void()> on_hold;
  std::function<void()> on_runaway;
  std::function<void(const PlaybackStop&, PlaybackNext)> on_stop;
  // True: the wait ends here, early, and the clock stays.
  std::function<bool()> on_wait;
  uint64_t max_stops = 100000;
  Nanoseconds now_{0};

 private:
  uint64_t stops_ = 0;
};

// What the recorder shows at every presentation of a plain run.
struct Reference {
  uint32_t frame_count = 0;            // N, the frames of a pass
  std::vector<ScanoutImage> pictures;  // one per presentation
  std::vector<TraceEvent> presents;

  // The first presentation (from 1) at or after tick `t`; 0: none recorded.
  uint64_t FirstAtOrAfter(uint64_t t) const;
  // The presentations made by the end of frame `frames_done`, counted from
  // the start of playback (N + 1 is the second pass's first).
  uint64_t PresentedBy(uint64_t frames_done) const;
};

// `passes` passes of the file at `path`, a picture at every presentation.
Reference RecordReference(const std::string& path, uint64_t passes);

bool SamePicture(const ScanoutImage& a, const ScanoutImage& b);

}  // namespace palomire::testing
