// The postage stamp read from a file's first frame: the stamp's pixels, and
// nothing (no read past the bytes there are) for a stamp that does not fit.
#include <gtest/gtest.h>

#include <algorithm>

#include "encode/flic_builder.h"
#include "thumbnail/postage_stamp.h"

namespace palomire::testing {
namespace {

// A PSTAMP chunk's data: height, width, six-cube, then the stamp's own chunk.
std::vector<uint8_t> Stamp(uint16_t width, uint16_t height, uint16_t type,
                           const std::vector<uint8_t>& data, int size_change = 0) {
  const uint32_t size = uint32_t(int(6 + data.size()) + size_change);
  std::vector<uint8_t> stamp = {uint8_t(height),
                                uint8_t(height >> 8),
                                uint8_t(width),
                                uint8_t(width >> 8),
                                1,
                                0,
                                uint8_t(size),
                                uint8_t(size >> 8),
                                uint8_t(size >> 16),
                                uint8_t(size >> 24),
                                uint8_t(type),
                                uint8_t(type >> 8)};
  stamp.resize(12 + data.size());
  std::copy(data.begin(), data.end(), stamp.begin() + 12);
  return stamp;
}

std::vector<uint8_t> FileWith(const std::vector<uint8_t>& stamp) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.AddFrame().Chunk(flic::COLOR_256, {1, 0, 0, 0, 0, 0}).Chunk(flic::PSTAMP, stamp);
  return b.Build();
}

TEST(PostageStamp, ByteRunAndStoredStampsAreRead) {
  // 3x2: a run of 3, then a copy of three bytes.
  const auto run = ReadPostageStamp(FileWith(Stamp(3, 2, 15, {1, 3, 215, 1, 0xFD, 0, 36, 6})));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->width, 3);
  EXPECT_EQ(run->height, 2);
  EXPECT_EQ(run->pixels, (std::vector<uint8_t>{215, 215, 215, 0, 36, 6}));
  // Six-cube entry 215 is white as 5 * 256 / 6; 36 is red level 1.
  EXPECT_EQ(run->palette[3 * 215], 213);
  EXPECT_EQ(run->palette[3 * 36], 42);
  EXPECT_EQ(run->palette[3 * 36 + 1], 0);
  EXPECT_EQ(run->shape_width, 4);
  EXPECT_EQ(run->shape_height, 3);
  const auto stored = ReadPostageStamp(FileWith(Stamp(2, 2, 16, {1, 2, 3, 4})));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(PostageStamp, AStampThatDoesNotFitIsNone) {
  const struct {
    const char* name;
    std::vector<uint8_t> stamp;
  } cases[] = {
      {"stored, short", Stamp(3, 3, 16, {1, 2, 3, 4})},
      {"byte run ends inside a row", Stamp(3, 2, 15, {1, 3, 7, 1, 0xFD, 0})},
      {"own chunk larger than the stamp", Stamp(2, 2, 16, {1, 2, 3, 4}, 100)},
      {"own chunk smaller than its head", Stamp(2, 2, 16, {1, 2, 3, 4}, -5)},
      {"no width", Stamp(0, 2, 16, {1, 2, 3, 4})},
      {"translation table only", Stamp(2, 2, 18, std::vector<uint8_t>(256, 1))},
      {"header only", {63, 0, 100, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ReadPostageStamp(FileWith(c.stamp))) << c.name;
  }
  // A file cut anywhere in its first frame.
  const std::vector<uint8_t> whole = FileWith(Stamp(2, 2, 16, {1, 2, 3, 4}));
  ASSERT_TRUE(ReadPostageStamp(whole));
  for (size_t size = 0; size < whole.size() - 4; ++size) {
    EXPECT_FALSE(ReadPostageStamp(std::span(whole).first(size))) << size;
  }
}

}  // namespace
}  // namespace palomire::testing
