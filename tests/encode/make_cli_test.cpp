// palomire-make as users run it.

#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "encode_test_util.h"
#include "png/png_io.h"

namespace palomire::encode_test {
namespace {

struct MakeRun {
  int status = -1;
  std::string stderr_text;
};

MakeRun RunMake(const TempDir& dir, const std::string& args) {
  const std::string err = dir.File("stderr.txt");
  const std::string command =
      "cd '" + dir.path() + "' && '" PALOMIRE_MAKE_BIN "' " + args + " 2> '" + err + "'";
  const int raw = std::system(command.c_str());
  MakeRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  run.stderr_text = text.str();
  std::remove(err.c_str());
  return run;
}

void WriteFrame(const TempDir& dir, const std::string& name, int height, uint8_t value,
                uint8_t palette_offset = 0) {
  std::array<uint8_t, 768> palette;
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i + palette_offset);
  Bytes pixels = StripePicture(height, 4, 6);
  for (int x = 0; x < 40; ++x) pixels[5000 + x] = value;
  ASSERT_TRUE(WriteIndexedPng(dir.File(name), 320, height, pixels.data(), palette, nullptr));
}

class MakeCli : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFrame(dir_, "a.png", 200, 1);
    WriteFrame(dir_, "b.png", 200, 2, 8);
    WriteFrame(dir_, "tall1.png", 400, 1);
    WriteFrame(dir_, "tall2.png", 400, 2);
    ASSERT_TRUE(WriteAnyPng(dir_.File("rgb.png"), 320, 200, PNG_COLOR_TYPE_RGB, 8));
    ASSERT_TRUE(WriteAnyPng(dir_.File("300.png"), 320, 300, PNG_COLOR_TYPE_PALETTE, 8));
    ASSERT_TRUE(WriteAnyPng(dir_.File("wide.png"), 640, 200, PNG_COLOR_TYPE_PALETTE, 8));
    std::ofstream(dir_.File("broken.png")) << "\x89PNG\r\n\x1a\n broken";
    inputs_ = dir_.Names();
  }

  TempDir dir_;
  std::vector<std::string> inputs_;
};

TEST_F(MakeCli, BadInputGivesOneLineStatusOneAndNoFile) {
  const char* cases[] = {
      "out.fli rgb.png",              // not indexed
      "out.fli a.png broken.png",     // not a PNG
      "out.fli a.png missing.png",    // no such file
      "out.flc a.png tall1.png",      // sizes differ
      "out.flc 300.png",              // height not 200 or 400
      "out.flc wide.png",             // width not 320
      "out.fli tall1.png tall2.png",  // FLI of 400 lines
      "out.gif a.png",                // unknown kind
      "out a.png",                    // no extension
      "out.flc",                      // no frames
      "no-such-dir/out.flc a.png",    // cannot write
  };
  for (const char* args : cases) {
    const MakeRun run = RunMake(dir_, args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1)
        << args << ": " << run.stderr_text;
    EXPECT_EQ(run.stderr_text.rfind("palomire-make: ", 0), 0u) << run.stderr_text;
    EXPECT_EQ(dir_.Names(), inputs_) << args;  // nothing written, no temporary left
  }
}

TEST_F(MakeCli, UsageErrorsGiveStatusTwo) {
  for (const char* args : {"", "--speed", "out.flc a.png --speed x", "out.flc a.png --speed -5",
                           "out.flc a.png --fast"}) {
    const MakeRun run = RunMake(dir_, args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.stderr_text.rfind("usage: palomire-make", 0), 0u) << args;
    EXPECT_EQ(dir_.Names(), inputs_) << args;
  }
}

TEST_F(MakeCli, GoodInputWritesAFileThatPlays) {
  const struct {
    const char* args;
    const char* out;
    uint16_t magic;
    uint32_t speed;
    std::vector<std::string> frames;
  } cases[] = {
      {"out.fli a.png b.png a.png", "out.fli", 0xAF11, 5, {"a.png", "b.png", "a.png"}},
      {"OUT.FLC tall1.png tall2.png --speed 40", "OUT.FLC", 0xAF12, 40, {"tall1.png", "tall2.png"}},
      {"--speed=0 out.flc a.png", "out.flc", 0xAF12, 0, {"a.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const MakeRun run = RunMake(dir_, c.args);
    ASSERT_EQ(run.status, 0) << run.stderr_text;
    EXPECT_EQ(run.stderr_text, "");
    std::ifstream in(dir_.File(c.out), std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(file.size(), 128u);
    EXPECT_EQ(U16(file, 4), c.magic);
    EXPECT_EQ(U32(file, 16), c.speed);
    const PlayedFlic played = PlayFlic(file);
    ASSERT_EQ(played.problem, "");
    ASSERT_EQ(played.frames.size(), c.frames.size() + 1);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_EQ(played.frames[i].pixels, ReadIndexedPng(dir_.File(c.frames[i]), nullptr)->pixels);
    }
    std::remove(dir_.File(c.out).c_str());
  }
}

}  // namespace
}  // namespace palomire::encode_test
