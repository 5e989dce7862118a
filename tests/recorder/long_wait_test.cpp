// Long waits on the virtual clock cost what short ones do: the ticks of a
// wait are delivered together, and a key or a limit inside a wait still
// falls on its own tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player_fixtures.h"
#include "record/recorder.h"
#include "support/record_harness.h"

namespace palomire {
namespace {

using testing::BlackFrames;

// The trace of one in-process run; `batching` off steps the clock tick by tick.
std::vector<TraceEvent> Trace(const std::string& path, RecorderOptions options,
                              bool batching = true) {
  options.args.insert(options.args.begin(), path);
  Recorder recorder(std::move(options));
  recorder.GetMachine().SetTickBatching(batching);
  EXPECT_EQ(recorder.Run(), 0);
  return recorder.Events();
}

std::string Line(const TraceEvent& e) {
  static const char* const kKinds[] = {"present", "palette", "key", "exit"};
  std::string line = kKinds[e.kind];
  if (e.kind == TraceEvent::kPresent) {
    line += ' ' + std::to_string(e.pass) + '.' + std::to_string(e.frame) + '.' +
            std::to_string(e.chunk);
  }
  return line + " at " + std::to_string(e.t);
}

std::vector<std::string> Lines(const std::vector<TraceEvent>& events) {
  std::vector<std::string> lines;
  for (const TraceEvent& e : events) lines.push_back(Line(e));
  return lines;
}

// One BLACK chunk at the longest speed there is: each wait is 2^31 - 1 ticks.
TEST(LongWait, TheLongestSpeedPlaysTwoPassesAndStopsAtAPresentationAtOnce) {
  const testing::TempFile file(BlackFrames(1, 1, 0x7FFFFFFF).Build());
  constexpr uint64_t kWait = 0x7FFFFFFF;

  RecorderOptions one;
  one.max_presentations = 1;
  EXPECT_EQ(Lines(Trace(file.path(), one)),
            (std::vector<std::string>{"present 1.1.1 at " + std::to_string(kWait),
                                      "exit at " + std::to_string(kWait)}));

  // Pass 1: the chunk's wait, the pass's wait; pass 2 the same, with the key
  // pressed after it, before its last wait.
  RecorderOptions two;
  two.passes = 2;
  EXPECT_EQ(Lines(Trace(file.path(), two)),
            (std::vector<std::string>{"present 1.1.1 at " + std::to_string(kWait),
                                      "present 2.1.1 at " + std::to_string(3 * kWait),
                                      "key at " + std::to_string(3 * kWait),
                                      "exit at " + std::to_string(4 * kWait)}));
}

// Waits long enough to be delivered in runs and short enough to step tick by
// tick: every option that ends or keys a run lands where single ticks put it.
TEST(LongWait, RunsOfTicksTraceWhatSingleTicksTrace) {
  const testing::TempFile file(BlackFrames(2, 2, 250'000).Build());
  struct Case {
    const char* what;
    RecorderOptions options;
  };
  std::vector<Case> cases(5);
  cases[0].what = "two passes";
  cases[0].options.passes = 2;
  cases[1].what = "a key inside the first wait";
  cases[1].options.key_at = 123'457;
  cases[2].what = "a key inside a pass's last wait";
  cases[2].options.key_at = 1'111'111;
  cases[3].what = "a limit inside a wait";
  cases[3].options.max_ticks = 654'321;
  cases[3].options.passes = 9;
  cases[4].what = "a limit of presentations";
  cases[4].options.max_presentations = 3;
  cases[4].options.passes = 9;
  for (const Case& c : cases) {
    const std::vector<TraceEvent> single = Trace(file.path(), c.options, false);
    ASSERT_GE(single.size(), 2u) << c.what;
    EXPECT_EQ(Lines(Trace(file.path(), c.options)), Lines(single)) << c.what;
  }
}

}  // namespace
}  // namespace palomire
