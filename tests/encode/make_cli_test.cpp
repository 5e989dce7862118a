// palomire-make as users run it.

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/version.h"
#include "encode_test_util.h"
#include "png/png_io.h"
#include "support/child_process.h"
#include "support/shell_run.h"
#include "support/signal_table.h"

namespace palomire::encode_test {
namespace {

using MakeRun = testing::ShellRun;

MakeRun RunMake(const TempDir& dir, const std::string& args) {
  return testing::RunInDir(dir, PALOMIRE_MAKE_BIN, args);
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

void WriteFrame(const TempDir& dir, const std::string& name, int height, uint8_t value,
                uint8_t palette_offset = 0) {
  std::array<uint8_t, 768> palette;
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i + palette_offset);
  Bytes pixels = StripePicture(height, 4, 6);
  for (int x = 0; x < 40; ++x) pixels[5000 + x] = value;
  ASSERT_TRUE(WriteIndexedPng(dir.File(name), 320, height, pixels.data(), palette, nullptr));
}

// 320x200 RGB samples. Variant 0: bands of 5 colours; 1: the same with a
// block in a sixth colour; 2: 300 colours, one a column. The colours of 0 and
// 1 have their low two bits clear, so the 6-bit DAC shows them exactly.
Bytes TrueColourPicture(int variant) {
  Bytes rgb;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint32_t c = 0x102030u * uint32_t(y / 40 + 1);
      if (variant == 1 && x >= 100 && x < 140 && y >= 50 && y < 70) c = 0xF88070;
      if (variant == 2) c = uint32_t(std::min(x, 299)) * 0x000101u + 0x400000u;
      rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  }
  return rgb;
}

class MakeCli : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFrame(dir_, "a.png", 200, 1);
    WriteFrame(dir_, "b.png", 200, 2, 8);
    WriteFrame(dir_, "tall1.png", 400, 1);
    WriteFrame(dir_, "tall2.png", 400, 2);
    // True colour: two frames of a few colours, one of 300 colours, one with a
    // pixel half transparent.
    ASSERT_TRUE(
        WriteAnyPng(dir_.File("rgb1.png"), 320, 200, PNG_COLOR_TYPE_RGB, 8, TrueColourPicture(0)));
    ASSERT_TRUE(
        WriteAnyPng(dir_.File("rgb2.png"), 320, 200, PNG_COLOR_TYPE_RGB, 8, TrueColourPicture(1)));
    ASSERT_TRUE(
        WriteAnyPng(dir_.File("many.png"), 320, 200, PNG_COLOR_TYPE_RGB, 8, TrueColourPicture(2)));
    Bytes rgba(size_t(320) * 200 * 4, 255);
    rgba[(size_t(9) * 320 + 30) * 4 + 3] = 128;
    ASSERT_TRUE(WriteAnyPng(dir_.File("alpha.png"), 320, 200, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba));
    // Indexed, written by hand: an index past the palette; pixel data that
    // goes on long past the rows.
    Bytes indices(64000, 1);
    indices[320 + 5] = 3;
    ASSERT_TRUE(WriteRawIndexedPng(dir_.File("past.png"), 320, 200, 2, indices));
    indices[320 + 5] = 1;
    ASSERT_TRUE(WriteRawIndexedPng(dir_.File("long.png"), 320, 200, 2, indices, 4 << 20));
    ASSERT_TRUE(WriteAnyPng(dir_.File("300.png"), 320, 300, PNG_COLOR_TYPE_PALETTE, 8));
    ASSERT_TRUE(WriteAnyPng(dir_.File("wide.png"), 640, 200, PNG_COLOR_TYPE_PALETTE, 8));
    for (int depth : {1, 2, 4}) {
      Bytes pixels(64000);
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 7 % (1 << depth));
      ASSERT_TRUE(WriteAnyPng(dir_.File(std::to_string(depth) + "bit.png"), 320, 200,
                              PNG_COLOR_TYPE_PALETTE, depth, pixels));
    }
    std::ofstream(dir_.File("broken.png")) << "\x89PNG\r\n\x1a\n broken";
    // An 8192x8192 PNG that ends where its pixels start: refused by its size
    // alone, its pixels are never decoded.
    ASSERT_TRUE(WriteHeaderOnlyPng(dir_.File("big.png"), 8192, 8192));
    inputs_ = dir_.Names();
  }

  TempDir dir_;
  std::vector<std::string> inputs_;
};

// Status 1: a frame that cannot be read or used, or an output that cannot be
// written. Status 2: a command line that does not fit, found before any frame
// is read. Either way one line, the usage or what is wrong, and no file.
TEST_F(MakeCli, FailuresGiveOneLineAStatusAndNoFile) {
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"out.fli many.png", 1,
       "palomire-make: many.png: 300 colours (RGB), more than the 256 a FLIC frame holds; reduce "
       "them first, e.g. with ffmpeg"},
      {"out.flc a.png alpha.png", 1,
       "palomire-make: alpha.png: partly transparent pixel at (30, 9) (alpha 128 of 255)"},
      {"out.flc past.png", 1,
       "palomire-make: past.png: pixel (5, 1) has index 3, past the palette's 2 entries"},
      {"out.fli a.png broken.png", 1, "palomire-make: broken.png: not a readable PNG"},
      {"out.fli a.png missing.png", 1, "palomire-make: missing.png: No such file"},
      {"out.flc a.png tall1.png", 1, "tall1.png: 320x400, but the first frame is 320x200"},
      {"out.flc 300.png", 1, "300.png: 320x300, not 320x200 or 320x400"},
      {"out.flc wide.png", 1, "wide.png: 640x200, not 320x200 or 320x400"},
      {"out.flc big.png", 1, "big.png: 8192x8192, not 320x200 or 320x400"},
      {"out.flc 300.png", 1, "(--any-size writes an FLC of its own size)"},
      {"out.flc big.png --any-size", 1,
       "big.png: 8192x8192, past the largest picture palomire --any-size plays (4096 pixels "
       "each way, 4194304 in all)"},
      {"out.flc --any-size wide.png 300.png", 1,
       "300.png: 320x300, but the first frame is 640x200"},
      {"out.fli wide.png --any-size", 1, "wide.png: 640x200, not 320x200 or 320x400"},
      {"out.fli tall1.png tall2.png", 1, "tall1.png: 320x400, but an FLI file holds 320x200 only"},
      {"no-such-dir/out.flc a.png", 1, "palomire-make: no-such-dir/out.flc: No such file"},
      {"", 2, "Usage: palomire-make OUT.fli|OUT.flc FRAME1.png"},
      {"--speed", 2, "Usage: palomire-make"},
      {"out.flc a.png --fast", 2, "Usage: palomire-make"},
      {"out.flc", 2, "palomire-make: no frames given"},
      {"out.flc $(yes a.png | head -n 65536)", 2,
       "palomire-make: 65536 frames, more than the 65535 a FLIC file holds"},
      {"out.gif a.png", 2, "palomire-make: out.gif: unknown kind of output"},
      {"out a.png", 2, "palomire-make: out: unknown kind of output"},
      {"out.flc a.png --speed x", 2, "palomire-make: --speed x: not a number of milliseconds"},
      {"out.flc a.png --speed -5", 2, "palomire-make: --speed -5: not a number"},
      {"out.flc a.png --speed=", 2, "palomire-make: --speed : not a number"},
      {"out.flc a.png --speed '$'", 2, "palomire-make: --speed $: not a number"},
      {"out.flc a.png --speed '$G'", 2, "palomire-make: --speed $G: not a number"},
      {"out.flc a.png --speed 1.5", 2, "palomire-make: --speed 1.5: not a number"},
      {"out.fli a.png --speed 936222", 2, "past the 936221 ms an FLI header holds"},
      {"out.flc a.png --speed 2147483648", 2, "past the 2147483647 ms an FLC header holds"},
      {"out.flc a.png --speed '$80000000'", 2, "past the 2147483647 ms an FLC header holds"},
      {"out.fli missing.png --speed 999999", 2, "past the 936221 ms an FLI header holds"},
  };
  for (const auto& c : cases) {
    const MakeRun run = RunMake(dir_, c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
    EXPECT_TRUE(run.err.rfind("palomire-make: ", 0) == 0 ||
                run.err.rfind("Usage: palomire-make ", 0) == 0)
        << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.args;
    EXPECT_EQ(dir_.Names(), inputs_) << c.args;  // nothing written, no temporary left
  }
}

// With --any-size an FLC of the frames' own size, which palomire-record
// --any-size plays at that size.
TEST_F(MakeCli, AnySizeWritesAnFlcOfTheFramesOwnSize) {
  const MakeRun run = RunMake(dir_, "out.flc --any-size wide.png wide.png");
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes file = ReadBytes(dir_.File("out.flc"));
  ASSERT_GE(file.size(), 128u);
  EXPECT_EQ(file[8] | file[9] << 8, 640);
  EXPECT_EQ(file[10] | file[11] << 8, 200);
  const testing::ShellRun play = testing::RunShell(std::string(PALOMIRE_RECORD_BIN) + " " +
                                                   dir_.File("out.flc") + " --any-size");
  EXPECT_EQ(play.status, 0) << play.err;
}

// The file is written as the frames are read; a failure on a later frame
// leaves a file already at the output's name as it was.
TEST_F(MakeCli, FailureLeavesAnExistingOutputAsItWas) {
  std::ofstream(dir_.File("out.flc"), std::ios::binary) << "older";
  const MakeRun run = RunMake(dir_, "out.flc a.png b.png a.png broken.png");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadBytes(dir_.File("out.flc")), Bytes({'o', 'l', 'd', 'e', 'r'}));
  std::vector<std::string> names = inputs_;
  names.push_back("out.flc");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir_.Names(), names);
}

// A folder with one frame and a FIFO to read as the next one, nobody
// writing to it yet: palomire-make waits there with its file unfinished.
class MakeWaiting : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFrame(dir_, "a.png", 200, 1);
    ASSERT_EQ(mkfifo(dir_.File("pipe.png").c_str(), 0600), 0);
    inputs_ = dir_.Names();
  }

  testing::Child::Options Make(const std::string& out = "out.flc") {
    testing::Child::Options options;
    options.argv = {PALOMIRE_MAKE_BIN, dir_.File(out), dir_.File("a.png"), dir_.File("pipe.png")};
    options.set_env = testing::NoSanitizerSignals();
    return options;
  }

  // Waits until the unfinished file stands in the folder, hidden.
  bool Unfinished(const std::string& out = "out.flc") {
    return testing::WaitUntil([&] {
      for (const std::string& name : dir_.Names()) {
        if (name.rfind("." + out + ".", 0) == 0) return true;
      }
      return false;
    });
  }

  TempDir dir_;
  std::vector<std::string> inputs_;
};

// Ended by any signal whose default action ends the process while it waits
// for a frame, it removes its unfinished file and dies of that signal.
class MakeEndedBy : public MakeWaiting,
                    public ::testing::WithParamInterface<testing::EndingSignal> {};

TEST_P(MakeEndedBy, RemovesTheUnfinishedFile) {
  const int signal = GetParam().signal;
  testing::Child make(Make());
  ASSERT_TRUE(Unfinished());
  kill(make.pid(), signal);
  ASSERT_TRUE(make.Wait().has_value());
  EXPECT_EQ(make.killed_by(), signal);
  EXPECT_EQ(dir_.Names(), inputs_);
}

INSTANTIATE_TEST_SUITE_P(Signals, MakeEndedBy,
                         ::testing::ValuesIn(testing::EndingSignalsOfSignal7()),
                         [](const auto& info) { return std::string(info.param.name); });

// Under nohup SIGHUP is ignored, and stays so: the file is made once the
// frame comes.
TEST_F(MakeWaiting, AnIgnoredSignalStaysIgnored) {
  testing::Child::Options options = Make();
  options.ignored_signals = {SIGHUP};
  testing::Child make(options);
  ASSERT_TRUE(Unfinished());
  kill(make.pid(), SIGHUP);  // an ignored signal is dropped as it is sent
  const Bytes frame = ReadBytes(dir_.File("a.png"));
  std::ofstream(dir_.File("pipe.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
  EXPECT_EQ(make.Wait(), std::optional<int>(0));
  std::vector<std::string> names = inputs_;
  names.push_back("out.flc");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir_.Names(), names);
}

// An output name as long as a file name may be, or nearly: the temporary
// name beside it is shortened to fit.
TEST_F(MakeCli, AnOutputNameOf250BytesIsWritten) {
  const std::string out = std::string(246, 'n') + ".flc";
  const MakeRun run = RunMake(dir_, out + " a.png");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(ReadBytes(dir_.File(out)).size(), 128u);
  EXPECT_EQ(dir_.Names().size(), inputs_.size() + 1);
}

TEST_F(MakeCli, HelpAndVersionOnStdout) {
  for (const char* args : {"--help", "out.flc a.png --help", "--help --version"}) {
    const MakeRun run = RunMake(dir_, args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.out.rfind("Usage: palomire-make OUT.fli|OUT.flc FRAME1.png", 0), 0u) << args;
    EXPECT_NE(run.out.find("--speed MS"), std::string::npos);
    EXPECT_EQ(run.err, "") << args;
    EXPECT_EQ(dir_.Names(), inputs_) << args;
  }
  const MakeRun run = RunMake(dir_, "--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("palomire-make ") + kVersion + "\n");
  EXPECT_EQ(run.err, "");
  // After "--" they are file names.
  EXPECT_EQ(RunMake(dir_, "out.flc -- --help").status, 1);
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
      // Indexed PNGs of fewer bits per pixel.
      {"out.flc 1bit.png 2bit.png 4bit.png",
       "out.flc",
       0xAF12,
       70,
       {"1bit.png", "2bit.png", "4bit.png"}},
      // Speeds: an FLI keeps at least one 1/70 s; hexadecimal after $.
      {"out.fli a.png --speed 3", "out.fli", 0xAF11, 1, {"a.png"}},
      {"out.fli a.png --speed 936221", "out.fli", 0xAF11, 65535, {"a.png"}},
      {"out.fli a.png --speed '$46'", "out.fli", 0xAF11, 5, {"a.png"}},
      {"out.flc a.png --speed '$7fffFFFF'", "out.flc", 0xAF12, 0x7FFFFFFF, {"a.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const MakeRun run = RunMake(dir_, c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    const Bytes file = ReadBytes(dir_.File(c.out));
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

// True-colour frames play in their own colours, each pixel exactly; the
// second frame's new colour changes one palette entry, not the others.
TEST_F(MakeCli, TrueColourFramesPlayInTheirOwnColours) {
  const MakeRun run = RunMake(dir_, "out.flc rgb1.png rgb2.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const PlayedFlic played = PlayFlic(ReadBytes(dir_.File("out.flc")));
  ASSERT_EQ(played.problem, "");
  ASSERT_EQ(played.frames.size(), 3u);
  for (int f = 0; f < 2; ++f) {
    const Bytes rgb = TrueColourPicture(f);
    const PlayedFrame& frame = played.frames[size_t(f)];
    for (size_t i = 0; i < 64000; ++i) {
      const size_t entry = frame.pixels[i];
      for (size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(frame.palette[3 * entry + k] * 4, rgb[3 * i + k])
            << "frame " << f + 1 << ", pixel " << i;
      }
    }
  }
  size_t changed = 0;
  for (size_t i = 0; i < 768; ++i)
    changed += played.frames[0].palette[i] != played.frames[1].palette[i];
  EXPECT_LE(changed, 3u) << "entries moved between the frames";
}

// A file whose pixel data runs on past its rows is taken, with what libpng
// warned of on a line of its own.
TEST_F(MakeCli, WhatLibpngWarnsOfIsSaid) {
  const MakeRun run = RunMake(dir_, "out.flc long.png");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "palomire-make: long.png: libpng warned: IDAT: Too much image data\n");
  EXPECT_EQ(PlayFlic(ReadBytes(dir_.File("out.flc"))).problem, "");
}

}  // namespace
}  // namespace palomire::encode_test
