// InspectFlic on the samples, on encoder-made files, and on hand-made files
// with one fault each: the findings, their offsets, and where the walk ends.

#include "inspect/flic_inspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

#include "inspect/inspection_report.h"
#include "inspect_fixtures.h"
#include "support/delta_step_check.h"
#include "support/record_harness.h"

namespace palomire::inspect_test {
namespace {

using K = FindingKind;

TEST(InspectSamples, AreCleanWithEveryChunkInStepAndTheRingFrameBackToFrameOne) {
  for (const char* name : {"demo.fli", "tall.flc"}) {
    SCOPED_TRACE(name);
    const Bytes file = ReadBytes(SamplePath(name));
    ASSERT_GE(file.size(), 128u) << "missing sample: run make samples";
    const Inspection inspection = InspectFlic(file);
    EXPECT_TRUE(inspection.clean()) << inspection.findings[0].text;
    EXPECT_TRUE(testing::ChunksEndAtTheirData(file));
    ASSERT_EQ(inspection.frames.size(), size_t(inspection.header.frame_count) + 1);
    EXPECT_TRUE(inspection.frames.back().ring);
    // The walk ends at the end of the file, after the ring frame.
    const FrameReport& ring = inspection.frames.back();
    EXPECT_EQ(ring.offset + ring.size, file.size());
    // Frame 1 is a whole palette and a whole picture.
    const ChunkReport& palette = inspection.frames[0].chunks.at(0);
    EXPECT_EQ(palette.changes.entries, 256u);
    const ChunkReport& picture = inspection.frames[0].chunks.back();
    EXPECT_EQ(picture.type, BYTE_RUN);
    EXPECT_EQ(picture.changes.lines, inspection.header.height);
  }
}

TEST(InspectEncoderFiles, AreCleanForBothKindsAndHeights) {
  const struct {
    FlicKind kind;
    int height;
  } cases[] = {{FlicKind::kFli, 200}, {FlicKind::kFlc, 200}, {FlicKind::kFlc, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const Bytes file = EncodeFlic(MovingSquare(c.height, 8), c.kind, 70);
    const Inspection inspection = InspectFlic(file);
    EXPECT_TRUE(inspection.clean()) << inspection.findings[0].text;
    EXPECT_TRUE(testing::ChunksEndAtTheirData(file));
    EXPECT_EQ(inspection.frames.size(), 9u);
    EXPECT_EQ(inspection.header.speed_ms, 70);
  }
}

// DELTA_FLI data of one line at line 0: a skip of 255 written as a size-0
// packet, then a copy of two pixels 10 further on. Real files write the size-0
// packet as two bytes; `data_byte` writes it with a third byte, as a reader
// that takes size 0 for a run of one data byte would expect.
Bytes LongSkipLine(bool data_byte) {
  Bytes data = {0, 0, 1, 0, 2, 255, 0};
  if (data_byte) data.push_back(0);
  for (uint8_t b : {10, 2, 0xAA, 0xBB}) data.push_back(b);
  return data;
}

// Frame 1 a black picture with the long-skip line's two pixels, frame 2 the
// chunk (which changes nothing when it is that line again).
FlicBuilder WithFrameTwo(uint16_t type, Bytes data) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.AddFrame().Chunk(BYTE_RUN, EmptyByteRun(200)).Chunk(DELTA_FLI, LongSkipLine(false));
  b.AddFrame().Chunk(type, std::move(data));
  return b;
}

// Frame 2's first chunk, where most faults below sit.
size_t FrameTwoChunk(const FlicBuilder& b) {
  return b.FrameOffset(1) + flic::kFrameHeaderBytes;
}

struct FaultCase {
  FaultCase(const char* name, std::function<FlicBuilder()> make, std::vector<K> kinds,
            std::function<size_t(const FlicBuilder&)> offset, bool ring = true,
            std::function<size_t(const FlicBuilder&)> cut = nullptr)
      : name(name),
        make(std::move(make)),
        kinds(std::move(kinds)),
        offset(std::move(offset)),
        ring(ring),
        cut(std::move(cut)) {}
  const char* name;
  std::function<FlicBuilder()> make;
  std::vector<K> kinds;
  std::function<size_t(const FlicBuilder&)> offset;  // of the first finding
  bool ring;                                         // add an empty ring frame
  std::function<size_t(const FlicBuilder&)> cut;     // where to cut the file, if anywhere
};

const FaultCase kFaults[] = {
    {"long skip written as real files do",
     [] { return WithFrameTwo(DELTA_FLI, LongSkipLine(false)); },
     {},
     nullptr},
    // The reading that made real files play as noise, seen from the other side:
    // packets that one rule writes and the other reads run past the chunk's
    // data. The player applies the copy that runs past them, from what frame
    // 1's chunks left in the chunk buffer: the picture is not frame 1's, and
    // the empty ring frame does not lead back to it.
    {"size-0 packet with a data byte",
     [] { return WithFrameTwo(DELTA_FLI, LongSkipLine(true)); },
     {K::kDecoderRanPast, K::kRingFrameWrong},
     FrameTwoChunk},
    {"bytes after the last line",
     [] {
       Bytes data = LongSkipLine(false);
       data.insert(data.end(), {0, 0, 0, 0});
       return WithFrameTwo(DELTA_FLI, data);
     },
     {K::kDecoderStoppedBefore},
     FrameTwoChunk},
    // The long-skip line's pixels again, then a line count that promises more.
    {"DELTA_FLC line count past its packets",
     [] {
       return WithFrameTwo(DELTA_FLC, {2, 0, 2, 0, 255, 0, 10, 1, 0xAA, 0xBB});
     },
     {K::kDecoderRanPast},
     FrameTwoChunk},
    {"a chunk's pad counted in the frame size only",
     [] {
       FlicBuilder b = WithFrameTwo(DELTA_FLI, LongSkipLine(false));
       b.frames()[1].chunks[0].pad = false;
       b.frames()[1].trailing = {0};
       return b;
     },
     {K::kFramePadded},
     [](const FlicBuilder& b) { return FrameTwoChunk(b) + 6 + LongSkipLine(false).size(); }},
    {"frame size past the end of the file",
     [] {
       FlicBuilder b = WithFrameTwo(DELTA_FLI, LongSkipLine(false));
       b.frames()[1].size = 0x7FFFFFFF;
       return b;
     },
     {K::kFrameSizePastEnd},
     [](const FlicBuilder& b) { return b.FrameOffset(1); }},
    {"frame size shorter than its chunks",
     [] {
       FlicBuilder b = WithFrameTwo(DELTA_FLI, LongSkipLine(false));
       b.frames()[1].size = 16;
       return b;
     },
     {K::kFrameOverrun},
     FrameTwoChunk},
    {"unknown chunk type in an F1FAh frame",
     [] {
       return WithFrameTwo(14, {1, 2});
     },
     {K::kUnknownChunkType},
     FrameTwoChunk},
    {"unknown chunk type in a 00A1h frame",
     [] {
       FlicBuilder b = WithFrameTwo(14, {1, 2});
       b.frames()[1].type = flic::kFrameTypePrefix;
       return b;
     },
     {K::kUnknownChunkType},
     FrameTwoChunk},
    {"chunk data past 64000 bytes",
     [] { return WithFrameTwo(PSTAMP, Bytes(70000, 0)); },
     {K::kChunkOver64000},
     FrameTwoChunk},
    {"chunk data past the player's buffer",
     [] { return WithFrameTwo(PSTAMP, Bytes(300000, 0)); },
     {K::kChunkPastBuffer},
     FrameTwoChunk},
    {"chunk size below its header",
     [] {
       FlicBuilder b = WithFrameTwo(PSTAMP, {});
       b.frames()[1].chunks[0].size = 2;
       return b;
     },
     {K::kChunkSizeBelowHeader},
     FrameTwoChunk},
    // BLACK reads nothing: its 6 data bytes are read as the frame's second
    // chunk header, a PSTAMP of size 6.
    // (The cleared picture is not frame 1's either, which the ring frame shows.)
    {"BLACK with data",
     [] {
       FlicBuilder b = WithFrameTwo(BLACK, {6, 0, 0, 0, PSTAMP, 0});
       b.frames()[1].chunk_count = 2;
       return b;
     },
     {K::kChunkSizeMismatch, K::kRingFrameWrong},
     FrameTwoChunk},
    {"no ring frame",
     [] { return WithFrameTwo(DELTA_FLI, LongSkipLine(false)); },
     {K::kRingFrameMissing},
     [](const FlicBuilder& b) { return b.FrameOffset(2); },
     false},
    {"ring frame that does not lead back",
     [] {
       FlicBuilder b = WithFrameTwo(DELTA_FLI, LongSkipLine(false));
       b.AddFrame().Chunk(DELTA_FLI, {0, 0, 1, 0, 1, 0, 1, 7});  // pixel 0 of line 0 to 7
       b.Set16(flic::kHeaderFrameCount, 2);
       return b;
     },
     {K::kRingFrameWrong},
     [](const FlicBuilder& b) { return b.FrameOffset(2); },
     false},
    {"cut inside a chunk",
     [] { return WithFrameTwo(DELTA_FLI, LongSkipLine(false)); },
     {K::kFileEndsEarly, K::kFileEndsEarly},
     [](const FlicBuilder&) { return size_t{0}; },
     true,
     [](const FlicBuilder& b) { return FrameTwoChunk(b) + 8; }},
    {"cut between frames",
     [] { return WithFrameTwo(DELTA_FLI, LongSkipLine(false)); },
     {K::kFileEndsEarly, K::kFileEndsEarly},
     [](const FlicBuilder&) { return size_t{0}; },
     true,
     [](const FlicBuilder& b) { return b.FrameOffset(1); }},
    // The player plays frame count frames: none, whatever follows.
    {"frame count 0 with frames after the header",
     [] { return WithFrameTwo(DELTA_FLI, LongSkipLine(false)).Set16(flic::kHeaderFrameCount, 0); },
     {K::kFrameCountZero},
     [](const FlicBuilder&) { return size_t{flic::kHeaderFrameCount}; },
     false},
    {"frame count 0 and nothing after the header",
     [] { return FlicBuilder(flic::kFlcMagic, 200); },
     {},
     nullptr,
     false},
    {"100000 bytes after the ring frame",
     [] {
       FlicBuilder b = WithFrameTwo(DELTA_FLI, LongSkipLine(false));
       RawFrame& ring = b.AddFrame();
       ring.size = 16;
       ring.trailing = Bytes(100000, 0x55);
       b.Set16(flic::kHeaderFrameCount, 2);
       return b;
     },
     {K::kBytesAfterRingFrame},
     [](const FlicBuilder& b) { return b.FrameOffset(2) + 16; },
     false},
    {"a pad byte after the ring frame",
     [] {
       FlicBuilder b = WithFrameTwo(DELTA_FLI, LongSkipLine(false));
       RawFrame& ring = b.AddFrame();
       ring.size = 16;
       ring.trailing = {0};
       b.Set16(flic::kHeaderFrameCount, 2);
       return b;
     },
     {},
     nullptr,
     false},
    {"bad magic",
     [] { return WithFrameTwo(DELTA_FLI, {}).Set16(flic::kHeaderMagic, 0x1234); },
     {K::kBadMagic},
     [](const FlicBuilder&) { return size_t{4}; }},
    {"320x300",
     [] { return WithFrameTwo(DELTA_FLI, {}).Set16(flic::kHeaderHeight, 300); },
     {K::kUnsupportedPicture},
     [](const FlicBuilder&) { return size_t{8}; }},
    {"bad frame type",
     [] {
       FlicBuilder b = WithFrameTwo(DELTA_FLI, LongSkipLine(false));
       b.frames()[1].type = 0x1234;
       return b;
     },
     {K::kBadFrameType},
     [](const FlicBuilder& b) { return b.FrameOffset(1); }},
};

TEST(InspectFaults, EachGivesItsFindingsAtTheRightOffset) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    const FlicBuilder builder = c.make();
    Bytes file = c.ring ? BuildWithRing(builder) : builder.Build();
    if (c.cut) file.resize(c.cut(builder));
    const Inspection inspection = InspectFlic(file);
    EXPECT_EQ(KindsOf(inspection), c.kinds);
    if (!inspection.findings.empty() && c.offset) {
      EXPECT_EQ(inspection.findings[0].offset, c.offset(builder));
    }
    for (const Finding& f : inspection.findings) EXPECT_FALSE(f.text.empty());
  }
}

// The check the suite runs on the files it plays: a size-0 packet read with
// one rule and written with the other fails it.
TEST(InspectFaults, TheSuiteCheckCatchesPacketsReadOutOfStep) {
  EXPECT_TRUE(
      testing::ChunksEndAtTheirData(BuildWithRing(WithFrameTwo(DELTA_FLI, LongSkipLine(false)))));
  const ::testing::AssertionResult out_of_step =
      testing::ChunksEndAtTheirData(BuildWithRing(WithFrameTwo(DELTA_FLI, LongSkipLine(true))));
  EXPECT_FALSE(out_of_step);
  EXPECT_NE(std::string(out_of_step.message()).find("frame 2, chunk 1: DELTA_FLI"),
            std::string::npos)
      << out_of_step.message();
}

TEST(InspectFaults, ACutFileEndsTheWalkWhereTheBytesEnd) {
  const FlicBuilder builder = WithFrameTwo(DELTA_FLI, LongSkipLine(false));
  Bytes file = BuildWithRing(builder);
  file.resize(FrameTwoChunk(builder) + 8);
  const Inspection inspection = InspectFlic(file);
  ASSERT_EQ(inspection.frames.size(), 2u);
  EXPECT_EQ(inspection.findings.back().offset, FrameTwoChunk(builder));
  EXPECT_EQ(inspection.findings.back().frame, 2);
  EXPECT_EQ(inspection.findings.back().chunk, 1);
  // The player decodes what it read of the cut chunk, and so does the walk.
  ASSERT_EQ(inspection.frames[1].chunks.size(), 1u);
  EXPECT_TRUE(inspection.frames[1].chunks[0].decoded);
}

// 65535 frames of a 00A1h header with 65535 chunks, and then the end of the
// file: the player replays the stale header for hours; the walk stops at once.
TEST(InspectFaults, AHeaderAloneStopsTheWalkAtTheEndOfTheFile) {
  FlicBuilder b(flic::kFlcMagic, 200);
  b.AddFrame(flic::kFrameTypePrefix).chunk_count = 0xFFFF;
  b.Set16(flic::kHeaderFrameCount, 0xFFFF);
  const Bytes file = b.Build();
  ASSERT_EQ(file.size(), 144u);
  const Inspection inspection = InspectFlic(file);
  EXPECT_EQ(KindsOf(inspection), std::vector<K>{K::kFileEndsEarly});
  EXPECT_EQ(inspection.findings[0].offset, 144u);
  EXPECT_EQ(inspection.frames.size(), 1u);
}

// One fault on every chunk: the first 100 findings of a kind are kept, the
// rest counted.
TEST(InspectFaults, AFaultOnEveryChunkKeepsTheFirstHundred) {
  FlicBuilder b(flic::kFlcMagic, 200);
  RawFrame& frame = b.AddFrame(flic::kFrameTypePrefix);
  for (int i = 0; i < 150; ++i) frame.Chunk(14, {});
  const Inspection inspection = InspectFlic(BuildWithRing(b));
  EXPECT_EQ(inspection.findings.size(), 100u);
  EXPECT_EQ(inspection.findings_left_out, 50u);
  EXPECT_EQ(inspection.findings.back().chunk, 100);
  EXPECT_FALSE(inspection.clean());
}

// The pictures the walk hands on, kept.
struct PictureTaker : InspectionListener {
  void PictureRead(std::span<const uint8_t> pixels,
                   std::span<const uint8_t, 768> palette) override {
    pictures.emplace_back(pixels.begin(), pixels.end());
    palettes.emplace_back(palette.begin(), palette.end());
  }
  std::vector<Bytes> pictures;
  std::vector<Bytes> palettes;
};

// The player decodes over its whole chunk buffer: a packet that runs past
// its chunk's data takes the bytes that earlier chunks left there, even a
// passed-over PSTAMP. The walk shows the picture the player shows, frame by
// frame, and finds the packet out of step.
TEST(InspectPictures, EqualThePlayersWhereADecoderReadsStaleBytes) {
  for (const int height : {200, 400}) {
    SCOPED_TRACE(height);
    FlicBuilder b(flic::kFlcMagic, uint16_t(height));
    // Bytes 8-13 of the buffer after frame 1: a packet line of one pair, CC DD at x 5.
    b.AddFrame()
        .Chunk(COLOR_64, {1, 0, 0, 1, 63, 63, 63})
        .Chunk(BYTE_RUN, EmptyByteRun(height))
        .Chunk(PSTAMP, {9, 9, 9, 9, 9, 9, 9, 9, 1, 0, 5, 1, 0xCC, 0xDD});
    // Two packet lines promised, one held: line 0 gets AA BB, line 1 the stale pair.
    b.AddFrame().Chunk(DELTA_FLC, {2, 0, 1, 0, 0, 1, 0xAA, 0xBB});
    const Bytes file = BuildWithRing(b);

    PictureTaker walked;
    const Inspection inspection = InspectFlic(file, &walked);
    ASSERT_EQ(walked.pictures.size(), 3u);
    EXPECT_EQ(walked.pictures[1][320 + 5], 0xCC);
    EXPECT_EQ(walked.pictures[1][320 + 6], 0xDD);
    EXPECT_EQ(KindsOf(inspection), (std::vector<K>{K::kDecoderRanPast, K::kRingFrameWrong}));

    const testing::Recording played = testing::RecordBytes(file);
    ASSERT_EQ(played.status, 0);
    ASSERT_EQ(played.pictures.size(), 2u);  // the player never reads the ring frame
    for (size_t f = 0; f < played.pictures.size(); ++f) {
      SCOPED_TRACE(f);
      const ScanoutImage& shown = played.pictures[f];
      ASSERT_EQ(shown.width, 320);
      ASSERT_EQ(shown.height, height);
      EXPECT_TRUE(
          std::equal(walked.pictures[f].begin(), walked.pictures[f].end(), shown.pixels.begin()));
      EXPECT_TRUE(
          std::equal(walked.palettes[f].begin(), walked.palettes[f].end(), shown.dac.begin()));
    }
  }
}

// A FLIC file of another picture size is walked by its sizes: frames,
// chunks and the ring frame, nothing decoded, no picture handed on.
TEST(InspectOtherSizes, AreWalkedByTheirSizesUndecoded) {
  FlicBuilder b(flic::kFlcMagic, 480);
  b.Set16(flic::kHeaderWidth, 640);
  b.AddFrame().Chunk(COLOR_256, {1, 0, 0, 1, 1, 2, 3}).Chunk(FLI_COPY, Bytes(640 * 480, 7));
  b.AddFrame().Chunk(BLACK, {}).Chunk(BYTE_RUN, Bytes(480, 0));
  for (const bool ring : {true, false}) {
    SCOPED_TRACE(ring);
    const Bytes file = ring ? BuildWithRing(b) : b.Build();
    PictureTaker pictures;
    Inspection inspection = InspectFlic(file, &pictures);
    EXPECT_TRUE(pictures.pictures.empty());
    inspection = InspectFlic(file);
    EXPECT_EQ(inspection.header.width, 640);
    EXPECT_EQ(inspection.header.height, 480);
    EXPECT_EQ(KindsOf(inspection),
              ring ? std::vector<K>{K::kUnsupportedPicture}
                   : (std::vector<K>{K::kUnsupportedPicture, K::kRingFrameMissing}));
    ASSERT_EQ(inspection.frames.size(), ring ? 3u : 2u);
    EXPECT_EQ(inspection.frames.back().ring, ring);
    const FrameReport& one = inspection.frames[0];
    ASSERT_EQ(one.chunks.size(), 2u);
    EXPECT_EQ(one.chunks[1].consumed, 640u * 480u);  // its size, not 64000
    EXPECT_EQ(inspection.frames[1].offset, one.offset + one.size);
    for (const FrameReport& frame : inspection.frames) {
      for (const ChunkReport& chunk : frame.chunks) EXPECT_FALSE(chunk.decoded);
    }
  }
}

// palomire-info writes each frame as the walk reads it and keeps none: the
// same report as from an inspection that kept them all.
TEST(InspectReport, WrittenAsTheWalkGoesEqualsWrittenWhole) {
  const Bytes file = BuildWithRing(WithFrameTwo(DELTA_FLI, LongSkipLine(true)));
  for (bool json : {false, true}) {
    std::ostringstream streamed;
    const std::unique_ptr<InspectionWriter> writer = MakeInspectionWriter(streamed, "f", json);
    const Inspection walked = InspectFlic(file, writer.get());
    writer->Finish(walked);
    EXPECT_TRUE(walked.frames.empty());

    std::ostringstream whole;
    const Inspection kept = InspectFlic(file);
    ASSERT_EQ(kept.frames.size(), 3u);
    (json ? WriteInspectionJson : WriteInspectionText)(whole, "f", kept);
    EXPECT_EQ(streamed.str(), whole.str());
  }
}

// The start, the speed and the consumption follow the player's rules.
TEST(InspectRules, FliStartAfterTheHeaderAndSpeedInBothUnits) {
  FlicBuilder b(flic::kFliMagic, 200);
  b.AddFrame().Chunk(BYTE_RUN, EmptyByteRun(200));
  b.Set32(flic::kHeaderFirstFrame, 0).Speed(5);
  const Inspection fli = InspectFlic(BuildWithRing(b));
  EXPECT_TRUE(fli.clean()) << fli.findings[0].text;
  EXPECT_EQ(fli.header.first_frame_field, 0u);
  EXPECT_EQ(fli.header.first_frame, 128u);
  EXPECT_EQ(fli.header.speed_field, 5);
  EXPECT_EQ(fli.header.speed_ms, 70);

  // FLI_COPY of a 400-line file consumes two frame buffers.
  FlicBuilder tall(flic::kFlcMagic, 400);
  tall.AddFrame().Chunk(FLI_COPY, Bytes(128000, 3));
  const Inspection copy = InspectFlic(BuildWithRing(tall));
  EXPECT_TRUE(copy.clean()) << copy.findings[0].text;
  EXPECT_EQ(copy.frames[0].chunks[0].consumed, 128000u);
}

}  // namespace
}  // namespace palomire::inspect_test
