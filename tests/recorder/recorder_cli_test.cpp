// palomire-record as a user runs it: files it writes and its exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "encode/flic_builder.h"
#include "png/png_io.h"
#include "support/record_harness.h"

namespace palomire::testing {
namespace {

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

CommandRun RunRecorder(const std::string& arguments, const std::string& dir) {
  const std::string out = dir + "/stdout", err = dir + "/stderr";
  const std::string command =
      std::string(PALOMIRE_RECORD_BIN) + " " + arguments + " >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

std::vector<uint8_t> TwoFrames() {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(10);
  b.AddFrame()
      .Chunk(flic::COLOR_256, {1, 0, 5, 1, 255, 128, 0})  // entry 5: orange
      .Chunk(flic::BLACK, {});
  // A BYTE_RUN painting row 0 with colour 5 and leaving the rest black.
  std::vector<uint8_t> run = {3, 127, 5, 127, 5, 66, 5};
  run.resize(run.size() + 199, 0);
  b.AddFrame().Chunk(flic::BYTE_RUN, run);
  return b.Build();
}

TEST(RecorderCli, WritesOneIndexedPngPerFrameFromTheVgaAndATrace) {
  TempFile file(TwoFrames());
  const std::string frames = file.dir() + "/frames", trace = file.dir() + "/trace.json";
  const CommandRun run = RunRecorder(file.path() + " --frames " + frames + " --trace=" + trace, file.dir());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(frames + "/00001.png"));
  EXPECT_FALSE(std::filesystem::exists(frames + "/00003.png"));
  std::string error;
  const auto second = ReadIndexedPng(frames + "/00002.png", &error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->width, 320);
  EXPECT_EQ(second->height, 200);
  EXPECT_EQ(second->pixels[319], 5);
  EXPECT_EQ(second->pixels[320], 0);
  // DAC 63, 32, 0 widened to 8 bits.
  EXPECT_EQ(second->palette[15], 255);
  EXPECT_EQ(second->palette[16], 130);
  EXPECT_EQ(second->palette[17], 0);

  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], R"({"t":0,"event":"palette"})");
  EXPECT_EQ(lines[1], R"({"t":10,"event":"present","pass":1,"frame":1,"chunk":1,"type":4})");
  EXPECT_EQ(lines[3], R"({"t":30,"event":"present","pass":1,"frame":2,"chunk":1,"type":15})");
  EXPECT_EQ(lines[4], R"({"t":30,"event":"key"})");
  EXPECT_EQ(lines[5], R"({"t":40,"event":"exit","status":0})");
}

TEST(RecorderCli, EveryChunkWritesOnePicturePerPresentation) {
  TempFile file(TwoFrames());
  const std::string frames = file.dir() + "/f";
  ASSERT_EQ(RunRecorder(file.path() + " --every-chunk --frames=" + frames, file.dir()).status, 0);
  EXPECT_TRUE(std::filesystem::exists(frames + "/00003.png"));
  EXPECT_FALSE(std::filesystem::exists(frames + "/00004.png"));
}

TEST(RecorderCli, StatusesOfUsageErrorsAndFatalErrors) {
  TempFile file(TwoFrames());
  const CommandRun usage = RunRecorder("", file.dir());
  EXPECT_EQ(usage.status, 0);
  EXPECT_NE(usage.out.find("Usage: PALOMIRE <filename> [speed (0-256)]"), std::string::npos);

  const CommandRun bad = RunRecorder(file.path() + " --passes 0", file.dir());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1);

  const CommandRun missing = RunRecorder(file.dir() + "/none.flc", file.dir());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "File not found\n");
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace palomire::testing
