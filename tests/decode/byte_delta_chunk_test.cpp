#include "decode/byte_delta_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "decode_fixtures.h"
#include "player/chunk_handlers.h"

namespace palomire {
namespace {

using test::Bytes;
using test::Cat;
using test::Le16;
using test::Picture;
using test::PictureCase;
using test::ProgramRig;
using test::Ramp;
using test::Repeat;

// First line and line count.
Bytes Head(uint16_t first_line, uint16_t line_count) {
  return Cat({Le16(first_line), Le16(line_count)});
}

// One line with one packet that writes `value` to pixel 0.
const Bytes kMarkPixel0 = {1, 0, 0xFF, 0x77};

TEST(DecodeByteDelta, PacketKindsAndLines) {
  const PictureCase cases[] = {
      {"worked example", 200, Cat({Head(10, 2), {2, 5, 3, 0x11, 0x22, 0x33, 0, 0xFD, 0x07, 0}}),
       [](Picture& p) {
         p.Copy(10, 5, {0x11, 0x22, 0x33});
         p.Fill(10, 8, 3, 0x07);
       }},
      {"line count 0 changes nothing", 200, Cat({Head(5, 0), kMarkPixel0}), [](Picture&) {}},
      {"packet count 0: the next byte is the next line's", 200, Cat({Head(3, 2), {0}, kMarkPixel0}),
       [](Picture& p) { p.at(4, 0) = 0x77; }},
      {"size 0 is skip and size alone and writes nothing", 200,
       Cat({Head(0, 1), {2, 4, 0, 1, 0xFF, 7}}), [](Picture& p) { p.at(0, 5) = 7; }},
      {"a skip past 255 as skip 255, size 0, then the rest of the skip", 200,
       Cat({Head(0, 2), {2, 255, 0, 10, 2, 1, 2}, {3, 255, 0, 255, 0, 3, 0xFE, 4}}),
       [](Picture& p) {
         p.Copy(0, 265, {1, 2});
         p.Fill(1, 513, 2, 4);  // 513 pixels on: row 2, pixel 193
       }},
      {"size 80h runs 128 pixels", 200, Cat({Head(0, 1), {1, 0, 0x80, 3}}),
       [](Picture& p) { p.Fill(0, 0, 128, 3); }},
      {"size 7Fh copies 127 bytes", 200, Cat({Head(0, 1), {1, 0, 0x7F}, Ramp(127, 1)}),
       [](Picture& p) { p.Copy(0, 0, Ramp(127, 1)); }},
      {"size FFh runs one pixel", 200, Cat({Head(0, 1), {1, 0, 0xFF, 3}}),
       [](Picture& p) { p.at(0, 0) = 3; }},
      {"skips add up", 200, Cat({Head(0, 1), {2, 10, 5, 1, 2, 3, 4, 5, 20, 0xFE, 9}}),
       [](Picture& p) {
         p.Copy(0, 10, {1, 2, 3, 4, 5});
         p.Fill(0, 35, 2, 9);
       }},
      {"a line past pixel 319 runs into the next row; the next line starts at its own", 200,
       Cat({Head(20, 2), {1, 255, 0x80, 4}, {1, 0, 0xFF, 5}}),
       [](Picture& p) {
         p.Fill(20, 255, 128, 4);
         p.at(21, 0) = 5;
       }},
      {"first line 199, count 3", 400, Cat({Head(199, 3), kMarkPixel0, kMarkPixel0, kMarkPixel0}),
       [](Picture& p) {
         for (int line : {199, 200, 201}) p.at(line, 0) = 0x77;
       }},
      {"first line 250 is FrameBuffer2 row 50", 400, Cat({Head(250, 1), kMarkPixel0}),
       [](Picture& p) { p.at(250, 0) = 0x77; }},
      {"first line 65535, count 2 changes nothing", 400,
       Cat({Head(65535, 2), kMarkPixel0, kMarkPixel0}), [](Picture&) {}},
      {"bytes after the last line are not decoded", 200,
       Cat({Head(0, 1), kMarkPixel0, kMarkPixel0, {0}}), [](Picture& p) { p.at(0, 0) = 0x77; }},
      {"lines 200 and up without FrameBuffer2 are dropped", 200,
       Cat({Head(199, 2), kMarkPixel0, kMarkPixel0}), [](Picture& p) { p.at(199, 0) = 0x77; }},
      {"lines 400 and up are dropped", 400,
       Cat({Head(399, 3), kMarkPixel0, kMarkPixel0, kMarkPixel0}),
       [](Picture& p) { p.at(399, 0) = 0x77; }},
      {"pixels past the end of FrameBuffer1 are dropped", 400,
       Cat({Head(199, 1), {2, 200, 0x80, 6, 255, 0x7F}, Ramp(127, 0)}),
       [](Picture& p) { p.Fill(199, 200, 120, 6); }},
      {"a copy cut by the end of FrameBuffer2 keeps what fits", 400,
       Cat({Head(399, 1), {2, 255, 0xFF, 1, 60, 10}, Ramp(10, 1)}),
       [](Picture& p) {
         p.at(399, 255) = 1;
         p.Copy(399, 316, Ramp(4, 1));
       }},
  };
  test::ExpectPictures(cases, DecodeByteDelta<FrameBufferWriter>, test::CaseData::kComplete);
}

TEST(DecodeByteDelta, OneHundredLinesFrom150CrossIntoFrameBuffer2) {
  Bytes data = Head(150, 100);
  for (int i = 0; i < 100; ++i) data.insert(data.end(), {1, uint8_t(i), 0xFF, uint8_t(i)});
  Picture actual(400), expected(400);
  for (int i = 0; i < 100; ++i) expected.at(150 + i, i) = uint8_t(i);
  DecodeByteDelta(data, FrameBufferWriter{actual.frames()});
  EXPECT_TRUE(test::SamePicture(actual, expected));
}

TEST(DecodeByteDelta, DataEndingInsideAPacketStopsThere) {
  const PictureCase cases[] = {
      {"header cut", 200, {0, 0, 1}, [](Picture&) {}},
      {"copy longer than the data", 200,
       Cat({Head(0, 2), {1, 0, 0xFF, 4}, {2, 0, 0xFF, 5, 0, 9, 1}}),
       [](Picture& p) {
         p.at(0, 0) = 4;
         p.at(1, 0) = 5;
       }},
      {"run without its byte", 200, Cat({Head(0, 1), {2, 0, 0xFF, 4, 3, 0xFE}}),
       [](Picture& p) { p.at(0, 0) = 4; }},
      {"skip without its size", 200, Cat({Head(0, 1), {2, 0, 0xFF, 4, 3}}),
       [](Picture& p) { p.at(0, 0) = 4; }},
      {"lines past the data", 200, Cat({Head(0, 200), kMarkPixel0}),
       [](Picture& p) { p.at(0, 0) = 0x77; }},
  };
  test::ExpectPictures(cases, DecodeByteDelta<FrameBufferWriter>, test::CaseData::kCut);
}

TEST(ByteDeltaChunk, ReadsTheDataAndDecodesStaleBytesPastIt) {
  ProgramRig rig(200);
  // An earlier chunk left line 2's packets at bytes 4-7; this chunk's data are
  // only the header, and the file goes on with the next chunk.
  const Bytes earlier = {9, 9, 9, 9, 1, 3, 0xFD, 0x42};
  std::ranges::copy(earlier, rig.program.player.ChunkBuffer.begin());
  rig.OpenFile(Cat({Head(2, 1), {0x10, 0, 0, 0, 0x07, 0}}));
  DecodeChunk(rig.program, ChunkDecoder::kByteDelta, 4);
  EXPECT_EQ(rig.FilePosition(), 4u);
  const auto row2 = rig.fb1().subspan(2 * 320);
  EXPECT_EQ(row2[2], test::kBackground);
  EXPECT_TRUE(std::ranges::all_of(row2.subspan(3, 3), [](uint8_t px) { return px == 0x42; }));
  EXPECT_EQ(row2[6], test::kBackground);
}

}  // namespace
}  // namespace palomire
