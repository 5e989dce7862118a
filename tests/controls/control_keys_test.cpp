// What the keys of the terminal and the window's bar stand for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_keys.h"
#include "window/control_bar.h"

namespace palomire::testing {
namespace {

struct TerminalCase {
  const char* name;
  std::string bytes;
  std::vector<ControlAction> actions;  // one per key, in order
};

void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalKeys : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalKeys, ReadAsTheKeysTyped) {
  const TerminalCase& c = GetParam();
  std::string_view rest = c.bytes;
  std::vector<ControlAction> actions;
  while (!rest.empty()) {
    size_t used = 0;
    actions.push_back(TerminalKey(rest, used));
    ASSERT_GE(used, 1u);
    ASSERT_LE(used, rest.size());
    rest.remove_prefix(used);
  }
  EXPECT_EQ(actions, c.actions);
}

using A = ControlAction;
INSTANTIATE_TEST_SUITE_P(
    Bytes, TerminalKeys,
    ::testing::Values(
        TerminalCase{
            "Characters",
            " p.,<>[]iqx",
            {A::kTogglePause, A::kTogglePause, A::kFrameForward, A::kFrameBack, A::kChunkBack,
             A::kChunkForward, A::kSlower, A::kFaster, A::kToggleInfo, A::kQuit, A::kNone}},
        TerminalCase{"Arrows",
                     "\x1b[C\x1b[D\x1bOC\x1b[1;2D",
                     {A::kSeekForward, A::kSeekBack, A::kSeekForward, A::kSeekBack}},
        TerminalCase{"Home",
                     "\x1b[H\x1bOH\x1b[1~\x1b[7~",
                     {A::kRestart, A::kRestart, A::kRestart, A::kRestart}},
        TerminalCase{"Backspace", "\x7f\x08", {A::kNormalSpeed, A::kNormalSpeed}},
        TerminalCase{"LoneEscape", "\x1b", {A::kQuit}},
        TerminalCase{"AltWithAKey", "\x1bq.", {A::kNone, A::kFrameForward}},
        TerminalCase{"PageKeysAndEnter",
                     "\x1b[5~\x1b[6~\r\n",
                     {A::kPreviousFile, A::kNextFile, A::kNextFile, A::kNextFile}},
        TerminalCase{"OtherSequences", "\x1b[2~\x1b[A.", {A::kNone, A::kNone, A::kFrameForward}},
        TerminalCase{"CutShort", "\x1b[1;", {A::kNone}}),
    [](const auto& info) { return std::string(info.param.name); });

// While more may come, an ESC or a sequence at the end of the bytes read
// so far is the start of a key and takes nothing; the keys before it are
// taken as they are.
TEST(TerminalKey, TheStartOfAKeyAtTheEndWaitsWhileMoreMayCome) {
  for (const std::string_view start : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b[5"}) {
    size_t used = 9;
    EXPECT_EQ(TerminalKey(start, used, true), ControlAction::kNone) << start.substr(1);
    EXPECT_EQ(used, 0u) << start.substr(1);
  }
  size_t used = 0;
  EXPECT_EQ(TerminalKey("\x1b[C\x1b", used, true), ControlAction::kSeekForward);
  EXPECT_EQ(used, 3u);
  EXPECT_EQ(TerminalKey(".\x1b", used, true), ControlAction::kFrameForward);
  EXPECT_EQ(used, 1u);
  EXPECT_EQ(TerminalKey("\x1bq", used, true), ControlAction::kNone);  // Alt+q: whole
  EXPECT_EQ(used, 2u);
}

// The bar of a 960x720 picture: 30 pixels high along its bottom; the seek
// bar's first and last columns stand for the first and last frame.
TEST(ControlBar, PartsAndSeekColumns) {
  const PictureRect picture{160, 0, 960, 720};
  const BarLayout bar = LayOutBar(picture, 20);
  EXPECT_EQ(bar.bar.y, 690);
  EXPECT_EQ(bar.bar.h, 30);
  EXPECT_EQ(HitBar(bar, 170, 689), BarPart::kOutside);
  EXPECT_EQ(HitBar(bar, 170, 700), BarPart::kPlay);
  EXPECT_EQ(HitBar(bar, 160 + 45, 700), BarPart::kBack);
  EXPECT_EQ(HitBar(bar, 160 + 75, 719), BarPart::kForward);
  EXPECT_EQ(HitBar(bar, bar.seek.x, 700), BarPart::kSeek);
  EXPECT_EQ(HitBar(bar, bar.speed.x, 700), BarPart::kSpeed);
  EXPECT_EQ(HitBar(bar, 160 + 960, 700), BarPart::kOutside);
  EXPECT_GT(bar.seek.w, 300);
  EXPECT_LE(bar.label.x + bar.label.w, 160 + 960);

  EXPECT_EQ(SeekFrameAt(bar, bar.seek.x, 1000), 1u);
  EXPECT_EQ(SeekFrameAt(bar, bar.seek.x + bar.seek.w - 1, 1000), 1000u);
  EXPECT_EQ(SeekFrameAt(bar, bar.seek.x - 50, 1000), 1u);
  EXPECT_EQ(SeekFrameAt(bar, bar.seek.x + bar.seek.w / 2, 2), 2u);
  EXPECT_EQ(SeekFrameAt(bar, bar.seek.x, 0), 0u);
  EXPECT_EQ(SeekColumn(bar, 1000, 1000), bar.seek.x + bar.seek.w);
  EXPECT_EQ(SeekColumn(bar, 0, 1000), bar.seek.x);
}

}  // namespace
}  // namespace palomire::testing
