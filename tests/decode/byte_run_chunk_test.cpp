#include "decode/byte_run_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "decode_fixtures.h"
#include "player/chunk_handlers.h"

namespace palomire {
namespace {

using test::Cat;
using test::kBackground;
using test::Picture;
using test::PictureCase;
using test::ProgramRig;
using test::Ramp;
using test::Repeat;

// BYTE_RUN decodes as many lines as the picture has.
DataEnd DecodeAllLines(std::span<const uint8_t> data, FrameBufferWriter picture) {
  return DecodeByteRun(data, picture.frames.FrameBuffer2 != nullptr ? 400 : 200, picture);
}

TEST(DecodeByteRun, PacketKinds) {
  const PictureCase cases[] = {
      {"worked example",
       200,
       {3, 100, 7, 254, 1, 2, 0},
       [](Picture& p) {
         p.Fill(0, 0, 100, 7);
         p.Copy(0, 100, {1, 2});
       }},
      {"count 0 uses only itself", 200, {1, 0x00, 1, 2, 9}, [](Picture& p) { p.Fill(1, 0, 2, 9); }},
      {"run of 127", 200, {1, 127, 5}, [](Picture& p) { p.Fill(0, 0, 127, 5); }},
      {"literal of 128 (80h)", 200, Cat({{1, 0x80}, Ramp(128, 1)}),
       [](Picture& p) { p.Copy(0, 0, Ramp(128, 1)); }},
      {"line past pixel 319 goes on in the next row; the next line starts at its own row",
       200,
       {3, 127, 1, 127, 1, 127, 1, 1, 10, 2},
       [](Picture& p) {
         p.Fill(0, 0, 381, 1);
         p.Fill(1, 0, 10, 2);
       }},
      {"row 200 is FrameBuffer2 row 0", 400, Cat({Repeat(200, 0), {1, 3, 9}}),
       [](Picture& p) { p.Fill(200, 0, 3, 9); }},
      {"pad byte after the last line is ignored", 200, Cat({Repeat(199, 0), {1, 2, 4}, {0x7F}}),
       [](Picture& p) { p.Fill(199, 0, 2, 4); }},
      {"pixels past the end of FrameBuffer1 are dropped, FrameBuffer2 untouched", 400,
       Cat({Repeat(199, 0), {3, 127, 4, 127, 4, 127, 4}}),
       [](Picture& p) { p.Fill(199, 0, 320, 4); }},
      {"pixels past the end of FrameBuffer2 are dropped", 400,
       Cat({Repeat(399, 0), {3, 0x80}, Ramp(128, 0), {0x80}, Ramp(128, 0), {0x80}, Ramp(128, 0)}),
       [](Picture& p) {
         p.Copy(399, 0, Ramp(128, 0));
         p.Copy(399, 128, Ramp(128, 0));
         p.Copy(399, 256, Ramp(64, 0));
       }},
  };
  // Lines past a case's data are not there to decode: the chunk stops, as if
  // they had no packets.
  test::ExpectPictures(cases, DecodeAllLines, test::CaseData::kAsGiven);
}

TEST(DecodeByteRun, DataEndingInsideAPacketStopsThere) {
  const PictureCase cases[] = {
      {"literal longer than the data",
       200,
       {1, 2, 6, 1, 0x80, 1, 2, 3},
       [](Picture& p) { p.Fill(0, 0, 2, 6); }},
      {"run without its value",
       200,
       {1, 2, 6, 2, 3, 3, 5},
       [](Picture& p) {
         p.Fill(0, 0, 2, 6);
         p.Fill(1, 0, 3, 3);
       }},
      {"packet count past the data", 200, {1, 2, 6}, [](Picture& p) { p.Fill(0, 0, 2, 6); }},
      {"more packets than data", 200, {255, 2, 6}, [](Picture& p) { p.Fill(0, 0, 2, 6); }},
      {"no data", 400, {}, [](Picture&) {}},
  };
  test::ExpectPictures(cases, DecodeAllLines, test::CaseData::kCut);
}

// Every line as literals of at most 128 pixels: 324 bytes a line.
std::vector<uint8_t> LiteralLines(const std::vector<uint8_t>& pixels, int height) {
  std::vector<uint8_t> data;
  for (int y = 0; y < height; ++y) {
    data.push_back(3);
    for (int x = 0; x < kPictureWidth; x += 128) {
      const int n = std::min(128, kPictureWidth - x);
      data.push_back(uint8_t(-n));
      const auto row = pixels.begin() + y * kPictureWidth + x;
      data.insert(data.end(), row, row + n);
    }
  }
  return data;
}

TEST(ByteRunChunk, NoisyTallPictureOfMoreThan64000BytesDecodesWhole) {
  ProgramRig rig(400);
  std::vector<uint8_t> pixels(2 * kFrameBufferBytes);
  uint32_t seed = 12345;
  for (uint8_t& px : pixels) px = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
  std::vector<uint8_t> data = LiteralLines(pixels, 400);
  ASSERT_GT(data.size(), 65535u);
  data.push_back(0);  // pad byte
  const std::vector<uint8_t> next_chunk = {0x10, 0, 0, 0, 0xFA, 0xF1};
  rig.OpenFile(Cat({data, next_chunk}));

  DecodeChunk(rig.program, ChunkDecoder::kByteRun, uint32_t(data.size()));

  EXPECT_EQ(rig.FilePosition(), data.size());
  EXPECT_TRUE(std::ranges::equal(rig.fb1(), std::span(pixels).first(kFrameBufferBytes)));
  EXPECT_TRUE(std::ranges::equal(rig.fb2(), std::span(pixels).last(kFrameBufferBytes)));
}

TEST(ByteRunChunk, ShortPictureLeavesFrameBuffer2Alone) {
  // In a 200-line program only 200 lines are decoded, even when more data follow.
  ProgramRig rig(200);
  const std::vector<uint8_t> data = Cat({Repeat(199, 0), {1, 2, 8}, {1, 2, 9}});
  rig.OpenFile(data);
  DecodeChunk(rig.program, ChunkDecoder::kByteRun, uint32_t(data.size()));
  EXPECT_EQ(rig.FilePosition(), data.size());
  EXPECT_EQ(rig.fb1()[199 * 320], 8);
  EXPECT_EQ(rig.fb1()[199 * 320 + 2], kBackground);
}

TEST(ClearFrames, ClearsTheBuffersOfTheProgramAndReadsNothing) {
  for (int height : {200, 400}) {
    SCOPED_TRACE(height);
    ProgramRig rig(height);
    rig.OpenFile(Repeat(16, 1));
    ClearFrames(rig.program);
    EXPECT_EQ(rig.FilePosition(), 0u);
    EXPECT_TRUE(std::ranges::all_of(rig.fb1(), [](uint8_t px) { return px == 0; }));
    if (height == 400) {
      EXPECT_TRUE(std::ranges::all_of(rig.fb2(), [](uint8_t px) { return px == 0; }));
    }
  }
}

TEST(LoadRawFrame, ReadsOneBufferPer200Lines) {
  const std::vector<uint8_t> file = Cat({Repeat(64000, 1), Repeat(64000, 2), Repeat(100, 3)});
  for (int height : {200, 400}) {
    SCOPED_TRACE(height);
    ProgramRig rig(height);
    rig.OpenFile(file);
    LoadRawFrame(rig.program);
    EXPECT_EQ(rig.FilePosition(), height == 400 ? 128000u : 64000u);
    EXPECT_TRUE(std::ranges::all_of(rig.fb1(), [](uint8_t px) { return px == 1; }));
    if (height == 400) {
      EXPECT_TRUE(std::ranges::all_of(rig.fb2(), [](uint8_t px) { return px == 2; }));
    }
  }
}

TEST(LoadRawFrame, ShortFileLeavesTheRestOfThePicture) {
  ProgramRig rig(200);
  rig.OpenFile(Repeat(100, 5));
  LoadRawFrame(rig.program);
  EXPECT_EQ(rig.FilePosition(), 100u);
  EXPECT_TRUE(std::ranges::all_of(rig.fb1().first(100), [](uint8_t px) { return px == 5; }));
  EXPECT_TRUE(
      std::ranges::all_of(rig.fb1().subspan(100), [](uint8_t px) { return px == kBackground; }));
}

}  // namespace
}  // namespace palomire
