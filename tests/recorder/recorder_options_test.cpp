#include <gtest/gtest.h>

#include "host/recorder_options.h"

namespace palomire {
namespace {

RecorderOptions Parse(std::vector<std::string> words) {
  auto parsed = ParseRecorderOptions(words);
  EXPECT_TRUE(std::holds_alternative<RecorderOptions>(parsed)) << "refused";
  return std::holds_alternative<RecorderOptions>(parsed) ? std::get<RecorderOptions>(parsed)
                                                         : RecorderOptions{};
}

TEST(RecorderOptions, BothOptionFormsAndArgumentsInAnyOrder) {
  const RecorderOptions o =
      Parse({"--passes", "3", "a.flc", "--key-at=40", "-5", "--frames", "out", "--every-chunk",
             "--trace=t.json", "--realtime", "--max-ticks", "9", "--max-presentations=12", "--gif",
             "a.gif", "--scale", "640x480"});
  EXPECT_EQ(o.args, (std::vector<std::string>{"a.flc", "-5"}));
  EXPECT_EQ(o.passes, 3u);
  EXPECT_EQ(o.key_at, 40u);
  EXPECT_EQ(o.frames_dir, "out");
  EXPECT_TRUE(o.every_chunk);
  EXPECT_EQ(o.trace_path, "t.json");
  EXPECT_TRUE(o.realtime);
  EXPECT_EQ(o.max_ticks, 9u);
  EXPECT_EQ(o.max_presentations, 12u);
  EXPECT_EQ(o.gif_path, "a.gif");
  EXPECT_EQ(o.gif_width, 640);
  EXPECT_EQ(o.gif_height, 480);
  EXPECT_FALSE(o.help || o.version);
  EXPECT_TRUE(Parse({"a.flc", "--help"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_EQ(Parse({"--gif=a.gif", "--scale=4096x1"}).gif_width, 4096);
}

TEST(RecorderOptions, DoubleDashEndsTheOptions) {
  const RecorderOptions o = Parse({"--", "--passes", "x"});
  EXPECT_EQ(o.args, (std::vector<std::string>{"--passes", "x"}));
  EXPECT_EQ(o.passes, 1u);
}

TEST(RecorderOptions, RefusesWhatIsNotAnOptionOrValue) {
  const std::vector<std::vector<std::string>> bad = {{"a.flc", "--speed", "5"},
                                                     {"a.flc", "--passes"},
                                                     {"a.flc", "--passes", "0"},
                                                     {"a.flc", "--passes=-1"},
                                                     {"a.flc", "--key-at", "x"},
                                                     {"a.flc", "--max-ticks=0"},
                                                     {"a.flc", "--realtime=1"},
                                                     {"a.flc", "--frames="},
                                                     {"a.flc", "--passes", "2x"},
                                                     {"a.flc", "--every-chunk=yes"},
                                                     {"a.flc", "--every-chunk"},
                                                     {"a.flc", "--gif=a.gif", "--every-chunk"},
                                                     {"a.flc", "--help=1"},
                                                     {"a.flc", "--max-presentations=0"},
                                                     {"a.flc", "--gif"},
                                                     {"a.flc", "--gif="},
                                                     {"a.flc", "--scale", "640x480"},
                                                     {"a.flc", "--gif=a.gif", "--scale", "640"},
                                                     {"a.flc", "--gif=a.gif", "--scale", "x480"},
                                                     {"a.flc", "--gif=a.gif", "--scale", "0x480"},
                                                     {"a.flc", "--gif=a.gif", "--scale", "4097x1"},
                                                     {"a.flc", "--gif=a.gif", "--scale", "64x48x2"},
                                                     {"a.flc", "--gif=a.gif", "--scale", "-6x4"}};
  for (const auto& words : bad) {
    const auto parsed = ParseRecorderOptions(words);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << words[1];
    EXPECT_EQ(std::get<std::string>(parsed).find('\n'), std::string::npos) << "one line";
  }
}

}  // namespace
}  // namespace palomire
