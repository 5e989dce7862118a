// Chunk data from the encoders, decoded by the player's own decoders.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "decode/byte_delta_chunk.h"
#include "decode/byte_run_chunk.h"
#include "decode/palette_chunk.h"
#include "decode/word_delta_chunk.h"
#include "encode/chunk_encoders.h"
#include "encode_test_util.h"

namespace palomire::encode_test {
namespace {

struct PictureCase {
  const char* name;
  std::function<Bytes(int height, std::mt19937& rng)> make;
};

const PictureCase kPictures[] = {
    {"flat", [](int h, std::mt19937&) { return FlatPicture(h, 7); }},
    {"noise", [](int h, std::mt19937& rng) { return NoisePicture(h, rng); }},
    {"stripes of 1", [](int h, std::mt19937&) { return StripePicture(h, 1, 2); }},
    {"stripes of 2", [](int h, std::mt19937&) { return StripePicture(h, 2, 3); }},
    {"stripes of 3", [](int h, std::mt19937&) { return StripePicture(h, 3, 2); }},
    {"stripes of 130", [](int h, std::mt19937&) { return StripePicture(h, 130, 4); }},
    {"few colours",
     [](int h, std::mt19937& rng) {
       Bytes p = NoisePicture(h, rng);
       for (uint8_t& v : p) v %= 3;  // short runs of every length mixed with literals
       return p;
     }},
};

TEST(ByteRunRoundTrip, EveryPictureKindAtBothHeights) {
  std::mt19937 rng(1);
  for (const PictureCase& c : kPictures) {
    for (int height : {200, 400}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(height) + " lines");
      const Bytes pixels = c.make(height, rng);
      const Bytes data = EncodeByteRun(pixels);
      EXPECT_EQ(ByteRunShapeProblem(data, height), "");
      DecodedPicture decoded(Bytes(pixels.size(), 0xEE));  // every pixel must be written
      DecodeByteRun(data, height, FrameBufferWriter{decoded.frames()});
      EXPECT_EQ(decoded.pixels(), pixels);
    }
  }
}

TEST(ByteRunRoundTrip, NoiseAt400LinesNeedsMoreThan64000Bytes) {
  std::mt19937 rng(2);
  const Bytes pixels = NoisePicture(400, rng);
  const Bytes data = EncodeByteRun(pixels);
  EXPECT_GT(data.size(), 64000u);
  DecodedPicture decoded(Bytes(pixels.size(), 0));
  DecodeByteRun(data, 400, FrameBufferWriter{decoded.frames()});
  EXPECT_EQ(decoded.pixels(), pixels);
}

TEST(ByteRunEncoding, RunsOfThreeOrMoreBecomeRuns) {
  // A flat row is three runs (127, 127, 66): 7 bytes a row.
  EXPECT_EQ(EncodeByteRun(FlatPicture(200, 1)).size(), 200u * 7);
  // No two neighbours equal: literals of 128, 128, 64.
  EXPECT_EQ(EncodeByteRun(StripePicture(200, 1, 2)).size(), 200u * (1 + 3 + 320));
}

// Changes to a picture: what the delta encoders must carry.
struct Change {
  const char* name;
  std::function<void(Bytes& picture, int height, std::mt19937& rng)> apply;
};

void SetPixel(Bytes& p, int line, int x, uint8_t v) {
  p[size_t(line) * 320 + x] = v;
}

const Change kChanges[] = {
    {"none", [](Bytes&, int, std::mt19937&) {}},
    {"a few pixels",
     [](Bytes& p, int, std::mt19937& rng) {
       for (int i = 0; i < 5; ++i) p[rng() % p.size()] ^= 0x55;
     }},
    {"everything", [](Bytes& p, int h, std::mt19937& rng) { p = NoisePicture(h, rng); }},
    {"rectangles",
     [](Bytes& p, int h, std::mt19937& rng) {
       for (int r = 0; r < 4; ++r) {
         const int x0 = int(rng() % 300), y0 = int(rng() % (h - 20));
         const uint8_t v = uint8_t(rng());
         for (int y = y0; y < y0 + 20; ++y)
           for (int x = x0; x < x0 + 20; ++x) SetPixel(p, y, x, v);
       }
     }},
    {"first and last pixel of each line",
     [](Bytes& p, int h, std::mt19937&) {
       for (int y = 0; y < h; ++y) {
         SetPixel(p, y, 0, uint8_t(~p[size_t(y) * 320]));
         SetPixel(p, y, 319, uint8_t(~p[size_t(y) * 320 + 319]));
       }
     }},
    {"only past pixel 255",
     [](Bytes& p, int, std::mt19937& rng) {
       for (int x = 256; x < 320; x += 3) SetPixel(p, 10, x, uint8_t(rng()));
       SetPixel(p, 11, 319, uint8_t(p[11 * 320 + 319] + 1));
       SetPixel(p, 12, 300, uint8_t(p[12 * 320 + 300] + 1));
     }},
    // Skips at the reach of one skip byte and past it, in both frame buffers:
    // 255 and 256 pixels from the line's start, 318 after pixel 0, and 319.
    {"long skips",
     [](Bytes& p, int h, std::mt19937&) {
       for (int base : {20, h - 6}) {
         for (const auto& [line, x] : {std::pair{0, 255},
                                       {1, 256},
                                       {2, 0},
                                       {2, 319},
                                       {3, 319},
                                       {4, 254},
                                       {4, 255},
                                       {5, 257}}) {
           SetPixel(p, base + line, x, uint8_t(p[size_t(base + line) * 320 + x] + 1));
         }
       }
     }},
    {"odd pixel of a pair",
     [](Bytes& p, int, std::mt19937&) {
       SetPixel(p, 3, 1, uint8_t(p[3 * 320 + 1] + 1));
       SetPixel(p, 3, 318, uint8_t(p[3 * 320 + 318] + 1));
     }},
    {"last lines of each frame buffer",
     [](Bytes& p, int h, std::mt19937&) {
       for (int y : {199, h - 1}) SetPixel(p, y, 100, uint8_t(p[size_t(y) * 320 + 100] + 1));
     }},
    {"lines 150 to 249",
     [](Bytes& p, int h, std::mt19937& rng) {
       for (int y = 150; y < std::min(h, 250); ++y)
         for (int x = 0; x < 320; x += 1 + int(rng() % 4)) SetPixel(p, y, x, uint8_t(rng()));
     }},
    {"long runs and gaps",
     [](Bytes& p, int h, std::mt19937& rng) {
       for (int y = 0; y < h; y += 2) {
         const int x0 = int(rng() % 160), n = int(rng() % 160);
         const uint8_t v = uint8_t(rng());
         for (int x = x0; x < x0 + n; ++x) SetPixel(p, y, x, x % 7 == 0 ? uint8_t(x) : v);
       }
     }},
    {"alternating pairs",
     [](Bytes& p, int, std::mt19937&) {
       for (int x = 0; x < 320; ++x) SetPixel(p, 42, x, x % 2 ? 9 : 4);
     }},
};

struct DeltaKind {
  const char* name;
  Bytes (*encode)(std::span<const uint8_t>, std::span<const uint8_t>, int width);
  DataEnd (*decode)(std::span<const uint8_t>, FrameBufferWriter);
  std::string (*shape)(const Bytes&, const Bytes&, const Bytes&);
};

const DeltaKind kDeltaKinds[] = {
    {"DELTA_FLI", EncodeByteDelta, DecodeByteDelta<FrameBufferWriter>, ByteDeltaShapeProblem},
    {"DELTA_FLC", EncodeWordDelta, DecodeWordDelta<FrameBufferWriter>, WordDeltaShapeProblem},
};

TEST(DeltaRoundTrip, EveryChangeBothKindsBothHeights) {
  for (const DeltaKind& kind : kDeltaKinds) {
    for (int height : {200, 400}) {
      for (const Change& change : kChanges) {
        SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(height) + " lines, " +
                     change.name);
        std::mt19937 rng(3);
        const Bytes before = NoisePicture(height, rng);
        Bytes after = before;
        change.apply(after, height, rng);
        const Bytes data = kind.encode(before, after, 320);
        EXPECT_EQ(data.empty(), after == before);
        DecodedPicture decoded(before);
        const DataEnd end = kind.decode(data, FrameBufferWriter{decoded.frames()});
        EXPECT_EQ(decoded.pixels(), after);
        if (!data.empty()) {
          EXPECT_EQ(kind.shape(data, before, after), "");
          // The decoder stops exactly at the data's end.
          EXPECT_FALSE(end.ran_out);
          EXPECT_EQ(end.bytes_read, data.size());
        }
      }
    }
  }
}

// A sequence of frames each built on the last, small and large changes mixed,
// on pictures that have runs (so fills and copies both occur).
TEST(DeltaRoundTrip, RandomSequences) {
  for (const DeltaKind& kind : kDeltaKinds) {
    for (int height : {200, 400}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(height) + " lines");
      std::mt19937 rng{uint32_t(height)};
      Bytes picture = StripePicture(height, 5, 4);
      DecodedPicture decoded(picture);
      for (int step = 0; step < 30; ++step) {
        Bytes next = picture;
        kChanges[1 + rng() % (std::size(kChanges) - 1)].apply(next, height, rng);
        const Bytes data = kind.encode(picture, next, 320);
        ASSERT_EQ(data.empty(), next == picture) << "step " << step;
        if (!data.empty()) {
          ASSERT_EQ(kind.shape(data, picture, next), "") << "step " << step;
        }
        const DataEnd end = kind.decode(data, FrameBufferWriter{decoded.frames()});
        ASSERT_EQ(decoded.pixels(), next) << "step " << step;
        if (!data.empty()) {
          ASSERT_EQ(end.bytes_read, data.size()) << "step " << step;
        }
        picture = next;
      }
    }
  }
}

// At other widths: random changes of random pictures, each delta decoded as
// a picture of its own size (rows of their own) and onto rows that run on
// into the next one (as readers of the DOS sizes do): both show the new
// picture, a word delta's last pair at an odd width included. Wide lines of
// many changes still hold their packet counts.
TEST(DeltaRoundTrip, OtherWidthsForReadersThatDropAndThatRunOn) {
  for (const DeltaKind& kind : kDeltaKinds) {
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{1, 9}, {3, 5}, {105, 61}, {641, 17}, {4096, 3}}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
      std::mt19937 rng{uint32_t(width)};
      const size_t pixels = size_t(width) * size_t(height);
      Bytes picture(pixels), dropping(pixels), running_on(pixels);
      for (int step = 0; step < 20; ++step) {
        Bytes next = picture;
        const size_t changes = step % 5 == 4 ? pixels : 1 + rng() % 40;  // now and then all
        for (size_t i = 0; i < changes; ++i) next[rng() % pixels] = uint8_t(rng() % 4);
        const Bytes data = kind.encode(picture, next, width);
        ASSERT_EQ(data.empty(), next == picture) << "step " << step;
        kind.decode(data, FrameBufferWriter{OwnSizeFrames(dropping.data(), width, height)});
        kind.decode(data, FrameBufferWriter{
                              FrameBuffers{running_on.data(), nullptr, width, height, false}});
        ASSERT_EQ(dropping, next) << "step " << step;
        ASSERT_EQ(running_on, next) << "step " << step;
        picture = next;
      }
    }
  }
}

// A row of 4096 pixels, every other one changed, as BYTE_RUN and as
// DELTA_FLI: more than 255 packets would not fit the count byte, so the row is
// written in fewer, longer ones, which a reader by the count decodes whole.
TEST(WideRows, PacketCountsStayWithinTheirByte) {
  Bytes before(4096, 0), after(4096, 0);
  for (size_t x = 0; x < after.size(); x += 2) after[x] = uint8_t(1 + x % 3);
  const Bytes run = EncodeByteRun(after, 4096);
  const Bytes delta = EncodeByteDelta(before, after, 4096);
  EXPECT_LE(run[0], 40);    // 32 literals of 128
  EXPECT_LE(delta[4], 40);  // the line's packet count
  for (const Bytes* data : {&run, &delta}) {
    // Decoded by the packet count (rows that run on), as the DOS sizes are.
    Bytes decoded(4096, 0);
    const FrameBuffers frames{decoded.data(), nullptr, 4096, 1, false};
    const DataEnd end = data == &run ? DecodeByteRun(*data, 1, FrameBufferWriter{frames})
                                     : DecodeByteDelta(*data, FrameBufferWriter{frames});
    EXPECT_EQ(decoded, after);
    EXPECT_EQ(end.bytes_read, data->size());
  }
}

TEST(ByteDeltaEncoding, CoversOnlyTheChangedLines) {
  std::mt19937 rng(4);
  const Bytes before = NoisePicture(200, rng);
  Bytes after = before;
  SetPixel(after, 17, 5, uint8_t(after[17 * 320 + 5] + 1));
  SetPixel(after, 20, 5, uint8_t(after[20 * 320 + 5] + 1));
  const Bytes data = EncodeByteDelta(before, after);
  EXPECT_EQ(U16(data, 0), 17);  // first line
  EXPECT_EQ(U16(data, 2), 4);   // lines 17 to 20
}

// A skip past what one skip byte holds, as the format's own writers pass it:
// DELTA_FLI with a packet of skip 255 and size 0 (no data byte), DELTA_FLC
// with skip 254 and a copy of the unchanged pair there.
TEST(DeltaEncoding, LongSkipsAsRealFilesWriteThem) {
  std::mt19937 rng(10);
  const Bytes before = NoisePicture(200, rng);
  Bytes after = before;
  SetPixel(after, 0, 300, uint8_t(after[300] + 1));
  const uint8_t a = after[254], b = after[255], c = after[300], d = after[301];
  EXPECT_EQ(EncodeByteDelta(before, after), Bytes({0, 0, 1, 0,  // line 0, 1 line
                                                   2,           // packets
                                                   255, 0,      // to pixel 255
                                                   45, 1, c}));
  EXPECT_EQ(EncodeWordDelta(before, after), Bytes({1, 0,          // 1 packet line
                                                   2, 0,          // packets
                                                   254, 1, a, b,  // pixels 254-255 as they were
                                                   44, 1, c, d}));
}

TEST(WordDeltaEncoding, SkipsUnchangedLinesAndCountsOnlyPacketLines) {
  std::mt19937 rng(5);
  const Bytes before = NoisePicture(400, rng);
  Bytes after = before;
  SetPixel(after, 150, 5, uint8_t(after[150 * 320 + 5] + 1));
  SetPixel(after, 250, 5, uint8_t(after[250 * 320 + 5] + 1));
  const Bytes data = EncodeWordDelta(before, after);
  EXPECT_EQ(U16(data, 0), 2);              // two packet lines
  EXPECT_EQ(U16(data, 2), 0x10000 - 150);  // skip lines 0 to 149
}

TEST(PaletteRoundTrip, ChangedEntriesOnTopOfTheOldTable) {
  std::mt19937 rng(6);
  for (int shift : {0, 2}) {
    for (int changed : {0, 1, 2, 37, 255, 256}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + ", " + std::to_string(changed) +
                   " entries changed");
      std::array<uint8_t, 768> old_values, new_values;
      const unsigned top = shift == 0 ? 64 : 256;
      for (uint8_t& v : old_values) v = uint8_t(rng() % top);
      new_values = old_values;
      std::vector<int> entries(256);
      for (int i = 0; i < 256; ++i) entries[i] = i;
      std::shuffle(entries.begin(), entries.end(), rng);
      for (int i = 0; i < changed; ++i) {
        new_values[3 * entries[i] + rng() % 3] ^= uint8_t(1 + rng() % (top - 1));
      }
      const Bytes data = EncodeColorData(new_values, &old_values);
      // The table holds what the file gives, as the decoder shifts it.
      std::array<uint8_t, 768> table, expected;
      for (int i = 0; i < 768; ++i) {
        table[i] = uint8_t(old_values[i] >> shift);
        expected[i] = uint8_t(new_values[i] >> shift);
      }
      DecodeColor(data, shift, PaletteTableWriter{table});
      EXPECT_EQ(table, expected);
      if (changed == 0) {
        EXPECT_EQ(data, Bytes({0, 0}));  // no packets
      }
    }
  }
}

TEST(PaletteEncoding, FirstPaletteIsOnePacketOfAllEntries) {
  std::array<uint8_t, 768> values;
  for (int i = 0; i < 768; ++i) values[i] = uint8_t(i % 64);
  const Bytes data = EncodeColorData(values, nullptr);
  ASSERT_EQ(data.size(), 2u + 2 + 768);
  EXPECT_EQ(U16(data, 0), 1);  // one packet
  EXPECT_EQ(data[2], 0);       // skip 0
  EXPECT_EQ(data[3], 0);       // 0 stands for 256 colours
  std::array<uint8_t, 768> table{};
  DecodeColor(data, 0, PaletteTableWriter{table});
  EXPECT_EQ(table, values);
}

TEST(PaletteEncoding, SkipsCountFromTheEndOfTheLastPacket) {
  std::array<uint8_t, 768> old_values{}, new_values{};
  new_values[3 * 0] = 1;
  new_values[3 * 1] = 1;
  new_values[3 * 16 + 2] = 1;
  new_values[3 * 255] = 1;
  const Bytes data = EncodeColorData(new_values, &old_values);
  EXPECT_EQ(U16(data, 0), 3);
  EXPECT_EQ(data[2], 0);  // entries 0-1
  EXPECT_EQ(data[3], 2);
  EXPECT_EQ(data[10], 14);  // entry 16: 14 after entry 2
  EXPECT_EQ(data[11], 1);
  EXPECT_EQ(data[15], 238);  // entry 255: 238 after entry 17
}

}  // namespace
}  // namespace palomire::encode_test
