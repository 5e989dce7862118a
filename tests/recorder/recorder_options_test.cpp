#include <gtest/gtest.h>

#include "record/recorder_options.h"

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

TEST(RecorderOptions, TheWebpVideoAndTransparentKey) {
  const RecorderOptions o =
      Parse({"a.flc", "--webp", "a.webp", "--video=a.MKV", "--rate", "25", "--video-args",
             " -g 10  -metadata title=x ", "--transparent", "auto", "--scale=640x480"});
  EXPECT_EQ(o.webp_path, "a.webp");
  EXPECT_EQ(o.video_path, "a.MKV");
  EXPECT_EQ(o.video_rate, 25u);
  EXPECT_EQ(o.video_args, (std::vector<std::string>{"-g", "10", "-metadata", "title=x"}));
  ASSERT_TRUE(o.transparent);
  EXPECT_TRUE(o.transparent->from_corners);
  EXPECT_EQ(Parse({"a.flc", "--video=a.mp4"}).video_rate, 60u);
  const RecorderOptions keyed = Parse({"a.flc", "--frames=d", "--transparent=0"});
  ASSERT_TRUE(keyed.transparent);
  EXPECT_FALSE(keyed.transparent->from_corners);
  EXPECT_EQ(keyed.transparent->index, 0);
  EXPECT_EQ(Parse({"a.flc", "--gif=a.gif", "--transparent=255"}).transparent->index, 255);
}

TEST(RecorderOptions, DoubleDashEndsTheOptions) {
  const RecorderOptions o = Parse({"--", "--passes", "x"});
  EXPECT_EQ(o.args, (std::vector<std::string>{"--passes", "x"}));
  EXPECT_EQ(o.passes, 1u);
}

// Each refusal is one line that names the option, its value as given, and why.
TEST(RecorderOptions, RefusesWhatIsNotAnOptionOrValueAndSaysWhy) {
  const struct {
    std::vector<std::string> words;
    const char* why;
  } bad[] = {
      {{"a.flc", "--speed", "5"}, "--speed: no such option (see --help)"},
      {{"a.flc", "--passes"}, "--passes: needs a value"},
      {{"a.flc", "--passes", "0"}, "--passes 0: must be 1 or more"},
      {{"a.flc", "--passes=-1"}, "--passes -1: not a whole number"},
      {{"a.flc", "--key-at", "x"}, "--key-at x: not a whole number"},
      {{"a.flc", "--max-ticks=0"}, "--max-ticks 0: must be 1 or more"},
      {{"a.flc", "--realtime=1"}, "--realtime=1: --realtime takes no value"},
      {{"a.flc", "--frames="}, "--frames \"\": needs a name"},
      {{"a.flc", "--passes", "2x"}, "--passes 2x: not a whole number"},
      {{"a.flc", "--passes", "99999999999999999999"}, "--passes 99999999999999999999: too large"},
      {{"a.flc", "--every-chunk=yes"}, "--every-chunk=yes: --every-chunk takes no value"},
      {{"a.flc", "--every-chunk"}, "--every-chunk needs --frames"},
      {{"a.flc", "--gif=a.gif", "--every-chunk"}, "--every-chunk needs --frames"},
      {{"a.flc", "--help=1"}, "--help=1: --help takes no value"},
      {{"a.flc", "--max-presentations=0"}, "--max-presentations 0: must be 1 or more"},
      {{"a.flc", "--gif"}, "--gif: needs a value"},
      {{"a.flc", "--gif="}, "--gif \"\": needs a name"},
      {{"a.flc", "--scale", "640x480"}, "--scale needs --gif, --webp or --video"},
      {{"a.flc", "--transparent", "3"}, "--transparent needs --gif, --webp or --frames"},
      {{"a.flc", "--video=a.mkv", "--transparent", "3"},
       "--transparent needs --gif, --webp or --frames"},
      {{"a.flc", "--gif=a.gif", "--transparent", "256"},
       "--transparent 256: must be an index 0 to 255, or auto"},
      {{"a.flc", "--gif=a.gif", "--transparent", "corners"},
       "--transparent corners: must be an index 0 to 255, or auto"},
      {{"a.flc", "--rate", "30"}, "--rate needs --video"},
      {{"a.flc", "--video-args="}, "--video-args needs --video"},
      {{"a.flc", "--video=a.mkv", "--rate", "0"}, "--rate 0: must be 1 or more"},
      {{"a.flc", "--video=a.mkv", "--rate", "1001"}, "--rate 1001: must be 1000 or less"},
      {{"a.flc", "--video=a.avi"}, "--video a.avi: must end in .mp4, .webm or .mkv"},
      {{"a.flc", "--video=mkv"}, "--video mkv: must end in .mp4, .webm or .mkv"},
      {{"a.flc", "--webp="}, "--webp \"\": needs a name"},
      {{"a.flc", "--gif=a.gif", "--scale", "640"}, "--scale 640: must be WxH, each side 1 to 4096"},
      {{"a.flc", "--gif=a.gif", "--scale", "x480"},
       "--scale x480: must be WxH, each side 1 to 4096"},
      {{"a.flc", "--gif=a.gif", "--scale", "0x480"},
       "--scale 0x480: must be WxH, each side 1 to 4096"},
      {{"a.flc", "--gif=a.gif", "--scale", "4097x1"},
       "--scale 4097x1: must be WxH, each side 1 to 4096"},
      {{"a.flc", "--gif=a.gif", "--scale", "64x48x2"},
       "--scale 64x48x2: must be WxH, each side 1 to 4096"},
      {{"a.flc", "--gif=a.gif", "--scale", "-6x4"},
       "--scale -6x4: must be WxH, each side 1 to 4096"},
  };
  for (const auto& [words, why] : bad) {
    const auto parsed = ParseRecorderOptions(words);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << words[1];
    EXPECT_EQ(std::get<std::string>(parsed), why);
  }
}

}  // namespace
}  // namespace palomire
