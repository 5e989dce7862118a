// The decoders on a picture of its own size (--any-size): rows of the file's
// width each held on its own, BYTE_RUN lines that end where the row is full,
// the DELTA_FLC last pixel at the row's end, lines past the height dropped.
// Each picture is on the heap at exactly its size, so that AddressSanitizer
// sees any write past it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "decode/byte_delta_chunk.h"
#include "decode/byte_run_chunk.h"
#include "decode/word_delta_chunk.h"
#include "decode_fixtures.h"

namespace palomire {
namespace {

using test::Bytes;
using test::Cat;
using test::Le16;

constexpr uint8_t kBackground = test::kBackground;

struct OwnPicture {
  OwnPicture(int w, int h) : width(w), height(h), pixels(new uint8_t[size_t(w) * size_t(h)]) {
    std::fill_n(pixels.get(), size_t(w) * size_t(h), kBackground);
  }
  FrameBuffers frames() const { return OwnSizeFrames(pixels.get(), width, height); }
  uint8_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  std::vector<uint8_t> all() const {
    return {pixels.get(), pixels.get() + size_t(width) * size_t(height)};
  }
  int width, height;
  std::unique_ptr<uint8_t[]> pixels;
};

using Decode = std::function<DataEnd(std::span<const uint8_t>, FrameBuffers, int height)>;

const Decode kByteRun = [](std::span<const uint8_t> data, FrameBuffers frames, int height) {
  return DecodeByteRun(data, height, FrameBufferWriter{frames});
};
const Decode kByteDelta = [](std::span<const uint8_t> data, FrameBuffers frames, int) {
  return DecodeByteDelta(data, FrameBufferWriter{frames});
};
const Decode kWordDelta = [](std::span<const uint8_t> data, FrameBuffers frames, int) {
  return DecodeWordDelta(data, FrameBufferWriter{frames});
};

struct OwnSizeCase {
  const char* name;
  int width, height;
  Decode decode;
  Bytes data;
  std::function<void(OwnPicture&)> expect;  // applied to the background
};

void PrintTo(const OwnSizeCase& c, std::ostream* out) {
  *out << c.name;
}

const OwnSizeCase kCases[] = {
    {"byte-run lines end at the width, whatever the count",
     5,
     2,
     kByteRun,
     // Line 0: count CDh, a run of 3 and a literal of 2 fill the row; line 1:
     // count 0, a run of 5.
     {0xCD, 3, 1, 0xFE, 2, 3, 0, 5, 4},
     [](OwnPicture& p) {
       for (int x = 0; x < 5; ++x) p.at(x, 0) = x < 3 ? 1 : x == 3 ? 2 : 3;
       for (int x = 0; x < 5; ++x) p.at(x, 1) = 4;
     }},
    {"a byte-run packet past the row's end ends there",
     3,
     2,
     kByteRun,
     {1, 5, 7, 1, 3, 8},  // a run of 5 on a row of 3, then line 1
     [](OwnPicture& p) {
       for (int x = 0; x < 3; ++x) p.at(x, 0) = 7;
       for (int x = 0; x < 3; ++x) p.at(x, 1) = 8;
     }},
    {"a byte-delta packet past the row's end leaves the next row", 4, 3, kByteDelta,
     Cat({Le16(0), Le16(1), {1, 2, 0xFA, 9}}),  // 6 pixels from x 2
     [](OwnPicture& p) {
       p.at(2, 0) = 9;
       p.at(3, 0) = 9;
     }},
    {"byte-delta lines past the height are dropped", 4, 3, kByteDelta,
     Cat({Le16(2), Le16(3), {1, 1, 0xFF, 6}, {1, 0, 0xFC, 6}, {1, 0, 0xFC, 6}}),
     [](OwnPicture& p) { p.at(1, 2) = 6; }},
    {"the last-pixel word writes the row's last pixel", 105, 4, kWordDelta,
     Cat({Le16(1), Le16(0xFFFE), {0x44, 0x80}, Le16(0)}),
     [](OwnPicture& p) { p.at(104, 2) = 0x44; }},
    {"a pair across the end of a row of odd width keeps its first pixel", 3, 2, kWordDelta,
     Cat({Le16(1), Le16(1), {2, 0xFF, 5, 6}}), [](OwnPicture& p) { p.at(2, 0) = 5; }},
    {"word-delta lines past the height are dropped", 6, 3, kWordDelta,
     Cat({Le16(2), Le16(0xFFFE), Le16(1), {0, 0xFD, 1, 2}, Le16(1), {0, 0xFD, 3, 4}}),
     [](OwnPicture& p) {
       for (int x = 0; x < 6; ++x) p.at(x, 2) = x % 2 ? 2 : 1;
     }},
};

class OwnSizeDecoding : public ::testing::TestWithParam<OwnSizeCase> {};

TEST_P(OwnSizeDecoding, ChangesWhatTheDataSay) {
  const OwnSizeCase& c = GetParam();
  OwnPicture decoded(c.width, c.height), expected(c.width, c.height);
  const auto data = std::make_unique<uint8_t[]>(c.data.size());
  std::copy(c.data.begin(), c.data.end(), data.get());
  const DataEnd end = c.decode({data.get(), c.data.size()}, decoded.frames(), c.height);
  c.expect(expected);
  EXPECT_EQ(decoded.all(), expected.all());
  EXPECT_EQ(end.bytes_read, c.data.size());
  EXPECT_FALSE(end.ran_out);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnSizeDecoding, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OwnSizeCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The same packets in a 320-wide DOS picture run on into the next row: the
// rule of rows of their own is for pictures of their own size alone.
TEST(OwnSizeDecoding, DosPicturesRunOnIntoTheNextRow) {
  test::Picture picture(200);
  // Skip 255 (size 0), skip 60 and 16 pixels: x 315 to 330.
  const Bytes data = Cat({Le16(0), Le16(1), {2, 255, 0, 60, 0xF0, 9}});
  DecodeByteDelta(data, FrameBufferWriter{picture.frames()});
  EXPECT_EQ(picture.at(0, 319), 9);
  EXPECT_EQ(picture.at(1, 10), 9);  // x 330 of line 0
  EXPECT_EQ(picture.at(1, 11), kBackground);
}

TEST(OwnSizeDecoding, ClearingTouchesThePictureAlone) {
  OwnPicture picture(7, 3);
  ClearFrameBuffers(picture.frames());
  EXPECT_EQ(picture.all(), std::vector<uint8_t>(21, 0));
}

}  // namespace
}  // namespace palomire
