// Sizes, counts and positions at and past every limit, each played within the
// run bounds: the outcome follows the container rules (data length is the
// size - 6; sizes 0-5 carry no data; data longer than ChunkBuffer is passed
// over in pieces; a header read short counts its missing bytes as zero), the
// file stays in step where it should, and no buffer is allocated from the
// file's numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "encode/flic_builder.h"
#include "hostile_files.h"

namespace palomire::testing {
namespace {

constexpr size_t kStartUpBuffers = kChunkBufferBytes + kFrameBufferBytes;  // 200 lines

// A COLOR_256 packet that sets entry 0, then zeros up to `bytes`.
Bytes PaletteData(size_t bytes, uint8_t red) {
  const Bytes head = {1, 0, 0, 1, red, 0, 0};
  Bytes data(bytes, 0);
  std::copy_n(head.begin(), std::min(bytes, head.size()), data.begin());
  return data;
}

void ExpectOutcome(const fuzz::PlayOutcome& out, int status, const std::string& message,
                   const std::vector<uint16_t>& types, size_t palette_loads) {
  EXPECT_EQ(out.status, status);
  EXPECT_EQ(out.error_line, message);
  EXPECT_EQ(TypesOf(out), types);
  EXPECT_EQ(PaletteLoads(out), palette_loads);
  EXPECT_TRUE(out.exit_last);
  EXPECT_TRUE(out.timer_restored);
  EXPECT_EQ(out.memory_used, kStartUpBuffers);
}

// Frame 1: a full palette, the chunk under test, and (unless the file ends
// with the chunk under test) a one-entry palette; frame 2: BLACK. In step,
// each pass shows 4, the chunk's type, 4, 13.
struct SizeCase {
  const char* name;
  uint16_t type;
  uint32_t size;
  size_t data_bytes;  // written after the chunk header
  bool file_ends;     // nothing after the chunk's bytes
  uint16_t frame_type;
  int status;
  const char* message;
  std::vector<uint16_t> types;
  size_t palette_loads;
};

Bytes SizeCaseFile(const SizeCase& c) {
  FlicBuilder b;
  RawFrame& f = b.AddFrame(c.frame_type);
  f.Chunk(COLOR_256, PaletteData(7, 10));
  RawChunk& chunk = f.chunks.emplace_back();
  chunk.type = c.type;
  chunk.data = c.type == COLOR_256 ? PaletteData(c.data_bytes, 20) : Bytes(c.data_bytes, 0);
  chunk.size = c.size;
  chunk.pad = false;
  if (!c.file_ends) {
    f.Chunk(COLOR_256, PaletteData(7, 30));
    b.AddFrame().Chunk(BLACK, {});
  } else {
    b.Set16(flic::kHeaderFrameCount, 2);
  }
  return b.Build();
}

std::vector<uint16_t> TwoPasses(std::vector<uint16_t> pass) {
  std::vector<uint16_t> both = pass;
  both.insert(both.end(), pass.begin(), pass.end());
  return both;
}

const std::vector<uint16_t> kInStep = TwoPasses({COLOR_256, COLOR_256, COLOR_256, BLACK});
// Out of step after the chunk under test: the next header ends the run.
const std::vector<uint16_t> kPaletteThenStop = {COLOR_256, COLOR_256};
const std::vector<uint16_t> kStampThenStop = {COLOR_256, PSTAMP};

std::vector<SizeCase> SizeCases() {
  std::vector<SizeCase> cases;
  const uint32_t buffer = kChunkBufferBytes;
  // Sizes 0-5: no data, the handler is not run (no palette load), the next
  // header follows the 6 header bytes; for every type that consumes its data.
  for (uint32_t size = 0; size < 6; ++size) {
    for (uint16_t type : {COLOR_256, COLOR_64, DELTA_FLC, DELTA_FLI, BYTE_RUN, PSTAMP}) {
      cases.push_back({"size below 6", type, size, 0, false, flic::kFrameTypeFrame, 0, "",
                       TwoPasses({COLOR_256, type, COLOR_256, BLACK}), 4});
    }
    cases.push_back({"size below 6, unknown type in a prefix frame", 14, size, 0, false,
                     flic::kFrameTypePrefix, 0, "", TwoPasses({COLOR_256, 14, COLOR_256, BLACK}),
                     4});
    // Bytes behind a size below 6 begin the next chunk header: two zero bytes
    // and the next chunk's first four make a header of type 0.
    cases.push_back({"size below 6 with data behind", PSTAMP, size, 2, false, flic::kFrameTypeFrame,
                     1, "Wrong type", kStampThenStop, 1});
  }
  // Data that fits ChunkBuffer is decoded and the file stays in step; without
  // the data the decoder gets what is there and the next header reads zeros.
  for (uint32_t size : {64001u, 65535u, 65536u, 65542u, buffer + 6}) {
    cases.push_back({"fits, data behind", COLOR_256, size, size - 6, false, flic::kFrameTypeFrame,
                     0, "", kInStep, 6});
    cases.push_back({"fits, file ends", COLOR_256, size, 0, true, flic::kFrameTypeFrame, 1,
                     "Wrong type", kPaletteThenStop, 2});
  }
  // Longer than ChunkBuffer: passed over in pieces, not decoded, presented.
  cases.push_back({"one byte too long, data behind", COLOR_256, buffer + 7, buffer + 1, false,
                   flic::kFrameTypeFrame, 0, "", kInStep, 4});
  for (uint32_t size : {buffer + 7, 0x80000000u, 0xFFFFFFFFu}) {
    for (size_t behind : {size_t{0}, size_t{3 * buffer + 5}}) {
      cases.push_back({"too long, file ends", COLOR_256, size, behind, true, flic::kFrameTypeFrame,
                       1, "Wrong type", kPaletteThenStop, 1});
    }
  }
  // BLACK and FLI_COPY never consult the size.
  for (uint32_t size : {0u, 5u, 0xFFFFFFFFu}) {
    cases.push_back({"BLACK", BLACK, size, 0, false, flic::kFrameTypeFrame, 0, "",
                     TwoPasses({COLOR_256, BLACK, COLOR_256, BLACK}), 4});
    cases.push_back({"FLI_COPY", FLI_COPY, size, kFrameBufferBytes, false, flic::kFrameTypeFrame, 0,
                     "", TwoPasses({COLOR_256, FLI_COPY, COLOR_256, BLACK}), 4});
  }
  return cases;
}

TEST(PathologicalSizes, ChunkSizesFollowTheContainerRules) {
  for (const SizeCase& c : SizeCases()) {
    SCOPED_TRACE(std::string(c.name) + ": type " + std::to_string(c.type) + ", size " +
                 std::to_string(c.size) + ", " + std::to_string(c.data_bytes) + " bytes behind");
    ExpectOutcome(PlayBytes(SizeCaseFile(c)), c.status, c.message, c.types, c.palette_loads);
  }
}

// Counts and positions with nothing behind them.
struct LayoutCase {
  const char* name;
  Bytes (*file)();
  int status;
  const char* message;
  std::vector<uint16_t> types;
  size_t palette_loads;
  bool key_pressed;  // the run ended by its passes
};

const LayoutCase kLayoutCases[] = {
    {"frame count 65535, one frame: the next header reads nothing and keeps the last one",
     [] {
       FlicBuilder b;
       b.AddFrame().Chunk(COLOR_256, PaletteData(7, 10));
       b.Set16(flic::kHeaderFrameCount, 0xFFFF);
       return b.Build();
     },
     1,
     "Wrong type",
     {COLOR_256},
     1,
     false},
    {"frame count 65535, one empty frame: 65535 empty frames a pass",
     [] {
       FlicBuilder b;
       b.AddFrame();
       b.Set16(flic::kHeaderFrameCount, 0xFFFF);
       return b.Build();
     },
     0,
     "",
     {},
     0,
     true},
    {"chunk count 65535, one chunk: the next header reads as zeros",
     [] {
       FlicBuilder b;
       b.AddFrame().Chunk(COLOR_256, PaletteData(7, 10)).chunk_count = 0xFFFF;
       return b.Build();
     },
     1,
     "Wrong type",
     {COLOR_256},
     1,
     false},
    {"chunk count 65535 in a prefix frame: zero headers, each skipped and presented",
     [] {
       FlicBuilder b;
       b.AddFrame(flic::kFrameTypePrefix).chunk_count = 0xFFFF;
       return b.Build();
     },
     0, "", std::vector<uint16_t>(fuzz::kMaxPresentations, 0), 0, false},
    {"first-frame position past the end (FLC)",
     [] {
       FlicBuilder b;
       b.AddFrame().Chunk(COLOR_256, PaletteData(7, 10));
       b.Set32(flic::kHeaderFirstFrame, 0x10000);
       return b.Build();
     },
     1,
     "Framehead magic",
     {},
     0,
     false},
    {"first-frame position 2^32-1 (FLI)",
     [] {
       FlicBuilder b(flic::kFliMagic);
       b.AddFrame().Chunk(COLOR_64, PaletteData(7, 10));
       b.Set32(flic::kHeaderFirstFrame, 0xFFFFFFFF);
       return b.Build();
     },
     1,
     "Framehead magic",
     {},
     0,
     false},
    {"chunk header cut after 3 bytes: its type reads as zero",
     [] {
       FlicBuilder b;
       b.AddFrame().Chunk(COLOR_256, PaletteData(7, 10)).chunk_count = 2;
       Bytes file = b.Build();
       file.insert(file.end(), {0x40, 0x00, 0x00});
       return file;
     },
     1,
     "Wrong type",
     {COLOR_256},
     1,
     false},
};

TEST(PathologicalSizes, CountsAndPositionsWithNothingBehindThem) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    const fuzz::PlayOutcome out = PlayBytes(c.file());
    ExpectOutcome(out, c.status, c.message, c.types, c.palette_loads);
    bool key = false;
    for (const TraceEvent& e : out.events) key |= e.kind == TraceEvent::kKey;
    EXPECT_EQ(key, c.key_pressed);
  }
}

// The memory pool after a run holds all but the start-up buffers, by height.
TEST(PathologicalSizes, NothingIsAllocatedBeyondTheStartUpBuffers) {
  for (uint16_t height : {200, 400}) {
    SCOPED_TRACE(height);
    FlicBuilder b(flic::kFlcMagic, height);
    RawFrame& f = b.AddFrame();
    for (uint32_t size : {0u, 65536u, 0xFFFFFFFFu}) {
      RawChunk& chunk = f.chunks.emplace_back();
      chunk.type = BYTE_RUN;
      chunk.size = size;
    }
    f.chunk_count = 0xFFFF;
    const fuzz::PlayOutcome out = PlayBytes(b.Build());
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.memory_used, kChunkBufferBytes + (height / 200) * kFrameBufferBytes);
  }
}

}  // namespace
}  // namespace palomire::testing
