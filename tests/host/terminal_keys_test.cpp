// The terminal's control keys as its reads bring them: a key's sequence
// cut by a read is put together, and an ESC alone is Esc only after a wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/terminal_keys.h"

namespace palomire::testing {
namespace {

using A = ControlAction;
using Clock = TerminalKeys::Clock;

// 22 Right arrows, 66 bytes, read in pieces of every size from 1 to 66:
// every arrow is a seek, and none is taken for an Esc.
TEST(TerminalKeysAsRead, ASequenceCutByAReadIsPutTogether) {
  std::string burst;
  for (int i = 0; i < 22; ++i) burst += "\x1b[C";
  const Clock::time_point t0{};
  for (size_t piece = 1; piece <= burst.size(); ++piece) {
    SCOPED_TRACE(piece);
    TerminalKeys keys;
    std::vector<A> actions;
    for (size_t at = 0; at < burst.size(); at += piece) {
      keys.Add(std::string_view(burst).substr(at, piece), t0);
      for (const A action : keys.Take(t0)) actions.push_back(action);
    }
    EXPECT_EQ(actions, std::vector<A>(22, A::kSeekForward));
    EXPECT_EQ(keys.Deadline(), Clock::time_point::max()) << "bytes kept";
  }
}

TEST(TerminalKeysAsRead, ALoneEscIsTheEscKeyOnlyOnceNothingFollowedItInTime) {
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::seconds(1);
  TerminalKeys keys;
  keys.Add(".\x1b", t0);
  EXPECT_EQ(keys.Take(t0), std::vector<A>{A::kFrameForward});
  EXPECT_EQ(keys.Deadline(), t0 + TerminalKeys::kEscapeWait);
  EXPECT_EQ(keys.Take(t0 + TerminalKeys::kEscapeWait - std::chrono::milliseconds(1)),
            std::vector<A>{});
  EXPECT_EQ(keys.Take(t0 + TerminalKeys::kEscapeWait), std::vector<A>{A::kQuit});
  EXPECT_EQ(keys.Deadline(), Clock::time_point::max());

  // The rest of an arrow within the wait: the arrow.
  keys.Add("\x1b", t0);
  EXPECT_EQ(keys.Take(t0), std::vector<A>{});
  keys.Add("[D", t0 + TerminalKeys::kEscapeWait / 2);
  EXPECT_EQ(keys.Take(t0 + TerminalKeys::kEscapeWait / 2), std::vector<A>{A::kSeekBack});

  // A sequence that never ends is dropped after the wait, and the keys
  // after it count.
  keys.Add("\x1b[1;", t0);
  EXPECT_EQ(keys.Take(t0 + TerminalKeys::kEscapeWait), std::vector<A>{});
  keys.Add(" ", t0 + TerminalKeys::kEscapeWait);
  EXPECT_EQ(keys.Take(t0 + TerminalKeys::kEscapeWait), std::vector<A>{A::kTogglePause});
}

}  // namespace
}  // namespace palomire::testing
