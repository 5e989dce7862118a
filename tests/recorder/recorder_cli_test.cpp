// palomire-record as a user runs it: files it writes and its exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "encode/flic_builder.h"
#include "png/png_io.h"
#include "support/record_harness.h"
#include "support/shell_run.h"

namespace palomire::testing {
namespace {

ShellRun RunRecorder(const std::string& arguments) {
  return RunShell(std::string(PALOMIRE_RECORD_BIN) + " " + arguments);
}

// The same under a file-size limit of `blocks` x 512 bytes, the signal that
// would kill it at the limit ignored, so the write itself fails.
ShellRun RunRecorderWithSizeLimit(int blocks, const std::string& arguments) {
  return RunShell("ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; exec " +
                  PALOMIRE_RECORD_BIN + " " + arguments);
}

int Lines(const std::string& text) {
  return int(std::count(text.begin(), text.end(), '\n'));
}

const std::string kDemo = std::string(PALOMIRE_SOURCE_DIR) + "/samples/demo.fli";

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
  const ShellRun run = RunRecorder(file.path() + " --frames " + frames + " --trace=" + trace);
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
  ASSERT_EQ(RunRecorder(file.path() + " --every-chunk --frames=" + frames).status, 0);
  EXPECT_TRUE(std::filesystem::exists(frames + "/00003.png"));
  EXPECT_FALSE(std::filesystem::exists(frames + "/00004.png"));
}

TEST(RecorderCli, StatusesOfUsageErrorsAndFatalErrors) {
  TempFile file(TwoFrames());
  const ShellRun usage = RunRecorder("");
  EXPECT_EQ(usage.status, 0);
  EXPECT_NE(usage.out.find("Usage: PALOMIRE <filename> [speed (0-256)]"), std::string::npos);

  const ShellRun bad = RunRecorder(file.path() + " --passes 0");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "palomire-record: --passes 0: must be 1 or more\n");
  EXPECT_EQ(bad.out, "");

  // A speed that is no number plays with no delay, as the player takes it,
  // and says so after the run; status and frames are the player's.
  const std::string frames = file.dir() + "/frames";
  const ShellRun not_a_number = RunRecorder(file.path() + " fast --frames " + frames);
  EXPECT_EQ(not_a_number.status, 0);
  EXPECT_EQ(not_a_number.err,
            "palomire-record: speed \"fast\" is not a number; played with no delay\n");
  EXPECT_TRUE(std::filesystem::exists(frames + "/00002.png"));
  // After "--" an option's name is a speed like any word; no word of options
  // that count only first, which the recorder does not have.
  const ShellRun after_dashes = RunRecorder(file.path() + " -- --version");
  EXPECT_EQ(after_dashes.status, 0);
  EXPECT_EQ(after_dashes.err,
            "palomire-record: speed \"--version\" is not a number; played with no delay\n");

  // The program's line, then the recorder's naming the file and why.
  const ShellRun missing = RunRecorder(file.dir() + "/none.flc");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "File not found\npalomire-record: " + file.dir() +
                             "/none.flc: No such file or directory\n");
  EXPECT_EQ(missing.out, "");
}

// A file of another size: refused as the DOS program refuses it, then one
// line naming its size and the option; with the option it plays at its size.
TEST(RecorderCli, OtherSizesAreRefusedWithANoticeAndPlayWithAnySize) {
  FlicBuilder b(flic::kFlcMagic, 240);
  b.Set16(flic::kHeaderWidth, 240);
  b.AddFrame().Chunk(flic::BLACK, {});
  const TempFile file(b.Build(), "unit.flc");
  const ShellRun refused = RunRecorder(file.path());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "Unsupported resolution\npalomire-record: " + file.path() +
                             " is 240x240, which the DOS player does not show; --any-size plays "
                             "it\n");
  const std::string frames = file.dir() + "/frames";
  const ShellRun played = RunRecorder(file.path() + " --any-size --frames " + frames);
  EXPECT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(played.err, "");
  std::string error;
  const std::optional<IndexedImage> picture = ReadIndexedPng(frames + "/00001.png", &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(std::tie(picture->width, picture->height), std::make_tuple(240, 240));
}

TEST(RecorderCli, HelpAndVersionOnStdoutRunNothing) {
  TempFile file(TwoFrames());
  const std::string trace = file.dir() + "/trace.json";
  const ShellRun help = RunRecorder(file.path() + " --trace " + trace + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: palomire-record FILE", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--max-presentations N"), std::string::npos);
  EXPECT_NE(help.out.find("--gif OUT.gif"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_FALSE(std::filesystem::exists(trace));

  const ShellRun version = RunRecorder("--version");
  EXPECT_EQ(version.status, 0);
  // "palomire-record X.Y.Z"
  const std::string prefix = "palomire-record ";
  ASSERT_EQ(version.out.rfind(prefix, 0), 0u) << version.out;
  const std::string number = version.out.substr(prefix.size());
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
  EXPECT_EQ(number.find_first_not_of("0123456789."), number.size() - 1) << number;
  EXPECT_EQ(number.back(), '\n');

  // A full stdout is no success.
  EXPECT_EQ(RunShell(std::string("(") + PALOMIRE_RECORD_BIN + " --help >/dev/full)").status, 1);
}

TEST(RecorderCli, BadGifArgumentsAreRefusedWithStatus2) {
  TempFile file(TwoFrames());
  for (const std::string bad : {"--scale 640x480", "--gif", "--gif=", "--gif x.gif --scale 0x480",
                                "--gif x.gif --scale 640", "--gif x.gif --scale 640x480x2",
                                "--gif x.gif --scale 5000x400", "--max-presentations 0"}) {
    const ShellRun run = RunRecorder(file.path() + " " + bad);
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_EQ(Lines(run.err), 1) << bad;
    EXPECT_FALSE(std::filesystem::exists(file.dir() + "/x.gif")) << bad;
  }
}

// An export that cannot be written whole: one line, status 1, and no file
// left, neither under its name nor under the name it was written to.
TEST(RecorderCli, AnExportWriteFailureLeavesNoPartialFile) {
  for (const char* option : {"--gif", "--webp", "--video"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    const std::string out =
        dir.File(std::string("demo.") + (option[2] == 'v' ? "mkv" : option + 2));
    const std::string missing_dir = dir.File("none/" + out.substr(out.rfind('/') + 1));
    struct Failure {
      const char* name;
      ShellRun run;
    };
    std::vector<Failure> failures = {
        {"file-size limit", RunRecorderWithSizeLimit(40, kDemo + " " + option + " " + out)},
        {"missing folder", RunRecorder(kDemo + " " + option + " " + missing_dir)},
    };
    if (option[2] != 'v') {
      failures.push_back({"full device", RunRecorder(kDemo + " " + option + " /dev/full")});
    }
    for (const Failure& f : failures) {
      SCOPED_TRACE(f.name);
      EXPECT_EQ(f.run.status, 1);
      EXPECT_EQ(Lines(f.run.err), 1) << f.run.err;
      EXPECT_EQ(f.run.err.rfind("palomire-record: cannot write ", 0), 0u) << f.run.err;
      EXPECT_EQ(dir.Names(), std::vector<std::string>{});
    }
    // A run that fails for its own reasons writes no file either.
    const ShellRun missing = RunRecorder(dir.File("none.flc") + " " + option + " " + out);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("File not found\n", 0), 0u) << missing.err;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
  }
}

TEST(RecorderCli, TraceWriteErrorsAreReported) {
  TempDir dir;
  const ShellRun full = RunRecorder(kDemo + " --trace /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "palomire-record: cannot write /dev/full: No space left on device\n");
  // Cut in the middle of a line by a limit of 2048 bytes.
  const std::string trace = dir.File("trace.json");
  const ShellRun cut = RunRecorderWithSizeLimit(4, kDemo + " --trace " + trace);
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "palomire-record: cannot write " + trace + ": File too large\n");
  EXPECT_EQ(std::filesystem::file_size(trace), 2048u);
}

// Frames are written only into a folder that holds none: an earlier run's
// 00004.png after a 3-frame file would pass for part of the new set.
TEST(RecorderCli, FramesGoOnlyIntoAFolderWithoutFrames) {
  TempFile file(TwoFrames());
  const std::string frames = file.dir() + "/frames";
  struct Command {
    const char* name;
    std::string line;
  };
  const Command commands[] = {
      {"recorder", std::string(PALOMIRE_RECORD_BIN) + " " + file.path() + " --frames " + frames},
      {"renderer",
       std::string(PALOMIRE_RENDER_DEMO_BIN) + " " + frames + " --height 200 --frames 2"},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    std::filesystem::remove_all(frames);
    std::filesystem::create_directories(frames);
    std::ofstream(frames + "/notes.txt") << "not a frame\n";
    ASSERT_EQ(RunShell(command.line).status, 0);
    EXPECT_TRUE(std::filesystem::exists(frames + "/00002.png"));
    std::ofstream(frames + "/00090.png") << "an earlier run's\n";
    const auto before = std::filesystem::last_write_time(frames + "/00001.png");
    const ShellRun again = RunShell(command.line);
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(Lines(again.err), 1) << again.err;
    EXPECT_NE(again.err.find(frames + " already holds frames"), std::string::npos) << again.err;
    EXPECT_EQ(std::filesystem::last_write_time(frames + "/00001.png"), before);
  }
}

// 65535 frames of a prefix frame header with 65535 chunks, then the end of
// the file: at speed 0 no tick passes, and every later frame reads the stale
// header again. Only the number of presentations bounds the run.
TEST(RecorderCli, MaxPresentationsStopsAFileThatStopsTheClock) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(0);
  b.AddFrame(0x00A1).chunk_count = 65535;
  b.Set16(flic::kHeaderFrameCount, 65535);
  const std::vector<uint8_t> bytes = b.Build();
  ASSERT_EQ(bytes.size(), 144u);
  TempFile file(bytes);
  const std::string trace = file.dir() + "/trace.json";
  const ShellRun run = RunRecorder(file.path() + " --passes 2 --max-ticks 200000 " +
                                   "--max-presentations 500 --trace " + trace);
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream in(trace);
  int presents = 0;
  std::string line, last;
  for (; std::getline(in, line); last = line)
    presents += line.find("\"present\"") != std::string::npos;
  EXPECT_EQ(presents, 500);
  EXPECT_EQ(last, R"({"t":0,"event":"exit","status":0})");
}

}  // namespace
}  // namespace palomire::testing
