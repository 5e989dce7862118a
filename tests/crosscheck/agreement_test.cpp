// The player against an outside decoder (ffmpeg): the samples, files of our
// encoder and hand-built files in the shapes real encoders write must decode
// to the same frames, indices and palette, with nothing for ffmpeg to warn of.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "crosscheck_files.h"
#include "crosscheck_run.h"
#include "encode/chunk_encoders.h"
#include "encode/flic_encoder.h"
#include "support/delta_step_check.h"

namespace palomire::crosscheck {
namespace {

Bytes ReadSample(const char* name) {
  std::ifstream in(std::string(PALOMIRE_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- Files of our encoder ---

std::vector<IndexedFrame> RightEdgeFrames(int height, int first_line, bool cycle_palette) {
  std::vector<IndexedFrame> frames;
  for (int f = 1; f <= 8; ++f) {
    IndexedFrame& frame = frames.emplace_back();
    frame.height = height;
    frame.pixels = RightEdgePicture(height, f, first_line);
    frame.palette = SmoothPalette(cycle_palette ? f : f / 4);
  }
  return frames;
}

std::vector<IndexedFrame> NoiseFrames(int height, int count) {
  std::vector<IndexedFrame> frames;
  for (int f = 1; f <= count; ++f) {
    IndexedFrame& frame = frames.emplace_back();
    frame.height = height;
    frame.pixels = NoisePicture(height, uint32_t(f));
    frame.palette = SmoothPalette(f);
  }
  return frames;
}

Bytes EncoderFliLongSkips() {
  return EncodeFlic(RightEdgeFrames(200, 20, false), FlicKind::kFli, 70);
}
Bytes EncoderFlcLongSkips() {
  return EncodeFlic(RightEdgeFrames(200, 20, false), FlicKind::kFlc, 70);
}
Bytes EncoderFlc400LongSkipsPaletteCycle() {
  return EncodeFlic(RightEdgeFrames(400, 210, true), FlicKind::kFlc, 70);
}
// Frame 3 holds frame 2's picture: the encoder writes a delta of no lines.
std::vector<IndexedFrame> WithAHeldFrame(std::vector<IndexedFrame> frames) {
  frames.insert(frames.begin() + 2, frames[1]);
  return frames;
}
Bytes EncoderFliHeldFrame() {
  return EncodeFlic(WithAHeldFrame(RightEdgeFrames(200, 20, false)), FlicKind::kFli, 70);
}
Bytes EncoderFlcHeldFrame() {
  return EncodeFlic(WithAHeldFrame(RightEdgeFrames(200, 20, false)), FlicKind::kFlc, 70);
}
Bytes EncoderFliNoise() {
  return EncodeFlic(NoiseFrames(200, 3), FlicKind::kFli, 70);
}
Bytes EncoderFlc400Noise() {
  return EncodeFlic(NoiseFrames(400, 3), FlicKind::kFlc, 70);
}

// --- Hand-built files ---

// DELTA_FLI in an FLC: right-edge changes reached with skips of 255 and size
// 0; a byte after the last line, and a pad byte after that.
Bytes ByteDeltaInFlc() {
  HandBuiltFile file(flic::kFlcMagic, 200);
  ByteDeltaData delta(40, 4);
  delta.Line().Skip(300).Copy({250, 251, 252, 253, 254});   // one 255/0 packet
  delta.Line();                                             // unchanged
  delta.Line().Skip(2).Fill(3, 245).Skip(290).Copy({241});  // 255/0 after a packet
  delta.Line().Skip(319).Fill(1, 246);
  Bytes data = delta.Done();
  data.push_back(0);
  EXPECT_EQ(data.size() % 2, 1u);
  file.AddFrame().Chunk(flic::DELTA_FLI, std::move(data));
  return file.Finish();
}

// DELTA_FLI in a 320x400 FLC: lines across 199/200 and below 200, long skips.
Bytes ByteDelta400() {
  HandBuiltFile file(flic::kFlcMagic, 400);
  ByteDeltaData across(198, 3);
  for (int i = 0; i < 3; ++i) across.Line().Skip(256).Copy({240, 241}).Skip(40).Fill(10, 242);
  ByteDeltaData below(300, 2);
  below.Line().Skip(255).Fill(64, 243);  // 255 fits one skip byte
  below.Line().Skip(319).Copy({244});
  file.AddFrame().Chunk(flic::DELTA_FLI, across.Done());
  file.AddFrame().Chunk(flic::DELTA_FLI, below.Done());
  ByteDeltaData last(399, 1);
  last.Line().Skip(300).Fill(20, 247);
  file.AddFrame().Chunk(flic::DELTA_FLI, last.Done());
  return file.Finish();
}

// DELTA_FLC in a 320x400 FLC: skips of 255 with count 0, line skips into
// FrameBuffer2, last-pixel words, fills of pairs at odd positions.
Bytes WordDelta400() {
  HandBuiltFile file(flic::kFlcMagic, 400);
  WordDeltaData delta;
  delta.SkipLines(10).Line().Skip(300).Copy({250, 251, 252, 253});
  delta.LastPixel(249).Line().Skip(1).Fill(3, 245, 246).Skip(290).Copy({241, 242});
  delta.SkipLines(180).Line().Skip(318).Copy({243, 244});  // line 192
  delta.SkipLines(100).LastPixel(248).Line();              // line 293: last pixel only
  delta.Line().Skip(255).Skip(10).Fill(20, 247, 240);
  file.AddFrame().Chunk(flic::DELTA_FLC, delta.Done());
  return file.Finish();
}

// BLACK, then FLI_COPY of a noise picture, in 200 and 400 lines.
Bytes BlackAndCopy(uint16_t magic, int height) {
  HandBuiltFile file(magic, height);
  file.AddFrame().Chunk(flic::BLACK, {});
  file.AddFrame().Chunk(flic::FLI_COPY, NoisePicture(height, 7));
  file.AddFrame().Chunk(flic::BLACK, {}).Chunk(flic::FLI_COPY, NoisePicture(height, 8));
  return file.Finish();
}
Bytes BlackAndCopyFli() {
  return BlackAndCopy(flic::kFliMagic, 200);
}
Bytes BlackAndCopy400() {
  return BlackAndCopy(flic::kFlcMagic, 400);
}

// A 320x400 noise picture as BYTE_RUN: about 130 KB of chunk data.
Bytes ByteRun130K() {
  HandBuiltFile file(flic::kFlcMagic, 400);
  Bytes data = EncodeByteRun(NoisePicture(400, 9));
  EXPECT_GT(data.size(), 128000u);
  file.AddFrame().Chunk(flic::BYTE_RUN, std::move(data));
  return file.Finish();
}

// Palette chunks of both kinds between deltas: COLOR_64 in an FLC, packets
// with skips, a colour count of 0 for all 256 entries, a packet count of 0.
Bytes PaletteChanges() {
  HandBuiltFile file(flic::kFlcMagic, 200);
  ByteDeltaData delta(100, 1);
  delta.Line().Skip(300).Fill(20, 250);
  file.AddFrame()
      .Chunk(flic::COLOR_256, ColorData({{250, {255, 0, 0, 0, 255, 0}}, {2, {1, 2, 3}}}))
      .Chunk(flic::DELTA_FLI, delta.Done())
      .Chunk(flic::COLOR_64, ColorData({{240, {63, 63, 0}}, {0, {0, 63, 63, 1, 2, 3}}}));
  Bytes all;
  for (int i = 0; i < 256; ++i) all.insert(all.end(), {uint8_t(i / 4), 10, uint8_t(63 - i / 4)});
  file.AddFrame().Chunk(flic::COLOR_64, ColorData({{0, all}}));
  file.AddFrame().Chunk(flic::COLOR_256, ColorData({}));
  return file.Finish();
}

// What real files hold besides pictures: a prefix chunk before the first
// frame, postage stamps, frames of no chunks (an unchanged frame).
Bytes PrefixStampEmptyFrame() {
  HandBuiltFile file(flic::kFlcMagic, 200);
  Bytes& head = file.builder().after_header();
  // A prefix chunk (type F100h) of 16 bytes before the first frame.
  head = {16, 0, 0, 0, 0x00, 0xF1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file.builder().frames().front().Chunk(flic::PSTAMP, Bytes(40, 3));
  file.AddFrame();  // no chunks
  ByteDeltaData delta(0, 1);
  delta.Line().Skip(310).Copy({240, 241, 242});
  file.AddFrame().Chunk(flic::DELTA_FLI, delta.Done());
  return file.Finish();
}

// A chunk of odd size without its pad byte, the pad counted in the frame's
// size only, as some encoders write them.
Bytes PadInFrameSizeOnly() {
  HandBuiltFile file(flic::kFlcMagic, 200);
  ByteDeltaData delta(70, 2);
  delta.Line().Skip(300).Copy({240, 241, 242});
  delta.Line().Skip(301).Copy({243, 244, 245, 246});
  RawFrame& frame = file.AddFrame().Chunk(flic::DELTA_FLI, delta.Done());
  EXPECT_EQ(frame.chunks.back().data.size() % 2, 1u);
  frame.chunks.back().pad = false;
  frame.trailing = {0};
  ByteDeltaData next(71, 1);
  next.Line().Fill(10, 247);
  file.AddFrame().Chunk(flic::DELTA_FLI, next.Done());
  return file.Finish();
}

// An FLI whose first-frame position is 0: the frames follow the header.
Bytes FliFirstFrameZero() {
  HandBuiltFile file(flic::kFliMagic, 200);
  ByteDeltaData delta(5, 1);
  delta.Line().Skip(280).Fill(40, 244);
  file.AddFrame().Chunk(flic::DELTA_FLI, delta.Done());
  file.builder().Set32(flic::kHeaderFirstFrame, 0);
  return file.Finish();
}

// DELTA_FLC packets of count 0 between packets of a line: copies of nothing.
Bytes WordDeltaEmptyPackets() {
  HandBuiltFile file(flic::kFlcMagic, 200);
  WordDeltaData delta;
  delta.Line().Skip(10).Copy({240, 241}).Skip(255).Skip(20).Copy({242, 243});
  file.AddFrame().Chunk(flic::DELTA_FLC, delta.Done());
  return file.Finish();
}

struct AgreementCase {
  const char* name;  // also the file's name
  Bytes (*make)();
  int unchanged_frames = 0;  // frames that show their predecessor again, by design
};

void PrintTo(const AgreementCase& c, std::ostream* out) {
  *out << c.name;
}

const AgreementCase kCases[] = {
    {"demo.fli", [] { return ReadSample("demo.fli"); }},
    {"tall.flc", [] { return ReadSample("tall.flc"); }},
    {"encoder-long-skips.fli", EncoderFliLongSkips},
    {"encoder-long-skips.flc", EncoderFlcLongSkips},
    {"encoder-long-skips-400-palette-cycle.flc", EncoderFlc400LongSkipsPaletteCycle},
    {"encoder-held-frame.fli", EncoderFliHeldFrame, 1},
    {"encoder-held-frame.flc", EncoderFlcHeldFrame, 1},
    {"encoder-noise-copy.fli", EncoderFliNoise},
    {"encoder-noise-copy-400.flc", EncoderFlc400Noise},
    {"byte-delta-in-flc.flc", ByteDeltaInFlc},
    {"byte-delta-400.flc", ByteDelta400},
    {"word-delta-400.flc", WordDelta400},
    {"word-delta-empty-packets.flc", WordDeltaEmptyPackets},
    {"black-and-copy.fli", BlackAndCopyFli},
    {"black-and-copy-400.flc", BlackAndCopy400},
    {"byte-run-130k-400.flc", ByteRun130K},
    {"palette-changes.flc", PaletteChanges, 1},
    {"prefix-stamp-empty-frame.flc", PrefixStampEmptyFrame, 1},
    {"pad-in-frame-size-only.flc", PadInFrameSizeOnly},
    {"first-frame-zero.fli", FliFirstFrameZero},
};

class Agreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(Agreement, FramesEqualFfmpegs) {
  const AgreementCase& c = GetParam();
  const Bytes file = c.make();
  ASSERT_GE(file.size(), 128u) << c.name << " is missing: run make samples";
  const BothRuns runs = DecodeBoth(file, c.name);
  ASSERT_EQ(runs.ffmpeg.failure, "") << "the cross-check needs ffmpeg";
  EXPECT_EQ(runs.ffmpeg.status, 0);
  EXPECT_EQ(runs.ffmpeg.messages, "");
  EXPECT_EQ(runs.ours.error_line, "");

  // The header's frames and the ring frame.
  const size_t frames = size_t(file[6] | file[7] << 8) + 1;
  EXPECT_EQ(runs.ours.frames.size(), frames);
  const std::optional<Difference> difference =
      FirstDifference(runs.ours.frames, runs.ffmpeg.frames);
  EXPECT_FALSE(difference) << difference->what;

  // The file shows what it was made to show: no frame repeats the one before
  // unless it was made to.
  int unchanged = 0;
  for (size_t i = 1; i < runs.ffmpeg.frames.size(); ++i) {
    const DecodedFrame& a = runs.ffmpeg.frames[i - 1];
    const DecodedFrame& b = runs.ffmpeg.frames[i];
    unchanged += a.pixels == b.pixels && a.palette == b.palette;
  }
  EXPECT_EQ(unchanged, c.unchanged_frames);
}

// The packets of every chunk end where its data end (or one pad byte before),
// read as the player reads them: what showed that real files were read out of
// step. byte-delta-in-flc.flc holds a byte after its last line on purpose,
// which the check sees.
TEST_P(Agreement, ChunksEndAtTheirData) {
  const bool byte_after_last_line = std::string(GetParam().name) == "byte-delta-in-flc.flc";
  const ::testing::AssertionResult in_step = testing::ChunksEndAtTheirData(GetParam().make());
  EXPECT_EQ(bool(in_step), !byte_after_last_line) << in_step.message();
}

INSTANTIATE_TEST_SUITE_P(Files, Agreement, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AgreementCase>& info) {
                           return TestName(info.param.name);
                         });

}  // namespace
}  // namespace palomire::crosscheck
