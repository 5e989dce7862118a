// The player with --any-size: the DOS sizes play exactly as without it; a
// picture of another size plays in the card's linear mode of its size, set
// through the BIOS's video extension, with buffers from extended memory; a
// size past the card's, or any other size without the option, is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "encode/flic_encoder.h"
#include "machine/machine.h"
#include "player/chunk_buffer.h"
#include "player/player_main.h"
#include "player_fixtures.h"
#include "support/record_harness.h"

namespace palomire::testing {
namespace {

std::vector<uint8_t> ReadSample(const char* name) {
  std::ifstream in(std::string(PALOMIRE_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Recording RecordWith(const std::vector<uint8_t>& file, bool any_size, uint64_t passes = 2) {
  TempFile temp(file);
  RecorderOptions options;
  options.args = {temp.path()};
  options.passes = passes;
  options.any_size = any_size;
  return Record(std::move(options));
}

std::vector<uint8_t> OwnSizeFile(int width, int height, int frames = 3) {
  std::vector<IndexedFrame> pictures;
  for (int f = 0; f < frames; ++f) {
    IndexedFrame& frame = pictures.emplace_back();
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = uint8_t(i % 7 + f);
    for (int i = 0; i < 768; ++i) frame.palette[size_t(i)] = uint8_t(i * 3 + f);
  }
  return EncodeFlic(pictures, FlicKind::kFlc, 10);
}

class DosSizes : public ::testing::TestWithParam<const char*> {};

TEST_P(DosSizes, PlayAsWithoutTheOption) {
  const std::vector<uint8_t> file = ReadSample(GetParam());
  ASSERT_GT(file.size(), 128u) << "run make samples";
  const Recording plain = RecordWith(file, false), any = RecordWith(file, true);
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(any.status, plain.status);
  ASSERT_EQ(any.events.size(), plain.events.size());
  for (size_t i = 0; i < plain.events.size(); ++i) {
    const TraceEvent &a = any.events[i], &p = plain.events[i];
    EXPECT_EQ(std::tie(a.kind, a.t, a.pass, a.frame, a.chunk, a.type, a.status),
              std::tie(p.kind, p.t, p.pass, p.frame, p.chunk, p.type, p.status))
        << "event " << i;
  }
  ASSERT_EQ(any.pictures.size(), plain.pictures.size());
  for (size_t i = 0; i < plain.pictures.size(); ++i) {
    const ScanoutImage &a = any.pictures[i], &p = plain.pictures[i];
    EXPECT_EQ(std::tie(a.width, a.height, a.square_pixels, a.dac),
              std::tie(p.width, p.height, p.square_pixels, p.dac));
    EXPECT_TRUE(
        std::equal(p.pixels.begin(), p.pixels.begin() + p.width * p.height, a.pixels.begin()))
        << "picture " << i;
  }
  EXPECT_EQ(any.eoi_count, plain.eoi_count);
  EXPECT_EQ(any.bios_ticks, plain.bios_ticks);
}

INSTANTIATE_TEST_SUITE_P(Samples, DosSizes, ::testing::Values("demo.fli", "tall.flc"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, 4);
                         });

// What the machine sees of a run: the modes set and the memory taken.
struct MachineWatch : MachineObserver {
  void VideoModeSet(uint16_t mode) override { modes.push_back(mode); }
  std::vector<uint16_t> modes;
};

struct OwnSizeRun {
  int status = -1;
  std::vector<uint16_t> modes;
  size_t conventional = 0, extended = 0;  // memory taken
  std::vector<TextLine> lines;
};

OwnSizeRun PlayOnMachine(const std::vector<uint8_t>& file, bool any_size,
                         size_t extended_memory = 0) {
  TempFile temp(file);
  Machine machine;
  MachineWatch watch;
  machine.SetObserver(&watch);
  machine.keyboard.Push({0x39, ' '});  // ends playback after the first frame
  if (extended_memory != 0) machine.dos.SetExtendedMemory(extended_memory);
  const size_t conventional = machine.dos.FreeMemory(), extended = machine.dos.ExtendedMemory();
  OwnSizeRun out;
  out.status = RunProgram(machine, {temp.path()}, nullptr, ProgramOptions{any_size});
  out.modes = watch.modes;
  out.conventional = conventional - machine.dos.FreeMemory();
  out.extended = extended - machine.dos.ExtendedMemory();
  out.lines = machine.dos.Lines();
  return out;
}

constexpr uint16_t kOwnSizeMode = Bios::kOwnSizeMode | Bios::kLinearFrameBuffer;

TEST(OwnSize, PlaysInTheLinearModeOfItsSizeWithBuffersFromExtendedMemory) {
  struct Case {
    int width, height;
    size_t extended;  // the frame buffer, and a chunk buffer where 256 KiB is too small
  } cases[] = {
      {99, 51, 99 * 51},
      {640, 480, 640 * 480 + 2 * 640 * 480},
      {1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const OwnSizeRun run = PlayOnMachine(OwnSizeFile(c.width, c.height), true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.modes, (std::vector<uint16_t>{kOwnSizeMode, Bios::kTextMode3}));
    EXPECT_EQ(run.conventional, kChunkBufferBytes);  // the chunk buffer obtained at the open
    EXPECT_EQ(run.extended, c.extended);
  }
  // Its pictures are the file's own size, with square pixels.
  const Recording recording = RecordWith(OwnSizeFile(99, 51), true, 1);
  ASSERT_EQ(recording.pictures.size(), 3u);
  EXPECT_EQ(recording.pictures[2].width, 99);
  EXPECT_EQ(recording.pictures[2].height, 51);
  EXPECT_TRUE(recording.pictures[2].square_pixels);
}

TEST(OwnSize, TooLittleExtendedMemoryIsAHeapOverflow) {
  const OwnSizeRun run = PlayOnMachine(OwnSizeFile(640, 480), true, 640 * 480);
  EXPECT_EQ(run.status, Dos::kHeapOverflowExit);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back().text.rfind("Heap overflow", 0), 0u) << run.lines.back().text;
}

TEST(OwnSize, SizesNotPlayedAreRefusedBeforeAnyModeIsSet) {
  struct Case {
    uint16_t width, height;
    bool any_size;
  } cases[] = {
      {240, 240, false},  {0, 300, false}, {4097, 1, true},
      {2049, 2048, true}, {320, 0, true},  {16, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    FlicBuilder b = BlackFrames(1, 1, 1, flic::kFlcMagic, c.height);
    b.Set16(flic::kHeaderWidth, c.width);
    const OwnSizeRun run = PlayOnMachine(b.Build(), c.any_size);
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back().text, "Unsupported resolution");
    EXPECT_EQ(run.modes, std::vector<uint16_t>{Bios::kTextMode3});
    EXPECT_EQ(run.extended, 0u);
  }
}

}  // namespace
}  // namespace palomire::testing
