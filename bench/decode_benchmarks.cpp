#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "decode/byte_delta_chunk.h"
#include "decode/byte_run_chunk.h"
#include "decode/palette_chunk.h"
#include "decode/word_delta_chunk.h"
#include "display/frame_buffers.h"
#include "machine/machine.h"
#include "player/flic_records.h"
#include "registry.h"

namespace palomire::bench {

namespace {

// Two frame buffers of the player's size, as the decoders write them.
struct Picture {
  std::vector<uint8_t> first = std::vector<uint8_t>(kFrameBufferBytes);
  std::vector<uint8_t> second = std::vector<uint8_t>(kFrameBufferBytes);
  FrameBuffers frames(int height) {
    return {first.data(), height == 400 ? second.data() : nullptr};
  }
};

// Bytes per second count the chunk's data: what the decoder reads.
void Finish(benchmark::State& state, size_t data_bytes) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data_bytes));
  state.counters["chunk_bytes"] = double(data_bytes);
}

void ByteRun(benchmark::State& state, ChunkSpan chunk, int height) {
  Picture picture;
  for (auto _ : state) {
    DecodeByteRunData(chunk.data, height, picture.frames(height));
    benchmark::ClobberMemory();
  }
  Finish(state, chunk.data.size());
}

void ByteDelta(benchmark::State& state, ChunkSpan chunk) {
  Picture picture;
  for (auto _ : state) {
    DecodeByteDeltaData(chunk.data, picture.frames(200));
    benchmark::ClobberMemory();
  }
  Finish(state, chunk.data.size());
}

void WordDelta(benchmark::State& state, ChunkSpan chunk, int height) {
  Picture picture;
  for (auto _ : state) {
    DecodeWordDeltaData(chunk.data, picture.frames(height));
    benchmark::ClobberMemory();
  }
  Finish(state, chunk.data.size());
}

// The palette decode and the whole-DAC load that follows it in the player.
void Palette(benchmark::State& state, ChunkSpan chunk, int shift) {
  Machine machine;
  std::array<uint8_t, 768> table{};
  for (auto _ : state) {
    DecodeColorData(chunk.data, shift, table);
    machine.bios.LoadDacBlock(0, 256, table.data());
    benchmark::ClobberMemory();
  }
  Finish(state, chunk.data.size());
}

// Every chunk of one type in file order, as playback meets them. A chunk
// decoded again and again lets the branch predictor learn its packets, which
// playback never allows: this is the time per chunk to expect when playing.
template <typename Decode>
void AddInOrder(const std::string& name, std::vector<ChunkSpan> chunks, const BenchFile& file,
                int height, Decode decode) {
  if (chunks.empty()) {
    std::fprintf(stderr, "no chunks for %s in %s: not measured\n", name.c_str(), file.name.c_str());
    return;
  }
  size_t bytes = 0;
  for (const ChunkSpan& c : chunks) bytes += c.data.size();
  const std::string full = name + " (" + file.name + ", " + std::to_string(chunks.size()) + ")";
  benchmark::RegisterBenchmark(full.c_str(), [chunks, bytes, height, decode](benchmark::State& s) {
    Picture picture;
    for (auto _ : s) {
      for (const ChunkSpan& c : chunks) decode(c.data, picture.frames(height));
      benchmark::ClobberMemory();
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(bytes));
    s.counters["per_chunk"] =
        benchmark::Counter(double(chunks.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  });
}

template <typename F>
void Add(const std::string& name, const std::optional<ChunkSpan>& chunk, const BenchFile& file,
         F&& run) {
  if (!chunk) {
    std::fprintf(stderr, "no chunk for %s in %s: not measured\n", name.c_str(), file.name.c_str());
    return;
  }
  const std::string full = name + " (" + file.name + " frame " + std::to_string(chunk->frame) + ")";
  const ChunkSpan c = *chunk;
  benchmark::RegisterBenchmark(full.c_str(), [run, c](benchmark::State& s) { run(s, c); });
  WantMemcpyBaseline(c.data.size());
}

}  // namespace

void RegisterDecodeBenchmarks(const BenchFiles& files) {
  const int tall = files.tall.chunks.height;
  const int large = files.large.chunks.height;
  Add("decode/BYTE_RUN 200 lines", files.demo.chunks.First(BYTE_RUN), files.demo,
      [](benchmark::State& s, ChunkSpan c) { ByteRun(s, c, 200); });
  Add("decode/BYTE_RUN 400 lines", files.tall.chunks.First(BYTE_RUN), files.tall,
      [tall](benchmark::State& s, ChunkSpan c) { ByteRun(s, c, tall); });
  Add("decode/DELTA_FLI median", files.demo.chunks.Median(DELTA_FLI), files.demo,
      [](benchmark::State& s, ChunkSpan c) { ByteDelta(s, c); });
  Add("decode/DELTA_FLC median", files.tall.chunks.Median(DELTA_FLC), files.tall,
      [tall](benchmark::State& s, ChunkSpan c) { WordDelta(s, c, tall); });
  Add("decode/DELTA_FLC noisy median", files.large.chunks.Median(DELTA_FLC), files.large,
      [large](benchmark::State& s, ChunkSpan c) { WordDelta(s, c, large); });
  AddInOrder("decode/DELTA_FLI all in order", files.demo.chunks.All(DELTA_FLI), files.demo, 200,
             DecodeByteDeltaData);
  AddInOrder("decode/DELTA_FLC all in order", files.tall.chunks.All(DELTA_FLC), files.tall, tall,
             DecodeWordDeltaData);
  AddInOrder("decode/DELTA_FLC noisy all in order", files.large.chunks.All(DELTA_FLC), files.large,
             large, DecodeWordDeltaData);
  Add("decode/COLOR_64 full + DAC", files.demo.chunks.Largest(COLOR_64), files.demo,
      [](benchmark::State& s, ChunkSpan c) { Palette(s, c, 0); });
  Add("decode/COLOR_256 full + DAC", files.tall.chunks.Largest(COLOR_256), files.tall,
      [](benchmark::State& s, ChunkSpan c) { Palette(s, c, 2); });
}

}  // namespace palomire::bench
