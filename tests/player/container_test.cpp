// How the file is walked: what each chunk consumes, and the rules for files
// that real encoders write and broken files.
#include <gtest/gtest.h>

#include "player_fixtures.h"
#include "support/record_harness.h"

namespace palomire::testing {
namespace {

// A frame whose last chunk is a COLOR_256 setting entry 0 to white: if the
// walk is in step up to it, the picture's colour 0 is white.
void EndWithWhite(RawFrame& frame) {
  frame.Chunk(flic::COLOR_256, OneColour(0, 255, 255, 255));
}

bool SawWhite(const Recording& r) {
  return !r.pictures.empty() && r.pictures.back().dac[0] == 63 && r.pictures.back().dac[1] == 63;
}

TEST(Container, FliWithFirstFramePositionZeroStartsAfterTheHeader) {
  FlicBuilder b = BlackFrames(1, 1, 1, flic::kFliMagic);
  b.Set32(flic::kHeaderFirstFrame, 0);
  EndWithWhite(b.frames()[0]);
  const Recording r = RecordBytes(b.Build());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(SawWhite(r));
}

TEST(Container, UnknownChunkInAPrefixFrameIsSkippedAndPresented) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.Speed(3);
  RawFrame& frame = b.AddFrame(flic::kFrameTypePrefix);
  frame.Chunk(14, {9, 9, 9, 9, 9});
  EndWithWhite(frame);
  const Recording r = RecordBytes(b.Build());
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.Presents().size(), 2u);
  EXPECT_EQ(r.Presents()[0].type, 14);
  EXPECT_EQ(r.Presents()[0].t, 3u);
  EXPECT_TRUE(SawWhite(r));
}

TEST(Container, PostageStampOfSizeSixReadsNothing) {
  FlicBuilder b(flic::kFlcMagic, 200);
  RawFrame& frame = b.AddFrame();
  frame.Chunk(flic::PSTAMP, {});
  EndWithWhite(frame);
  const Recording r = RecordBytes(b.Build());
  EXPECT_EQ(r.Presents().size(), 2u);
  EXPECT_TRUE(SawWhite(r));
}

// Chunk sizes below 6 leave no data for the handlers that take the data length.
TEST(Container, ChunkSizeBelowSixHasNoDataAndIsStillPresented) {
  for (uint32_t size = 0; size < 6; ++size) {
    for (uint16_t type :
         {uint16_t(flic::BYTE_RUN), uint16_t(flic::COLOR_256), uint16_t(flic::DELTA_FLC),
          uint16_t(flic::DELTA_FLI), uint16_t(flic::PSTAMP)}) {
      FlicBuilder b(flic::kFlcMagic, 200);
      RawFrame& frame = b.AddFrame();
      frame.chunks.push_back({type, {}, size});
      EndWithWhite(frame);
      const Recording r = RecordBytes(b.Build());
      EXPECT_EQ(r.status, 0) << "size " << size << " type " << type;
      EXPECT_EQ(r.Presents().size(), 2u) << "size " << size << " type " << type;
      EXPECT_TRUE(SawWhite(r)) << "size " << size << " type " << type;
    }
  }
}

TEST(Container, ChunkLongerThanTheBufferIsPassedOver) {
  FlicBuilder b(flic::kFlcMagic, 200);
  RawFrame& frame = b.AddFrame();
  frame.Chunk(flic::PSTAMP, std::vector<uint8_t>(300000, 0x55));
  frame.Chunk(flic::BYTE_RUN, std::vector<uint8_t>(300000, 0x01));  // would paint if decoded
  EndWithWhite(frame);
  const Recording r = RecordBytes(b.Build());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.Presents().size(), 3u);
  EXPECT_TRUE(SawWhite(r));
  EXPECT_EQ(r.pictures.back().pixels[0], 0) << "the oversized BYTE_RUN was not decoded";
}

TEST(Container, DataLengthIsNotCutTo16Bits) {
  // 65536 + 6 bytes: a 16-bit data length would be 0 and lose the walk.
  FlicBuilder b(flic::kFlcMagic, 200);
  RawFrame& frame = b.AddFrame();
  frame.Chunk(flic::PSTAMP, std::vector<uint8_t>(65536, 0x77));
  EndWithWhite(frame);
  EXPECT_TRUE(SawWhite(RecordBytes(b.Build())));
}

TEST(Container, FliCopyConsumes128000BytesIn400LinesWhateverItsSize) {
  FlicBuilder b(flic::kFlcMagic, 400);
  RawFrame& frame = b.AddFrame();
  std::vector<uint8_t> picture(128000);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i / 320);
  frame.chunks.push_back({flic::FLI_COPY, picture, 6});
  EndWithWhite(frame);
  const Recording r = RecordBytes(b.Build());
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(SawWhite(r));
  ASSERT_EQ(r.pictures.back().height, 400);
  EXPECT_EQ(r.pictures.back().pixels[399 * 320 + 5], uint8_t(399));
}

TEST(Container, BlackConsumesNothingWhateverItsSize) {
  FlicBuilder b(flic::kFlcMagic, 200);
  RawFrame& frame = b.AddFrame();
  frame.chunks.push_back({flic::BLACK, {}, 5000});
  EndWithWhite(frame);
  EXPECT_TRUE(SawWhite(RecordBytes(b.Build())));
}

TEST(Container, PadByteCountedOnlyInTheFrameSizeIsPassedOver) {
  FlicBuilder b(flic::kFlcMagic, 200);
  RawFrame& first = b.AddFrame();
  first.chunks.push_back({flic::PSTAMP, {1, 2, 3}, std::nullopt, false});  // odd, unpadded
  first.trailing = {0};                                                    // the frame's pad
  EndWithWhite(b.AddFrame());
  const Recording r = RecordBytes(b.Build());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(SawWhite(r));
}

TEST(Container, FrameSizeSmallerThanItsChunksIsIgnored) {
  FlicBuilder b(flic::kFlcMagic, 200);
  RawFrame& first = b.AddFrame();
  first.Chunk(flic::PSTAMP, std::vector<uint8_t>(100, 1));
  first.size = 16;
  EndWithWhite(b.AddFrame());
  EXPECT_TRUE(SawWhite(RecordBytes(b.Build())));
}

// A frame size that reaches past the end of the file is no pad to pass over:
// the next frame is read where the chunks ended. One that ends inside the
// file, however large, is still honoured.
TEST(Container, FrameSizePastTheEndOfTheFileIsIgnored) {
  for (uint32_t size : {0xFFFFFFFFu, 0x7FFFFFFFu}) {
    FlicBuilder b(flic::kFlcMagic, 200);
    RawFrame& first = b.AddFrame();
    first.Chunk(flic::PSTAMP, {1, 2, 3, 4});
    first.size = size;
    EndWithWhite(b.AddFrame());
    const Recording r = RecordBytes(b.Build());
    EXPECT_EQ(r.status, 0) << size;
    EXPECT_TRUE(SawWhite(r)) << size;
  }
  FlicBuilder b(flic::kFlcMagic, 200);
  RawFrame& first = b.AddFrame();
  first.Chunk(flic::PSTAMP, {1, 2, 3, 4});
  first.trailing = std::vector<uint8_t>(40, 0xEE);  // inside the frame: never read as a header
  EndWithWhite(b.AddFrame());
  EXPECT_TRUE(SawWhite(RecordBytes(b.Build())));
}

TEST(Container, PictureAndPaletteCarryIntoTheNextPass) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.AddFrame().Chunk(flic::COLOR_256, OneColour(1, 0, 0, 255));
  b.AddFrame().Chunk(flic::COLOR_256, OneColour(2, 0, 255, 0));
  const Recording r = RecordBytes(b.Build(), {}, 2);
  ASSERT_EQ(r.pictures.size(), 4u);
  // Pass 2, frame 1 only names entry 1: entry 2 is still pass 1's green.
  EXPECT_EQ(r.pictures[2].dac[3 * 2 + 1], 63);
  EXPECT_EQ(r.pictures[2].dac[3 * 1 + 2], 63);
}

}  // namespace
}  // namespace palomire::testing
