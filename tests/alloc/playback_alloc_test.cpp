// Playback allocates nothing on the program thread: between the first and
// the last presentation of a run the recorder (configured as palomire-record
// is, without --frames) sees no allocation on the thread that presents.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alloc/allocation_counter.h"
#include "encode/flic_builder.h"
#include "encode/flic_encoder.h"
#include "encode/flic_format.h"
#include "record/recorder.h"
#include "support/record_harness.h"

namespace palomire::alloc_test {
namespace {

// The recorder, noting the program thread's allocation count after each
// presentation has been handled.
class CountingRecorder : public Recorder {
 public:
  using Recorder::Recorder;

  void ChunkPresented(int pass, int frame, int chunk, uint16_t type) override {
    Recorder::ChunkPresented(pass, frame, chunk, type);
    const uint64_t now = AllocationsOnThisThread();
    if (presentations == 0) {
      program_thread = std::this_thread::get_id();
      at_first = now;
    } else if (std::this_thread::get_id() != program_thread) {
      other_threads = true;
    }
    at_last = now;
    ++presentations;
  }

  std::thread::id program_thread;
  bool other_threads = false;
  uint64_t presentations = 0;
  uint64_t at_first = 0;
  uint64_t at_last = 0;
};

std::string Sample(const char* name) {
  return std::string(PALOMIRE_SOURCE_DIR) + "/samples/" + name;
}

// A 320x200 FLC with the chunk kinds the samples lack: BLACK, FLI_COPY,
// PSTAMP, a palette of every entry and a chunk the prefix frame passes over.
std::vector<uint8_t> EveryChunkKind() {
  FlicBuilder builder(flic::kFlcMagic, 200);
  builder.Speed(1);
  // One packet (count word 1), skip 0, colour count 0 (all 256), then the colours.
  std::vector<uint8_t> palette = {1, 0, 0, 0};
  palette.resize(4 + 768, 0x20);
  std::vector<uint8_t> picture(64000);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7);
  builder.AddFrame(flic::kFrameTypePrefix).Chunk(3, std::vector<uint8_t>(40, 1));
  builder.AddFrame().Chunk(flic::COLOR_256, palette).Chunk(flic::FLI_COPY, picture);
  builder.AddFrame().Chunk(flic::PSTAMP, std::vector<uint8_t>(100, 2)).Chunk(flic::BLACK, {});
  builder.AddFrame().Chunk(flic::FLI_COPY, picture);
  return builder.Build();
}

// Four 241x137 frames of their own size (BYTE_RUN, then DELTA_FLC at an odd
// width), played with --any-size in a linear mode of that size.
std::vector<uint8_t> OwnSizeFrames() {
  std::vector<IndexedFrame> pictures;
  for (int f = 0; f < 4; ++f) {
    IndexedFrame& frame = pictures.emplace_back();
    frame.width = 241;
    frame.height = 137;
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
    for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = uint8_t((i + f * 13) % 11);
    for (int i = 0; i < 768; ++i) frame.palette[size_t(i)] = uint8_t(i * 3 + f);
  }
  return EncodeFlic(pictures, FlicKind::kFlc, 10);
}

struct AllocCase {
  const char* what;
  std::string file;
  std::vector<std::string> extra_args;
  bool realtime = false;
  bool trace = false;
  bool any_size = false;
};

TEST(Playback, AllocatesNothingOnTheProgramThreadBetweenFirstAndLastPresentation) {
  if (!CountingAllocations()) GTEST_SKIP() << "a sanitizer's allocator is in place";
  const testing::TempFile every_kind(EveryChunkKind());
  const testing::TempFile trace({}, "trace.jsonl");
  const testing::TempFile own_size(OwnSizeFrames());
  const AllocCase cases[] = {
      {"320x200 FLI: COLOR_64, BYTE_RUN, DELTA_FLI, linear copies", Sample("demo.fli"), {"0"}},
      {"320x400 FLC: COLOR_256, DELTA_FLC, planar copies", Sample("tall.flc"), {"0"}},
      {"with a trace file", Sample("demo.fli"), {"0"}, false, true},
      {"BLACK, FLI_COPY, PSTAMP, skipped chunks", every_kind.path(), {"0"}},
      {"on the real-time clock, waiting 1 ms per chunk", Sample("tall.flc"), {"1"}, true},
      {"241x137 FLC with --any-size: a linear mode of its own size",
       own_size.path(),
       {"0"},
       false,
       false,
       true},
  };
  for (const AllocCase& c : cases) {
    RecorderOptions options;
    options.args = {c.file};
    options.args.insert(options.args.end(), c.extra_args.begin(), c.extra_args.end());
    options.passes = 2;
    options.realtime = c.realtime;
    options.any_size = c.any_size;
    if (c.trace) options.trace_path = trace.path();
    CountingRecorder recorder(options);
    recorder.keep_events = false;  // as palomire-record runs it
    ASSERT_EQ(recorder.Run(), 0) << c.what;
    EXPECT_GE(recorder.presentations, 8u) << c.what;
    EXPECT_FALSE(recorder.other_threads) << c.what;
    EXPECT_EQ(recorder.at_last - recorder.at_first, 0u)
        << c.what << ": allocations on the program thread during playback";
  }
}

// Where allocated blocks go, so the compiler cannot leave an allocation out.
void* volatile g_sink = nullptr;

// The counter itself: operator new and malloc count on the thread that calls
// them and nowhere else.
TEST(AllocationCounter, CountsThisThreadsAllocationsOnly) {
  if (!CountingAllocations()) GTEST_SKIP() << "a sanitizer's allocator is in place";
  const uint64_t before = AllocationsOnThisThread();
  auto block = std::make_unique<std::array<uint8_t, 100>>();
  g_sink = block.get();
  EXPECT_EQ(AllocationsOnThisThread(), before + 1);
  uint64_t in_thread = 0;
  std::thread counter([&in_thread] {
    const uint64_t start = AllocationsOnThisThread();
    std::vector<int> values(size_t(g_sink != nullptr) + 10);
    g_sink = values.data();
    void* raw = std::malloc(32);
    g_sink = raw;
    std::free(raw);
    in_thread = AllocationsOnThisThread() - start;
  });
  const uint64_t while_running = AllocationsOnThisThread();
  counter.join();
  EXPECT_EQ(in_thread, 2u);
  EXPECT_EQ(AllocationsOnThisThread(), while_running);
}

}  // namespace
}  // namespace palomire::alloc_test
