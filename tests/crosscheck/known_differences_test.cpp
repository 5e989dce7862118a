// Where the player's rules knowingly differ from ffmpeg's, case by case: data
// ffmpeg refuses as invalid or reads by other fields. Each case pins down how
// far the two agree and what each side says, so that a change on either side
// shows here. ffmpeg's side as ffmpeg 5.1 (Debian 12) reads the files.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "crosscheck_files.h"
#include "crosscheck_run.h"
#include "encode/chunk_encoders.h"

namespace palomire::crosscheck {
namespace {

// A frame whose delta both decoders read alike, after a case's frame: shows
// whether they are back in step.
void AddPlainDelta(HandBuiltFile& file) {
  ByteDeltaData delta(60, 1);
  delta.Line().Skip(20).Fill(30, 250);
  file.AddFrame().Chunk(flic::DELTA_FLI, delta.Done());
}

Bytes WithFrame(RawFrame frame, uint16_t magic = flic::kFlcMagic, int height = 200,
                int width = 320) {
  HandBuiltFile file(magic, height, width);
  file.builder().frames().push_back(std::move(frame));
  AddPlainDelta(file);
  return file.Finish();
}

RawFrame OneChunk(uint16_t type, Bytes data, std::optional<uint32_t> size = std::nullopt) {
  RawFrame frame;
  frame.Chunk(type, std::move(data));
  frame.chunks.back().size = size;
  return frame;
}

// DELTA_FLC with the opcode word 4000h as the packet count of line 0: a copy
// of two pairs at x 10, then 16383 packets that copy nothing.
Bytes WordDeltaOpcode4000() {
  Bytes data = {1, 0, 0x00, 0x40, 10, 2, 240, 241, 242, 243};
  data.resize(data.size() + 2 * 16383, 0);
  return WithFrame(OneChunk(flic::DELTA_FLC, std::move(data)));
}

// DELTA_FLI lines 195-204 in a 200-line file.
Bytes ByteDeltaPastPicture() {
  ByteDeltaData delta(195, 10);
  for (int i = 0; i < 10; ++i) delta.Line().Skip(5).Fill(10, 240);
  return WithFrame(OneChunk(flic::DELTA_FLI, delta.Done()));
}

// DELTA_FLC: a packet line at line 190, then a line skip to line 250 in a
// 200-line file and a packet line there.
Bytes WordDeltaPastPicture() {
  WordDeltaData delta;
  delta.SkipLines(190).Line().Skip(4).Fill(5, 241, 242).SkipLines(59).Line().Fill(5, 243, 244);
  return WithFrame(OneChunk(flic::DELTA_FLC, delta.Done()));
}

// DELTA_FLC whose line count says 3 and whose data hold 1 line.
Bytes WordDeltaLinesPastData() {
  WordDeltaData delta;
  delta.Line().Skip(100).Copy({240, 241, 242, 243});
  Bytes data = delta.Done();
  data[0] = 3;
  return WithFrame(OneChunk(flic::DELTA_FLC, std::move(data)));
}

// An FLC whose first-frame position is 0.
Bytes FlcFirstFrameZero() {
  HandBuiltFile file(flic::kFlcMagic, 200);
  AddPlainDelta(file);
  file.builder().Set32(flic::kHeaderFirstFrame, 0);
  return file.Finish();
}

// A frame whose size field says 16 bytes (its header alone) for a frame of
// one delta chunk.
Bytes FrameSizeTooSmall() {
  RawFrame frame = OneChunk(flic::DELTA_FLI, {});
  ByteDeltaData delta(30, 1);
  delta.Line().Fill(50, 245);
  frame.chunks.back().data = delta.Done();
  frame.size = 16;
  return WithFrame(std::move(frame));
}

// A BYTE_RUN chunk whose size field is 4, below the chunk header's 6 bytes,
// before a delta in the same frame.
Bytes ChunkSizeBelowSix() {
  RawFrame frame = OneChunk(flic::BYTE_RUN, {}, 4);
  ByteDeltaData delta(30, 1);
  delta.Line().Fill(50, 245);
  frame.Chunk(flic::DELTA_FLI, delta.Done());
  return WithFrame(std::move(frame));
}

// Chunk type 14, unknown, in a frame of type F1FAh.
Bytes UnknownChunkType() {
  return WithFrame(OneChunk(14, Bytes(10, 1)));
}

// FLI_COPY whose size field says 6 (no data), with the picture after it.
Bytes CopySizeTooSmall() {
  RawFrame frame = OneChunk(flic::FLI_COPY, {}, 6);
  frame.chunks.back().data = NoisePicture(200, 3);
  return WithFrame(std::move(frame));
}

// A COLOR_256 packet of 10 colours from entry 250: 6 fit, 4 would lie past 255.
Bytes PalettePastLastEntry() {
  Bytes colours;
  for (int i = 0; i < 10; ++i) colours.insert(colours.end(), {uint8_t(20 * i), 100, 200});
  return WithFrame(OneChunk(flic::COLOR_256, ColorData({{250, colours}})));
}

// BYTE_RUN whose first line's runs cover 381 pixels, 61 past the row's end.
Bytes ByteRunPastRowEnd() {
  Bytes data = {3, 127, 240, 127, 241, 127, 242};
  data.resize(data.size() + 399, 0);  // every other line: no packets
  return WithFrame(OneChunk(flic::BYTE_RUN, std::move(data)), flic::kFlcMagic, 400);
}

// A frame of type 00A1h holding a BLACK chunk.
Bytes BlackInFrameOfType00A1() {
  RawFrame frame = OneChunk(flic::BLACK, {});
  frame.type = flic::kFrameTypePrefix;
  return WithFrame(std::move(frame));
}

// BYTE_RUN of a whole 320x200 picture followed by filler to 300 000 bytes of
// data, past the player's 256 KiB chunk buffer.
Bytes ChunkPastChunkBuffer() {
  Bytes data = EncodeByteRun(NoisePicture(200, 5));
  data.resize(300000, 0);
  return WithFrame(OneChunk(flic::BYTE_RUN, std::move(data)));
}

// --any-size: a DELTA_FLC last-pixel word in a picture 105 pixels wide, on
// line 3, and a packet line after it.
Bytes LastPixelAtOddWidth() {
  WordDeltaData delta;
  delta.SkipLines(3).LastPixel(250).Line().Skip(10).Copy({240, 241});
  return WithFrame(OneChunk(flic::DELTA_FLC, delta.Done()), flic::kFlcMagic, 80, 105);
}

// --any-size: FLI_COPY of a picture 105 pixels wide, 105 x 80 bytes.
Bytes CopyAtOddWidth() {
  return WithFrame(OneChunk(flic::FLI_COPY, NoisePicture(80, 4, 105)), flic::kFlcMagic, 80, 105);
}

struct KnownDifference {
  const char* name;  // also the file's name
  Bytes (*make)();
  size_t agreeing_frames;  // leading frames both decode alike
  size_t player_frames;    // frames each side returns
  size_t ffmpeg_frames;
  const char* ffmpeg_says;  // a part of ffmpeg's messages; "" when it says nothing
  const char* player_says;  // the player's message; "" when it plays on
  const char* why;          // what each side does, and why the player does it
  bool any_size = false;    // the player with --any-size
};

void PrintTo(const KnownDifference& c, std::ostream* out) {
  *out << c.name;
}

// Unless said otherwise a file is frame 1 (palette and BYTE_RUN), the case's
// frame, a frame of a plain delta and the ring frame.
const KnownDifference kDifferences[] = {
    {"word-delta-opcode-4000.flc", WordDeltaOpcode4000, 1, 4, 4, "Undefined opcode (4000)", "",
     "A DELTA_FLC opcode word of 4000h: ffmpeg reports it as undefined and takes the next two "
     "bytes as the next opcode word, so it reads the packets as words; the player tells the "
     "kinds of words apart by bit 15 and, when it is set, bit 14: with bit 15 clear the word is "
     "a packet count, 16384 here, however bit 14 stands."},
    {"byte-delta-past-picture.flc", ByteDeltaPastPicture, 1, 4, 3, "Invalid pixel_ptr", "",
     "DELTA_FLI lines 195-204 of a 200-line picture: ffmpeg refuses the frame and returns none "
     "for it; the player applies lines 195-199 and drops the writes to lines outside the "
     "picture, so that a file written for a taller picture still shows what fits."},
    {"word-delta-past-picture.flc", WordDeltaPastPicture, 1, 4, 3, "Invalid data found", "",
     "A DELTA_FLC line skip to line 250 of a 200-line picture and a packet line there: ffmpeg "
     "refuses the frame; the player applies the packet line at 190 and drops the one outside "
     "the picture."},
    {"word-delta-lines-past-data.flc", WordDeltaLinesPastData, 1, 4, 4, "", "",
     "DELTA_FLC whose line count calls for more lines than its data hold: ffmpeg ends the chunk "
     "at its data's end; the player reads on into the bytes of the chunk buffer after the data, "
     "which still hold an earlier chunk's data, and decodes them like any others, as every "
     "decoder does with counts that run past the data."},
    {"first-frame-zero.flc", FlcFirstFrameZero, 0, 0, 3, "", "Framehead magic",
     "An FLC whose first-frame position is 0: ffmpeg reads frames from the end of the header "
     "and never reads the field; the player seeks to the position the field gives, as an FLC "
     "names it (a prefix chunk may come first), and finds the header's magic where a frame "
     "type should be. Only an FLI with 0 there starts after the header."},
    {"frame-size-too-small.flc", FrameSizeTooSmall, 1, 4, 4, "", "",
     "A frame whose size field counts its header alone: ffmpeg takes the frame to end there and "
     "passes over the chunk as something between frames; the player reads the chunk count's "
     "chunks, as it reads every frame, and goes on where they end. It follows a frame size "
     "only forward, over bytes counted after the last chunk (a pad byte, say), never back."},
    {"chunk-size-below-six.flc", ChunkSizeBelowSix, 1, 4, 4, "Chunk overread", "",
     "A chunk of size 4, below its own header's 6 bytes, before a delta: ffmpeg gives up on the "
     "rest of the frame; the player takes it as a chunk with no data, reads the next chunk "
     "header right after it and applies the delta."},
    {"unknown-chunk-type.flc", UnknownChunkType, 1, 1, 4, "Unrecognized chunk type: 14",
     "Wrong type",
     "Chunk type 14 in a frame of type F1FAh: ffmpeg passes over it; the player ends with "
     "\"Wrong type\", as it does for every chunk type it does not know outside frames of type "
     "00A1h."},
    {"copy-size-too-small.flc", CopySizeTooSmall, 1, 4, 4, "FLI_COPY : source data (0 bytes)", "",
     "FLI_COPY whose size field says 6, with a picture after it: ffmpeg finds no data in the "
     "chunk and passes over the rest of the frame; the player reads 64000 bytes (2 x 64000 "
     "for 400 lines) as the picture, whatever the size field says."},
    {"palette-past-last-entry.flc", PalettePastLastEntry, 1, 4, 4, "", "",
     "A COLOR_256 packet of 10 colours from entry 250: ffmpeg wraps the last 4 to entries 0-3; "
     "the player drops them, as no entry past 255 exists, and keeps entries 0-3, which the "
     "packet does not name."},
    {"byte-run-past-row-end.flc", ByteRunPastRowEnd, 1, 4, 3, "Invalid byte run value", "",
     "BYTE_RUN runs that cover 381 pixels of a row: ffmpeg refuses the frame; the player goes "
     "on at the start of the next row of the same frame buffer, as pixel positions are never "
     "compared with the row's width."},
    {"black-in-frame-00a1.flc", BlackInFrameOfType00A1, 1, 4, 3, "", "",
     "A frame of type 00A1h holding BLACK: ffmpeg passes over such frames and returns none for "
     "them; to the player it is a frame of the pass like one of type F1FAh, whose known chunks "
     "it decodes (only unknown chunk types are passed over there)."},
    {"chunk-past-chunk-buffer.flc", ChunkPastChunkBuffer, 1, 4, 4, "", "",
     "BYTE_RUN with 300 000 bytes of data, a picture and filler: ffmpeg decodes the picture "
     "(it has no limit below that; the 130 KB BYTE_RUN of the agreement table decodes alike on "
     "both sides); the player reads at most 256 KiB of chunk data at once, passes over a "
     "longer chunk and shows the picture as it was."},
    {"last-pixel-odd-width.flc", LastPixelAtOddWidth, 1, 4, 4, "", "",
     "A DELTA_FLC last-pixel word in a picture 105 pixels wide: ffmpeg writes it at the end of "
     "its own row in memory, which it pads past the picture's width to a multiple of its "
     "alignment (at widths 64 and 640 it lands on the last pixel), so the picture never shows "
     "it; the player writes the row's last pixel, 104, as the word says. (The encoder writes no "
     "such words: its last pair of a row of odd width starts at the last pixel.)",
     true},
    {"copy-odd-width.flc", CopyAtOddWidth, 1, 4, 4, "FLI_COPY : source data (8400 bytes)", "",
     "FLI_COPY of a picture 105 pixels wide holding its 105 x 80 pixels: ffmpeg wants each row "
     "padded to a multiple of 4 bytes and passes over the chunk; the player reads the width x "
     "height pixels, as rows of widths that are multiples of 4 hold them, which real files "
     "have. (The encoder writes BYTE_RUN at such widths.)",
     true},
};

class KnownDifferences : public ::testing::TestWithParam<KnownDifference> {};

TEST_P(KnownDifferences, DifferAsTheTableSays) {
  const KnownDifference& c = GetParam();
  const BothRuns runs = DecodeBoth(c.make(), c.name, c.any_size);
  ASSERT_EQ(runs.ffmpeg.failure, "") << "the cross-check needs ffmpeg";
  SCOPED_TRACE(c.why);
  const std::optional<Difference> difference =
      FirstDifference(runs.ours.frames, runs.ffmpeg.frames);
  ASSERT_TRUE(difference) << "the player and ffmpeg now agree";
  EXPECT_EQ(difference->agreeing_frames, c.agreeing_frames) << difference->what;
  EXPECT_EQ(runs.ours.frames.size(), c.player_frames);
  EXPECT_EQ(runs.ffmpeg.frames.size(), c.ffmpeg_frames);
  EXPECT_EQ(runs.ffmpeg.status, 0);
  if (*c.ffmpeg_says == '\0') {
    EXPECT_EQ(runs.ffmpeg.messages, "");
  } else {
    EXPECT_NE(runs.ffmpeg.messages.find(c.ffmpeg_says), std::string::npos) << runs.ffmpeg.messages;
  }
  EXPECT_EQ(runs.ours.error_line, c.player_says);
}

INSTANTIATE_TEST_SUITE_P(Files, KnownDifferences, ::testing::ValuesIn(kDifferences),
                         [](const ::testing::TestParamInfo<KnownDifference>& info) {
                           return TestName(info.param.name);
                         });

}  // namespace
}  // namespace palomire::crosscheck
