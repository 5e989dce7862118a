// The page's host, natively, under the verbs of a page of the test's own.
// As in a browser, the page's verbs come only while the program has given
// the thread back: held, at a display refresh, or at the break a long turn
// takes while a step or a replay runs ahead (each stop on the way costs the
// page some time). What the host hands the page to paint is checked, with
// the stop it names, against the recorder's plain run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "controls/controls_fixtures.h"
#include "controls/controls_harness.h"
#include "controls/verb_driver.h"
#include "machine/vga_rgba.h"
#include "support/record_harness.h"
#include "web/page_calls.h"
#include "web/web_host.h"

namespace palomire::testing {

class Page;
Page* g_page = nullptr;  // the page the web host runs in, while a test drives it

class Page : public DrivenRun {
 public:
  static constexpr double kRefreshMs = 1000.0 / 60;

  // Each stop of a run ahead costs the page `stop_ms` (a turn of 10 ms or
  // more breaks at the stop that ends it); 0: a random time up to 12 ms.
  Page(const Reference& reference, std::vector<Action> actions, const std::string& name,
       uint64_t seed, double stop_ms)
      : frame_count_(reference.frame_count),
        random_(seed),
        stop_ms_(stop_ms),
        engine_(reference, std::move(actions), name, *this) {}

  void Drive(const std::string& path) {
    g_page = this;
    host_.TrackChanges(false);
    const int status = host_.Run({path});
    g_page = nullptr;
    engine_.Finish(status, true);
  }

  // The page's side of page_calls.h.
  double NowMs() const { return now_ms_; }

  void Stopped(bool frame_end, int pass, int frame, int chunk, int type, double ticks,
               double presentation, int next) {
    PlaybackStop stop;
    stop.frame_end = frame_end;
    stop.pass = pass;
    stop.frame = frame;
    stop.chunk = chunk;
    stop.type = uint16_t(type);
    stop.ticks = uint64_t(ticks);
    stop.presentation = uint64_t(presentation);
    stop.frames_done = uint64_t(pass - 1) * frame_count_ + uint64_t(frame) - (frame_end ? 0 : 1);
    // A stop before the last one begins a fresh run: a replay.
    if (std::make_pair(stop.presentation, stop.frames_done) <
        std::make_pair(last_.presentation, last_.frames_done)) {
      ++runs_;
    }
    last_ = stop;
    const auto decided = PlaybackNext(next);
    // Playing costs nothing, as on the recorder's virtual time: the ticks of
    // a slow page would be the program's own decoding time.
    if (decided == PlaybackNext::kRunAhead || decided == PlaybackNext::kReplay) {
      now_ms_ += stop_ms_ > 0 ? stop_ms_ : std::uniform_real_distribution<double>(0, 12)(random_);
    }
    engine_.Stopped(stop, decided);
  }

  void Yield(page::YieldUntil until, double delay_ms) {
    if (!started_) {
      // Paused from the start, as the core's runs are.
      started_ = true;
      Controls().Pause();
      host_.Wake();
      return;
    }
    switch (until) {
      case page::kWoken:
        engine_.Held();
        break;
      case page::kNextRefresh:
        now_ms_ = std::ceil((now_ms_ + delay_ms) / kRefreshMs) * kRefreshMs;
        engine_.Opportunity(Moment::kWait);
        break;
      case page::kSoon:
        now_ms_ += 0.1;
        engine_.Opportunity(Moment::kRunAheadStop);
        break;
    }
  }

  // DrivenRun: what the page does with the host.
  PlaybackControls& Controls() override { return *host_.Controls(); }
  void Wake() override { host_.Wake(); }
  void PressKey(Keystroke key) override {
    host_.PressKey(key);
    if (Controls().Paused()) Controls().Resume();  // the program sees the key, and ends
    host_.Wake();
  }
  void Quit(int /*status*/) override { host_.Quit(); }
  bool Shows(const ScanoutImage& picture) override {
    host_.TakePicture();
    if (host_.Width() != picture.width || host_.Height() != picture.height) return false;
    const std::array<uint8_t, 768> palette = DacToRgb8(picture.dac);
    if (std::memcmp(host_.Palette(), palette.data(), palette.size()) != 0) return false;
    const uint8_t* rgba = host_.Pixels();
    for (size_t i = 0; i < size_t(picture.width) * size_t(picture.height); ++i, rgba += 4) {
      const uint8_t* rgb = &palette[3 * size_t(picture.pixels[i])];
      if (std::memcmp(rgba, rgb, 3) != 0 || rgba[3] != 0xFF) return false;
    }
    return true;
  }
  uint64_t Runs() override { return runs_; }

 private:
  uint32_t frame_count_;
  std::mt19937_64 random_;
  double stop_ms_;
  VerbEngine engine_;
  WebHost host_;
  double now_ms_ = 0;
  bool started_ = false;
  PlaybackStop last_;
  uint64_t runs_ = 1;
};

namespace {

constexpr uint32_t kFrames = 8;  // BlockAnimation's
constexpr uint64_t kReferencePasses = 20;
constexpr uint64_t kFirstSeed = 250'000;
constexpr double kEveryStopBreaks = 11;  // ms a stop: every turn ends at the stop after it

// A tenth of the core's: each stop shown is checked in the page's RGBA.
int SequenceCount() {
  const char* count = std::getenv("PALOMIRE_VERB_SEQUENCES");
  return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) / 10 + 1 : 100;
}

class PageVerbs : public ::testing::Test {
 protected:
  void SetUp() override {
    reference_ = RecordReference(file_.path(), kReferencePasses);
    ASSERT_EQ(reference_.frame_count, kFrames);
  }

  void Drive(std::vector<Action> actions, const std::string& name, uint64_t seed, double stop_ms) {
    Page page(reference_, std::move(actions), name, seed, stop_ms);
    page.Drive(file_.path());
  }

  TempFile file_{BlockAnimation(200), "blocks.fli"};
  Reference reference_;
};

// Held at the end of frame 6, "Previous frame" replays towards frame 5; in
// the turn break at the replay's end of frame 3, the seek bar asks for
// frame 3: the page must then paint that run's picture under that name.
TEST_F(PageVerbs, SeekToTheFrameAReplayStandsAtInATurnBreak) {
  Drive({{Moment::kHold, {Verb::kSeekInPass, 6}},
         {Moment::kHold, {Verb::kStepFrames, -1}},
         {Moment::kRunAheadStop,
          {Verb::kSeekInPass, 3},
          0,
          [](const Situation& now) {
            return now.runs == 2 && now.stop.frame_end && now.stop.frames_done == 3;
          }}},
        "SeekToTheFrameAReplayStandsAtInATurnBreak", 1, kEveryStopBreaks);
}

// A key pressed right after "Previous frame" ends the program once the
// replay has landed.
TEST_F(PageVerbs, KeyRightAfterPreviousFrame) {
  Drive({{Moment::kHold, {Verb::kSeekInPass, 6}},
         {Moment::kHold, {Verb::kStepFrames, -1}},
         {Moment::kAtOnce, {Verb::kKey}}},
        "KeyRightAfterPreviousFrame", 1, kEveryStopBreaks);
}

TEST_F(PageVerbs, SeededSequencesAgreeWithTheRecorder) {
  const std::vector<Moment> moments = {Moment::kHold,         Moment::kHold, Moment::kRunAheadStop,
                                       Moment::kRunAheadStop, Moment::kWait, Moment::kAtOnce};
  const int count = SequenceCount();
  for (int i = 0; i < count && !HasFailure(); ++i) {
    const uint64_t seed = kFirstSeed + uint64_t(i);
    std::mt19937_64 random(seed);
    const int verbs = int(std::uniform_int_distribution<int>(3, 14)(random));
    Drive(RandomActions(random, kFrames, verbs, moments), "page seed " + std::to_string(seed), seed,
          0);
  }
}

}  // namespace
}  // namespace palomire::testing

// The page the web host calls (web/page_calls.h): the test's.
namespace palomire::page {

double NowMs() {
  return testing::g_page->NowMs();
}

void VideoModeSet(bool /*graphics*/) {}

void Stopped(bool frame_end, int pass, int frame, int chunk, int type, double ticks,
             double presentation, int next) {
  testing::g_page->Stopped(frame_end, pass, frame, chunk, type, ticks, presentation, next);
}

void YieldToBrowser(YieldUntil until, double delay_ms) {
  testing::g_page->Yield(until, delay_ms);
}

}  // namespace palomire::page
