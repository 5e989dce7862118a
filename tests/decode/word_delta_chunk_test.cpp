#include "decode/word_delta_chunk.h"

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

Bytes LineSkip(int lines) {
  return Le16(uint16_t(0x10000 - lines));
}
Bytes LastPixel(uint8_t value) {
  return {value, 0x80};
}
// A packet line of one packet that writes the pair (a, b) at pixel 0.
Bytes MarkPair(uint8_t a, uint8_t b) {
  return {1, 0, 0, 0xFF, a, b};
}

TEST(DecodeWordDelta, OpcodeWordsAndPacketKinds) {
  const PictureCase
      cases
          [] =
              {
                  {"worked example",
                   200,
                   {0x02, 0x00, 0xFE, 0xFF, 0x01, 0x00, 0x04, 0x02, 0xAA, 0xBB,
                    0xCC, 0xDD, 0x2A, 0x80, 0x01, 0x00, 0x00, 0xFD, 0x05, 0x06},
                   [](Picture& p) {
                     p.Copy(2, 4, {0xAA, 0xBB, 0xCC, 0xDD});
                     p.at(3, 319) = 0x2A;
                     p.Copy(3, 0, {5, 6, 5, 6, 5, 6});
                   }},
                  {"line count 0 reads no opcode word", 200, Cat({Le16(0), MarkPair(1, 2)}),
                   [](Picture&) {}},
                  {"packet count 0 moves down one line", 200,
                   Cat({Le16(2), Le16(0), MarkPair(1, 2)}),
                   [](Picture& p) {
                     p.Copy(1, 0, {1, 2});
                   }},
                  {"line skips and last pixels are not counted", 200,
                   Cat({Le16(1), {0xFD, 0xFF, 0x11, 0x80, 0x00, 0x00}, MarkPair(1, 2)}),
                   [](Picture& p) { p.at(3, 319) = 0x11; }},
                  {"C000h skips 16384 lines", 400, Cat({Le16(1), {0x00, 0xC0}, MarkPair(1, 2)}),
                   [](Picture&) {}},
                  {"FFFFh skips one line", 200, Cat({Le16(1), {0xFF, 0xFF}, MarkPair(1, 2)}),
                   [](Picture& p) {
                     p.Copy(1, 0, {1, 2});
                   }},
                  {"count 80h writes its pair 128 times", 200,
                   Cat({Le16(1), {1, 0, 0, 0x80, 3, 4}}),
                   [](Picture& p) {
                     for (int i = 0; i < 128; ++i) p.Copy(0, 2 * i, {3, 4});
                   }},
                  {"count 7Fh copies 254 bytes", 200, Cat({Le16(1), {1, 0, 0, 0x7F}, Ramp(254, 1)}),
                   [](Picture& p) { p.Copy(0, 0, Ramp(254, 1)); }},
                  {"count FFh writes its pair once", 200, Cat({Le16(1), {1, 0, 0, 0xFF, 3, 4}}),
                   [](Picture& p) {
                     p.Copy(0, 0, {3, 4});
                   }},
                  {"skip 1 then one pair writes pixels 1 and 2", 200,
                   Cat({Le16(1), {1, 0, 1, 1, 3, 4}}),
                   [](Picture& p) {
                     p.Copy(0, 1, {3, 4});
                   }},
                  // Count 0 is an empty copy: the line's next packet follows.
                  {"count 0 copies nothing and the line goes on", 200,
                   Cat({Le16(1), {2, 0, 3, 0, 2, 1, 0xAA, 0xBB}}),
                   [](Picture& p) {
                     p.Copy(0, 5, {0xAA, 0xBB});
                   }},
                  {"a packet covering pixel 319 overwrites the last pixel", 200,
                   Cat({Le16(1), LastPixel(0x44), {2, 0, 255, 0xFF, 1, 2, 61, 1, 0x61, 0x62}}),
                   [](Picture& p) {
                     p.Copy(0, 255, {1, 2});
                     p.Copy(0, 318, {0x61, 0x62});
                   }},
                  {"a line past pixel 319 runs into the next row; the next line starts at its own",
                   200, Cat({Le16(2), {1, 0, 255, 0x80, 7, 8}, MarkPair(1, 2)}),
                   [](Picture& p) {
                     for (int i = 0; i < 128; ++i) p.Copy(0, 255 + 2 * i, {7, 8});
                     p.Copy(1, 0, {1, 2});
                   }},
                  {"packet lines run on from line 199 into FrameBuffer2", 400,
                   Cat({Le16(2), LineSkip(199), MarkPair(1, 2), MarkPair(3, 4)}),
                   [](Picture& p) {
                     p.Copy(199, 0, {1, 2});
                     p.Copy(200, 0, {3, 4});
                   }},
                  {"skips from 150 to 250 land in FrameBuffer2 row 50", 400,
                   Cat({Le16(2), LineSkip(150), LineSkip(100), LastPixel(0x33), MarkPair(1, 2),
                        MarkPair(3, 4)}),
                   [](Picture& p) {
                     p.at(250, 319) = 0x33;
                     p.Copy(250, 0, {1, 2});
                     p.Copy(251, 0, {3, 4});
                   }},
                  {"bytes after the last counted line are not read", 200,
                   Cat({Le16(1), MarkPair(1, 2), LineSkip(1), MarkPair(3, 4), {0}}),
                   [](Picture& p) {
                     p.Copy(0, 0, {1, 2});
                   }},
                  {"lines 200 and up without FrameBuffer2 are dropped", 200,
                   Cat({Le16(2), LineSkip(199), MarkPair(1, 2), LastPixel(9), MarkPair(3, 4)}),
                   [](Picture& p) {
                     p.Copy(199, 0, {1, 2});
                   }},
                  {"lines 400 and up are dropped", 400,
                   Cat({Le16(3), LineSkip(399), MarkPair(1, 2), LastPixel(9), MarkPair(3, 4),
                        MarkPair(5, 6)}),
                   [](Picture& p) {
                     p.Copy(399, 0, {1, 2});
                   }},
                  {"pairs past the end of FrameBuffer1 are dropped", 400,
                   Cat({Le16(1), LineSkip(199), {2, 0, 255, 0, 64, 0xFF, 1, 2}}),
                   [](Picture& p) { p.at(199, 319) = 1; }},
                  {"a copy past the end of FrameBuffer2 keeps what fits", 400,
                   Cat({Le16(1), LineSkip(399), {2, 0, 255, 0, 62, 2, 1, 2, 3, 4}}),
                   [](Picture& p) {
                     p.Copy(399, 317, {1, 2, 3});
                   }},
              };
  test::ExpectPictures(cases, DecodeWordDelta<FrameBufferWriter>, test::CaseData::kComplete);
}

TEST(DecodeWordDelta, LargePacketCountsAreOrdinaryCounts) {
  // 4000h and 7FFFh packets of one pair each: 32768 and 65534 pixels from line 0,
  // the second running past the end of FrameBuffer1, where the rest is dropped.
  for (uint16_t packets : {0x4000, 0x7FFF}) {
    SCOPED_TRACE(packets);
    Bytes data = Cat({Le16(1), Le16(packets)});
    Picture actual(400), expected(400);
    for (int i = 0; i < packets; ++i) {
      const uint8_t a = uint8_t(i), b = uint8_t(i >> 8);
      data.insert(data.end(), {0, 0xFF, a, b});
      if (2 * i < int(kFrameBufferBytes)) expected.Copy(0, 2 * i, {a, b});
    }
    DecodeWordDelta(data, FrameBufferWriter{actual.frames()});
    EXPECT_TRUE(test::SamePicture(actual, expected));
  }
}

TEST(DecodeWordDelta, DataEndingInsideAWordOrPacketStopsThere) {
  const PictureCase cases[] = {
      {"line count cut", 200, {1}, [](Picture&) {}},
      {"opcode word cut", 200, Cat({Le16(2), MarkPair(1, 2), {0x01}}),
       [](Picture& p) {
         p.Copy(0, 0, {1, 2});
       }},
      {"pair cut", 200, Cat({Le16(1), {2, 0, 0, 0xFF, 1, 2, 0, 0xFE, 3}}),
       [](Picture& p) {
         p.Copy(0, 0, {1, 2});
       }},
      {"copy longer than the data", 200, Cat({Le16(1), {2, 0, 0, 0xFF, 1, 2, 0, 0x7F, 3, 4, 5}}),
       [](Picture& p) {
         p.Copy(0, 0, {1, 2});
       }},
      {"packets past the data", 200, Cat({Le16(1), {0xFF, 0x7F, 0, 0xFF, 1, 2, 9}}),
       [](Picture& p) {
         p.Copy(0, 0, {1, 2});
       }},
  };
  test::ExpectPictures(cases, DecodeWordDelta<FrameBufferWriter>, test::CaseData::kCut);
}

TEST(WordDeltaChunk, ReadsTheDataAndDecodesStaleBytesPastIt) {
  ProgramRig rig(200);
  // An earlier chunk left a packet line at bytes 2-7; this chunk's data are
  // only the line count, and the file goes on with the next chunk.
  const Bytes earlier = Cat({{9, 9}, MarkPair(0x31, 0x32)});
  std::ranges::copy(earlier, rig.program.player.ChunkBuffer.begin());
  rig.OpenFile(Cat({Le16(1), {0x10, 0, 0, 0, 0x07, 0}}));
  DecodeChunk(rig.program, ChunkDecoder::kWordDelta, 2);
  EXPECT_EQ(rig.FilePosition(), 2u);
  EXPECT_EQ(rig.fb1()[0], 0x31);
  EXPECT_EQ(rig.fb1()[1], 0x32);
  EXPECT_EQ(rig.fb1()[2], test::kBackground);
}

}  // namespace
}  // namespace palomire
