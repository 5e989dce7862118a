// The low-level writer that fixtures use for files the encoder never writes.

#include "encode/flic_builder.h"

#include <gtest/gtest.h>

#include "encode_test_util.h"

namespace palomire::encode_test {
namespace {

TEST(FlicBuilder, ComputesSizesCountsAndPositions) {
  FlicBuilder builder(flic::kFliMagic, 400);
  builder.after_header() = {1, 2, 3, 4};
  builder.AddFrame().Chunk(flic::BLACK, {}).Chunk(flic::PSTAMP, {7, 7, 7});
  builder.AddFrame(flic::kFrameTypePrefix);
  const Bytes file = builder.Build();

  EXPECT_EQ(U32(file, 0), file.size());
  EXPECT_EQ(U16(file, 4), 0xAF11);
  EXPECT_EQ(U16(file, 6), 2);
  EXPECT_EQ(U16(file, 8), 320);
  EXPECT_EQ(U16(file, 10), 400);
  EXPECT_EQ(U32(file, 80), 132u);
  EXPECT_EQ(builder.FrameOffset(1), 132u + 16 + 6 + 10);

  const size_t frame = 132;
  EXPECT_EQ(U32(file, frame), 16u + 6 + 10);  // the pad counted in the frame
  EXPECT_EQ(U16(file, frame + 4), 0xF1FA);
  EXPECT_EQ(U16(file, frame + 6), 2);
  EXPECT_EQ(U32(file, frame + 16), 6u);   // BLACK: the header alone
  EXPECT_EQ(U32(file, frame + 22), 10u);  // 3 data bytes and the pad
  EXPECT_EQ(U16(file, frame + 26), 18);
  EXPECT_EQ(file[frame + 31], 0);
  EXPECT_EQ(U16(file, builder.FrameOffset(1) + 4), 0x00A1);
  EXPECT_EQ(file.size(), builder.FrameOffset(1) + 16);
}

TEST(FlicBuilder, ExplicitFieldsWinOverComputedOnes) {
  FlicBuilder builder;
  builder.Set16(flic::kHeaderFrameCount, 9).Set32(flic::kHeaderFirstFrame, 0).Speed(-5);
  RawFrame& frame = builder.AddFrame(0x1234);
  frame.chunk_count = 3;
  frame.size = 2;
  frame.trailing = {0xAB};
  RawChunk odd{flic::BYTE_RUN, {1, 2, 3}, 99, false};  // lying size, no pad
  frame.chunks.push_back(odd);
  const Bytes file = builder.Build();

  EXPECT_EQ(U16(file, 6), 9);
  EXPECT_EQ(U32(file, 80), 0u);
  EXPECT_EQ(int32_t(U32(file, 16)), -5);
  EXPECT_EQ(U32(file, 128), 2u);
  EXPECT_EQ(U16(file, 132), 0x1234);
  EXPECT_EQ(U16(file, 134), 3);
  EXPECT_EQ(U32(file, 144), 99u);
  ASSERT_EQ(file.size(), 144u + 6 + 3 + 1);  // no pad, then the trailing byte
  EXPECT_EQ(file.back(), 0xAB);
  EXPECT_THROW(builder.Set32(126, 0), std::out_of_range);
}

}  // namespace
}  // namespace palomire::encode_test
