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
  const RecorderOptions o = Parse({"--passes", "3", "a.flc", "--key-at=40", "-5", "--frames",
                                   "out", "--every-chunk", "--trace=t.json", "--realtime",
                                   "--max-ticks", "9"});
  EXPECT_EQ(o.args, (std::vector<std::string>{"a.flc", "-5"}));
  EXPECT_EQ(o.passes, 3u);
  EXPECT_EQ(o.key_at, 40u);
  EXPECT_EQ(o.frames_dir, "out");
  EXPECT_TRUE(o.every_chunk);
  EXPECT_EQ(o.trace_path, "t.json");
  EXPECT_TRUE(o.realtime);
  EXPECT_EQ(o.max_ticks, 9u);
}

TEST(RecorderOptions, DoubleDashEndsTheOptions) {
  const RecorderOptions o = Parse({"--", "--passes", "x"});
  EXPECT_EQ(o.args, (std::vector<std::string>{"--passes", "x"}));
  EXPECT_EQ(o.passes, 1u);
}

TEST(RecorderOptions, RefusesWhatIsNotAnOptionOrValue) {
  const std::vector<std::vector<std::string>> bad = {
      {"a.flc", "--speed", "5"},  {"a.flc", "--passes"},        {"a.flc", "--passes", "0"},
      {"a.flc", "--passes=-1"},   {"a.flc", "--key-at", "x"},   {"a.flc", "--max-ticks=0"},
      {"a.flc", "--realtime=1"},  {"a.flc", "--frames="},       {"a.flc", "--passes", "2x"},
      {"a.flc", "--every-chunk=yes"}};
  for (const auto& words : bad) {
    const auto parsed = ParseRecorderOptions(words);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << words[1];
    EXPECT_EQ(std::get<std::string>(parsed).find('\n'), std::string::npos) << "one line";
  }
}

}  // namespace
}  // namespace palomire
