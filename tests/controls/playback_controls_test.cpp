// The controls' core on a clock of the test's own: after every verb the
// picture and the palette are the recorder's at the right presentation, bit
// for bit, and the program's ticks are a plain run's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "controls/controlled_run.h"
#include "controls/controls_fixtures.h"
#include "controls/controls_harness.h"
#include "controls/playback_controls.h"
#include "flic/flic_records.h"
#include "player/player_fixtures.h"
#include "support/record_harness.h"
#include "support/temp_dir.h"

namespace palomire::testing {
namespace {

constexpr int kPassPresentations = 11;
constexpr int kReferencePasses = 8;

Reference RecordPasses(const std::string& path) {
  Reference reference = RecordReference(path, kReferencePasses);
  EXPECT_EQ(reference.presents.size(), size_t(kPassPresentations * kReferencePasses));
  return reference;
}

// One verb and where it must leave playback: at presentation `presentation`
// (from 1), at its own stop or at the end of the frame it completes, with or
// without a replay of the program from the start.
struct Step {
  const char* what;
  std::function<void(PlaybackControls&)> verb;
  uint64_t presentation;
  bool frame_end;
  bool replays;
};

class ControlsTable : public ::testing::TestWithParam<int> {};

TEST_P(ControlsTable, EveryVerbLeavesTheRecordersPictureAndPalette) {
  const int height = GetParam();
  TempFile file(BlockAnimation(height), height == 200 ? "blocks.fli" : "blocks.flc");
  const Reference reference = RecordPasses(file.path());
  ASSERT_FALSE(HasFailure());
  const uint64_t p1_ticks = reference.presents[0].t;
  const uint64_t ahead = reference.FirstAtOrAfter(p1_ticks + 5000);
  ASSERT_GT(ahead, uint64_t(2 * kPassPresentations)) << "the file is too short for a 5 s seek";
  const uint64_t back = reference.FirstAtOrAfter(reference.presents[ahead - 1].t - 5000);

  // Presentations a pass: frame 1: 1, 2; frame 2: 3; frame 3: 4, 5; frame 4:
  // 6; frame 5 (palette B): 7, 8; frame 6: 9; frame 7: 10; frame 8: 11.
  const std::vector<Step> steps = {
      {"a chunk on", [](auto& c) { c.StepChunks(1); }, 2, false, false},
      {"a frame on", [](auto& c) { c.StepFrames(1); }, 3, true, false},
      {"a frame of two chunks on", [](auto& c) { c.StepFrames(1); }, 5, true, false},
      {"a chunk back", [](auto& c) { c.StepChunks(-1); }, 4, false, true},
      {"a frame back from within a frame", [](auto& c) { c.StepFrames(-1); }, 3, true, true},
      {"past the palette change", [](auto& c) { c.SeekToFrame(7); }, 10, true, false},
      {"back before it", [](auto& c) { c.SeekToFrame(4); }, 6, true, true},
      {"into the second pass", [](auto& c) { c.SeekToFrame(8 + 2); }, 14, true, false},
      {"a frame back to that pass's first", [](auto& c) { c.StepFrames(-1); }, 13, true, true},
      {"a frame back into the first pass", [](auto& c) { c.StepFrames(-1); }, 11, true, true},
      {"frame 3 of the pass shown", [](auto& c) { c.SeekInPass(3); }, 5, true, true},
      // Restart shows frame 1 whole, its palette and its picture.
      {"restart", [](auto& c) { c.Restart(); }, 2, true, true},
      {"a chunk back to the first", [](auto& c) { c.StepChunks(-1); }, 1, false, true},
      {"no chunk before the first", [](auto& c) { c.StepChunks(-1); }, 1, false, false},
      {"no frame before the first", [](auto& c) { c.StepFrames(-1); }, 1, false, false},
      {"5 s on", [](auto& c) { c.SeekSeconds(5); }, ahead, false, false},
      {"5 s back", [](auto& c) { c.SeekSeconds(-5); }, back, false, true},
      // From before frame 1's end the restart runs on to it.
      {"restart again", [](auto& c) { c.Restart(); }, 2, true, back > 2},
  };

  PlaybackControls controls(file.path());
  ScriptHost host;
  ControlledRun run(controls, host);
  size_t next = 0;
  uint64_t runs_before = 1;
  auto check = [&](const Step& step) {
    SCOPED_TRACE(step.what);
    const PlaybackStop& shown = controls.Shown();
    EXPECT_EQ(shown.presentation, step.presentation);
    EXPECT_EQ(shown.frame_end, step.frame_end);
    EXPECT_EQ(run.Runs() > runs_before, step.replays) << "replays: " << run.Runs() - 1;
    runs_before = run.Runs();
    if (shown.presentation == 0 || shown.presentation > reference.pictures.size()) return;
    const TraceEvent& present = reference.presents[shown.presentation - 1];
    EXPECT_EQ(shown.ticks, present.t);
    EXPECT_EQ(shown.pass, present.pass);
    EXPECT_EQ(shown.frame, present.frame);
    EXPECT_EQ(shown.chunk, present.chunk);
    EXPECT_EQ(shown.type, present.type);
    ScanoutImage picture;
    run.Shown()->vga.Scanout(picture);
    EXPECT_TRUE(SamePicture(picture, reference.pictures[shown.presentation - 1]))
        << "not the recorder's picture " << shown.presentation;
  };
  host.on_runaway = [&] { run.Quit(1); };
  host.on_hold = [&] {
    if (next == 0) {
      check({"the first chunk", nullptr, 1, false, false});
    } else {
      check(steps[next - 1]);
    }
    if (next == steps.size()) {
      run.Quit(0);
      return;
    }
    steps[next++].verb(controls);
  };
  controls.Pause();
  controls.StepChunks(1);
  EXPECT_EQ(run.Run({file.path()}), 0);
  EXPECT_EQ(next, steps.size());
}

// Speed scales the host's time per tick and nothing else: at x4 and then at
// x1 the presentations come at the recorder's ticks, a quarter and then all
// of the host's time apart.
TEST_P(ControlsTable, SpeedScalesHostTimeAndLeavesTheTicks) {
  const int height = GetParam();
  TempFile file(BlockAnimation(height), height == 200 ? "blocks.fli" : "blocks.flc");
  const Reference reference = RecordPasses(file.path());
  ASSERT_FALSE(HasFailure());

  PlaybackControls controls(file.path());
  ScriptHost host;
  ControlledRun run(controls, host);
  struct Seen {
    uint64_t presentation, ticks;
    ControlHost::Nanoseconds when;
    int speed_step;
  };
  std::vector<Seen> seen;
  int holds = 0;
  host.on_runaway = [&] { run.Quit(1); };
  host.on_stop = [&](const PlaybackStop& stop, PlaybackNext) {
    if (stop.frame_end || controls.Paused()) return;
    seen.push_back({stop.presentation, stop.ticks, host.now_, controls.SpeedStep()});
    if (seen.size() == 6 || seen.size() == 12) controls.Pause();
  };
  host.on_hold = [&] {
    ++holds;
    if (holds == 1) {  // at the first chunk
      controls.Faster();
      controls.Faster();
      controls.Resume();
    } else if (holds == 2) {
      controls.NormalSpeed();
      controls.Resume();
    } else {
      run.Quit(0);
    }
  };
  controls.Pause();
  controls.StepChunks(1);
  EXPECT_EQ(run.Run({file.path()}), 0);
  ASSERT_EQ(seen.size(), 12u);
  EXPECT_EQ(run.Runs(), 1u) << "no replay";
  constexpr double kTickNs = 1e9 * 1193 / 1193181;
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("presentation " + std::to_string(seen[i].presentation));
    ASSERT_LE(seen[i].presentation, reference.presents.size());
    EXPECT_EQ(seen[i].ticks, reference.presents[seen[i].presentation - 1].t);
    if (i == 0) continue;  // the first chunk came in virtual time
    const double factor = seen[i].speed_step == 2 ? 4.0 : 1.0;
    const double host_ns = double((seen[i].when - seen[i - 1].when).count());
    const double tick_ns = double(seen[i].ticks - seen[i - 1].ticks) * kTickNs;
    EXPECT_NEAR(host_ns * factor, tick_ns, tick_ns * 0.01);
  }
  EXPECT_EQ(seen[1].speed_step, 2);
  EXPECT_EQ(seen[7].speed_step, 0);
}

INSTANTIATE_TEST_SUITE_P(Heights, ControlsTable, ::testing::Values(200, 400),
                         [](const auto& info) { return "Height" + std::to_string(info.param); });

// Ends a run that goes on ticking without a stop.
struct TickLimit : MachineObserver {
  explicit TickLimit(ControlledRun*& run) : run(run) {}
  void Irq0Raised(uint64_t count) override {
    if ((ticks += count) > 100000 && run != nullptr) run->Quit(1);
  }
  ControlledRun*& run;
  uint64_t ticks = 0;
};

// A file whose frames hold no chunks presents nothing: a chunk step or a
// seek by time stops once a whole pass went by, instead of running ahead
// for ever; with no frames at all there is nowhere to go, and the verbs do
// nothing while the clock stays paused: a step asked before the program
// read the frame count goes once it has, and the run does not run ahead.
TEST(ControlsWithoutPresentations, StepsEndAtThePassAndNoFramesMeansNoTarget) {
  TempFile empty_frames(BlackFrames(3, 0, 10).Build(), "empty.flc");
  PlaybackControls controls(empty_frames.path());
  ScriptHost host;
  ControlledRun run(controls, host);
  std::vector<PlaybackStop> holds;
  host.on_runaway = [&] { run.Quit(1); };
  host.on_hold = [&] {
    holds.push_back(controls.Shown());
    if (holds.size() == 1) controls.StepChunks(1);
    if (holds.size() == 2) controls.SeekSeconds(5);
    if (holds.size() == 3) run.Quit(0);
  };
  controls.StepFrames(1);
  EXPECT_EQ(run.Run({empty_frames.path()}), 0);
  ASSERT_EQ(holds.size(), 3u);
  EXPECT_EQ(holds[0].frames_done, 1u);
  EXPECT_EQ(holds[1].frames_done, 1u + 3);  // a whole pass further
  EXPECT_EQ(holds[2].frames_done, 4u + 3);
  for (const PlaybackStop& stop : holds) EXPECT_EQ(stop.presentation, 0u);

  TempFile no_frames(BlackFrames(0, 0, 10).Build(), "none.flc");
  PlaybackControls none(no_frames.path());
  ScriptHost paused;
  ControlledRun* running = nullptr;
  TickLimit limit(running);
  ControlledRun idle(none, paused, &limit);
  running = &idle;
  int turns = 0;
  paused.on_runaway = [&] { idle.Quit(1); };
  paused.on_hold = [&] {
    ++turns;
    EXPECT_FALSE(none.State().busy);
    none.StepFrames(1);
    none.SeekSeconds(5);
    none.Restart();
    if (turns == 2) idle.Quit(0);
  };
  none.Pause();
  none.StepFrames(1);
  EXPECT_TRUE(none.State().busy) << "waits for the frame count";
  EXPECT_EQ(idle.Run({no_frames.path()}), 0) << "ran ahead without a stop";
  EXPECT_EQ(turns, 2);
  EXPECT_EQ(none.FrameCount(), 0u);
}

// A pipe gives its bytes once: the program reads it whole when it opens it,
// and a step back replays the program on those bytes, not on a second read
// of the pipe, which would find it empty. The frame count comes from them too.
TEST(ControlsOnAPipe, AReplayPlaysTheBytesTheFirstRunRead) {
  const std::vector<uint8_t> bytes = BlockAnimation(200);
  TempFile plain(bytes, "blocks.fli");
  const Reference reference = RecordPasses(plain.path());
  ASSERT_FALSE(HasFailure());
  TempDir dir;
  const std::string fifo = dir.File("blocks.fli");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for the program's open
    if (fd < 0) return;
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    ::close(fd);
  });

  PlaybackControls controls(fifo);
  EXPECT_EQ(controls.FrameCount(), 0u) << "the count is the program's to read";
  ScriptHost host;
  ControlledRun run(controls, host);
  std::vector<uint64_t> shown;
  host.on_runaway = [&] { run.Quit(1); };
  host.on_hold = [&] {
    shown.push_back(controls.Shown().presentation);
    ScanoutImage picture;
    run.Shown()->vga.Scanout(picture);
    const uint64_t p = shown.back();
    if (p >= 1 && p <= reference.pictures.size()) {
      EXPECT_TRUE(SamePicture(picture, reference.pictures[p - 1])) << "presentation " << p;
    }
    if (shown.size() == 1) controls.StepFrames(2);
    if (shown.size() == 2) controls.StepFrames(-1);
    if (shown.size() == 3) run.Quit(0);
  };
  controls.Pause();
  controls.StepChunks(1);
  EXPECT_EQ(run.Run({fifo}), 0);
  writer.join();
  EXPECT_EQ(controls.FrameCount(), 8u);
  // The step asked before the program read the count went to the first chunk, as on a file.
  EXPECT_EQ(shown, (std::vector<uint64_t>{1, 5, 3}));
  EXPECT_EQ(run.Runs(), 2u) << "the step back replays";
}

}  // namespace
}  // namespace palomire::testing
