// palomire-record --start-at: what it writes from that frame on is the tail
// of a plain run's, file for file and line for line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "controls/controls_fixtures.h"
#include "support/file_text.h"
#include "support/record_harness.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace palomire::testing {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct StartCase {
  int height;
  int start_at;
  bool every_chunk;
  size_t files;        // written from there on, of 3 passes of 8 frames or 11 presentations
  bool piped = false;  // the run with --start-at reads the file from a pipe
};

class StartAt : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartAt, FramesAndTraceAreThePlainRunsTail) {
  const StartCase c = GetParam();
  TempFile file(BlockAnimation(c.height), c.height == 200 ? "blocks.fli" : "blocks.flc");
  auto record = [&](const std::string& name, const std::string& extra, bool piped) {
    const std::string input = piped ? "/dev/stdin" : file.path();
    const std::string command =
        (piped ? "cat " + file.path() + " | " : std::string()) + std::string(PALOMIRE_RECORD_BIN) +
        " " + input + " --passes 3 --frames " + file.dir() + "/" + name + " --trace " + file.dir() +
        "/" + name + ".jsonl" + (c.every_chunk ? " --every-chunk" : "") + extra;
    const ShellRun run = RunShell(command);
    EXPECT_EQ(run.status, 0) << command << "\n" << run.err;
  };
  record("plain", "", false);
  record("tail", " --start-at " + std::to_string(c.start_at), c.piped);
  ASSERT_FALSE(HasFailure());

  const std::vector<std::string> plain = TempDir::NamesIn(file.dir() + "/plain");
  const std::vector<std::string> tail = TempDir::NamesIn(file.dir() + "/tail");
  ASSERT_EQ(tail.size(), c.files);
  ASSERT_LE(tail.size(), plain.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), plain.end() - tail.size()))
      << "the files keep a whole run's numbers";
  for (const std::string& name : tail) {
    EXPECT_EQ(ReadFile(file.dir() + "/tail/" + name), ReadFile(file.dir() + "/plain/" + name))
        << name;
  }

  const std::vector<std::string> whole = LinesOf(ReadFile(file.dir() + "/plain.jsonl"));
  const std::vector<std::string> lines = LinesOf(ReadFile(file.dir() + "/tail.jsonl"));
  ASSERT_FALSE(lines.empty());
  ASSERT_LE(lines.size(), whole.size());
  EXPECT_TRUE(std::equal(lines.begin(), lines.end(), whole.end() - lines.size()));
  const auto present = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("\"present\"") != std::string::npos;
  });
  ASSERT_NE(present, lines.end());
  const int pass = (c.start_at - 1) / 8 + 1, frame = (c.start_at - 1) % 8 + 1;
  EXPECT_NE(present->find("\"pass\":" + std::to_string(pass) +
                          ",\"frame\":" + std::to_string(frame) + ",\"chunk\":1,"),
            std::string::npos)
      << *present;
}

// Frame 4 follows frame 3's two chunks and frame 1's palette; frame 13 is
// the second pass's fifth, with the second palette.
INSTANTIATE_TEST_SUITE_P(Frames, StartAt,
                         ::testing::Values(StartCase{200, 4, false, 21},
                                           StartCase{400, 13, false, 12},
                                           StartCase{400, 4, true, 33 - 5},
                                           StartCase{200, 1, false, 24},
                                           StartCase{200, 4, false, 21, true}),
                         [](const auto& info) {
                           const StartCase& c = info.param;
                           return "Height" + std::to_string(c.height) + "Frame" +
                                  std::to_string(c.start_at) + (c.every_chunk ? "EveryChunk" : "") +
                                  (c.piped ? "Piped" : "");
                         });

// Two passes of 8 frames end with frame 16: a start after it is refused
// with the frame count, the status of a command line that cannot be
// carried out, and nothing written but the exit.
TEST(StartAt, PastTheLastFrameOfEveryPassIsRefused) {
  TempFile file(BlockAnimation(200), "blocks.fli");
  const std::string trace = file.dir() + "/trace.jsonl";
  for (const int start_at : {16, 17}) {
    SCOPED_TRACE(start_at);
    const std::string frames = file.dir() + "/frames" + std::to_string(start_at);
    const ShellRun run =
        RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + file.path() + " --passes 2 --start-at " +
                 std::to_string(start_at) + " --frames " + frames + " --trace " + trace);
    if (start_at == 16) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(TempDir::NamesIn(frames), std::vector<std::string>{"00016.png"});
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "palomire-record: --start-at 17 is past the last frame: " + file.path() +
                           " has 8 frames, 16 in 2 passes\n");
    EXPECT_TRUE(TempDir::NamesIn(frames).empty());
    const std::vector<std::string> lines = LinesOf(ReadFile(trace));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"event\":\"exit\",\"status\":2"), std::string::npos) << lines[0];
  }
  const ShellRun one_pass =
      RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + file.path() + " --start-at 1000");
  EXPECT_EQ(one_pass.status, 2);
  EXPECT_EQ(one_pass.err, "palomire-record: --start-at 1000 is past the last frame: " +
                              file.path() + " has 8 frames\n");
}

}  // namespace
}  // namespace palomire::testing
