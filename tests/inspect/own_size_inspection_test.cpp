// palomire-info and pictures of other sizes: walked by their sizes alone
// without --any-size, saying that the option decodes them; decoded with it as
// the player plays them; a frame's own delay shown.

#include <gtest/gtest.h>

#include <sstream>

#include "inspect/inspection_report.h"
#include "inspect_fixtures.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace palomire::inspect_test {
namespace {

std::vector<IndexedFrame> OwnSizeFrames(int width, int height, int count) {
  std::vector<IndexedFrame> frames;
  for (int f = 0; f < count; ++f) {
    IndexedFrame& frame = frames.emplace_back();
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(size_t(width) * size_t(height), uint8_t(f));
    frame.pixels[size_t(f) % frame.pixels.size()] = 200;
    frame.palette[3] = uint8_t(40 * f);
  }
  return frames;
}

TEST(OwnSizeInspection, WithoutTheOptionWalkedBySizesAndNamed) {
  const Bytes file = EncodeFlic(OwnSizeFrames(105, 61, 3), FlicKind::kFlc, 20);
  const Inspection plain = InspectFlic(file);
  ASSERT_EQ(KindsOf(plain), std::vector<FindingKind>{FindingKind::kUnsupportedPicture});
  EXPECT_NE(plain.findings[0].text.find("(--any-size decodes them)"), std::string::npos)
      << plain.findings[0].text;
  for (const FrameReport& frame : plain.frames) {
    for (const ChunkReport& chunk : frame.chunks) EXPECT_FALSE(chunk.decoded);
  }

  const Inspection any = InspectFlic(file, nullptr, true);
  EXPECT_TRUE(any.clean()) << any.findings.front().text;
  ASSERT_EQ(any.frames.size(), 4u);  // and the ring frame
  size_t decoded = 0;
  for (const FrameReport& frame : any.frames) {
    for (const ChunkReport& chunk : frame.chunks) decoded += chunk.decoded;
  }
  EXPECT_GE(decoded, 5u);
  EXPECT_EQ(any.frames[0].chunks[1].changes.lines, 61u);  // BYTE_RUN: every row
}

TEST(OwnSizeInspection, PastTheLargestPictureSaysSo) {
  FlicBuilder b(flic::kFlcMagic, 4096);
  b.Set16(flic::kHeaderWidth, 4096);
  b.AddFrame().Chunk(flic::BLACK, {});
  const Inspection any = InspectFlic(BuildWithRing(b), nullptr, true);
  ASSERT_EQ(KindsOf(any), std::vector<FindingKind>{FindingKind::kUnsupportedPicture});
  EXPECT_NE(any.findings[0].text.find("past the largest picture --any-size plays (4096 pixels "
                                      "each way, 4194304 in all)"),
            std::string::npos)
      << any.findings[0].text;
}

// The picture the listener gets is the file's own size.
TEST(OwnSizeInspection, ThePictureOfEachFrameIsTheFilesSize) {
  struct Pictures : InspectionListener {
    void PictureRead(std::span<const uint8_t> pixels, std::span<const uint8_t, 768>) override {
      sizes.push_back(pixels.size());
      last.assign(pixels.begin(), pixels.end());
    }
    std::vector<size_t> sizes;
    std::vector<uint8_t> last;
  } pictures;
  const std::vector<IndexedFrame> frames = OwnSizeFrames(3, 5, 2);
  InspectFlic(EncodeFlic(frames, FlicKind::kFlc, 20), &pictures, true);
  EXPECT_EQ(pictures.sizes, (std::vector<size_t>{15, 15, 15}));
  EXPECT_EQ(pictures.last, frames[0].pixels);  // after the ring frame
}

TEST(OwnSizeInspection, AFramesOwnDelayIsShown) {
  FlicBuilder b(flic::kFlcMagic, 61);
  b.Set16(flic::kHeaderWidth, 105);
  b.AddFrame().Chunk(flic::BLACK, {});
  b.frames().back().delay = 80;
  const Bytes file = BuildWithRing(b);
  const Inspection any = InspectFlic(file, nullptr, true);
  ASSERT_FALSE(any.frames.empty());
  EXPECT_EQ(any.frames[0].delay, 80);
  std::ostringstream text, json;
  WriteInspectionText(text, "f.flc", any);
  WriteInspectionJson(json, "f.flc", any);
  EXPECT_NE(text.str().find("1 chunk, delay 80 ms (not played)\n"), std::string::npos)
      << text.str();
  EXPECT_NE(json.str().find("\"chunk_count\":1,\"delay\":80,"), std::string::npos) << json.str();
}

TEST(OwnSizeInspection, TheCommandTakesTheOption) {
  const testing::TempDir dir;
  dir.Write("own.flc", EncodeFlic(OwnSizeFrames(99, 7, 2), FlicKind::kFlc, 20));
  const testing::ShellRun plain = testing::RunInDir(dir, PALOMIRE_INFO_BIN, "own.flc");
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.out.find("unsupported-picture"), std::string::npos) << plain.out;
  const testing::ShellRun any = testing::RunInDir(dir, PALOMIRE_INFO_BIN, "--any-size own.flc");
  EXPECT_EQ(any.status, 0) << any.out;
  EXPECT_NE(any.out.find("own.flc: FLC (magic AF12h), 99x7, 2 frames"), std::string::npos);
  EXPECT_NE(any.out.find("no findings"), std::string::npos);
}

}  // namespace
}  // namespace palomire::inspect_test
