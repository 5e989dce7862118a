#include "decode/chunk_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace palomire {
namespace {

TEST(ChunkReader, ReadsInOrderUpToTheEnd) {
  const std::vector<uint8_t> data = {0x34, 0x12, 0xFE, 7, 8, 9};
  ChunkReader reader(data);
  EXPECT_EQ(reader.U16(), 0x1234);
  EXPECT_EQ(reader.S8(), -2);
  const auto rest = reader.Take(3);
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_EQ(rest.data(), data.data() + 3);  // in place, not copied
  EXPECT_TRUE(reader.Take(0).empty());
  EXPECT_FALSE(reader.exhausted());
}

TEST(ChunkReader, AReadPastTheEndYieldsNothingFromThenOn) {
  const std::vector<uint8_t> data = {1, 2, 3};
  ChunkReader reader(data);
  EXPECT_TRUE(reader.Take(4).empty());
  EXPECT_TRUE(reader.exhausted());
  // The three bytes are still there, but an exhausted reader gives none of them.
  EXPECT_EQ(reader.U8(), 0);
  EXPECT_TRUE(reader.Take(1).empty());
  EXPECT_EQ(reader.position(), 0u);

  ChunkReader word{std::span(data).first(1)};
  EXPECT_EQ(word.U16(), 0);
  EXPECT_TRUE(word.exhausted());
}

}  // namespace
}  // namespace palomire
