#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decode/byte_delta_chunk.h"
#include "decode/byte_run_chunk.h"
#include "decode/palette_chunk.h"
#include "decode/word_delta_chunk.h"
#include "display/frame_buffers.h"
#include "flic/chunk_kinds.h"
#include "machine/machine.h"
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
    DecodeByteRun(chunk.data, height, FrameBufferWriter{picture.frames(height)});
    benchmark::ClobberMemory();
  }
  Finish(state, chunk.data.size());
}

using DeltaDecoder = DataEnd (*)(std::span<const uint8_t>, FrameBufferWriter);

// Decodes `chunks` in turn on every iteration; bytes per second count their data.
void Deltas(benchmark::State& state, std::span<const ChunkSpan> chunks, int height,
            DeltaDecoder decode) {
  Picture picture;
  size_t bytes = 0;
  for (const ChunkSpan& c : chunks) bytes += c.data.size();
  for (auto _ : state) {
    for (const ChunkSpan& c : chunks) decode(c.data, FrameBufferWriter{picture.frames(height)});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// One chunk decoded again and again.
void Delta(benchmark::State& state, ChunkSpan chunk, int height, DeltaDecoder decode) {
  Deltas(state, {&chunk, 1}, height, decode);
  state.counters["chunk_bytes"] = double(chunk.data.size());
}

// The palette decode and the whole-DAC load that follows it in the player.
void Palette(benchmark::State& state, ChunkSpan chunk, int shift) {
  Machine machine;
  std::array<uint8_t, 768> table{};
  for (auto _ : state) {
    DecodeColor(chunk.data, shift, PaletteTableWriter{table});
    machine.bios.LoadDacBlock(0, 256, table.data());
    benchmark::ClobberMemory();
  }
  Finish(state, chunk.data.size());
}

// Every chunk of one type in file order, as playback meets them. A chunk
// decoded again and again lets the branch predictor learn its packets, which
// playback never allows: this is the time per chunk to expect when playing.
void AddInOrder(const std::string& name, std::vector<ChunkSpan> chunks, const BenchFile& file,
                int height, DeltaDecoder decode) {
  if (chunks.empty()) {
    std::fprintf(stderr, "no chunks for %s in %s: not measured\n", name.c_str(), file.name.c_str());
    return;
  }
  const std::string full = name + " (" + file.name + ", " + std::to_string(chunks.size()) + ")";
  benchmark::RegisterBenchmark(full.c_str(), [chunks, height, decode](benchmark::State& s) {
    Deltas(s, chunks, height, decode);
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
      [](benchmark::State& s, ChunkSpan c) {
        Delta(s, c, 200, DecodeByteDelta<FrameBufferWriter>);
      });
  Add("decode/DELTA_FLC median", files.tall.chunks.Median(DELTA_FLC), files.tall,
      [tall](benchmark::State& s, ChunkSpan c) {
        Delta(s, c, tall, DecodeWordDelta<FrameBufferWriter>);
      });
  Add("decode/DELTA_FLC noisy median", files.large.chunks.Median(DELTA_FLC), files.large,
      [large](benchmark::State& s, ChunkSpan c) {
        Delta(s, c, large, DecodeWordDelta<FrameBufferWriter>);
      });
  AddInOrder("decode/DELTA_FLI all in order", files.demo.chunks.All(DELTA_FLI), files.demo, 200,
             DecodeByteDelta<FrameBufferWriter>);
  AddInOrder("decode/DELTA_FLC all in order", files.tall.chunks.All(DELTA_FLC), files.tall, tall,
             DecodeWordDelta<FrameBufferWriter>);
  AddInOrder("decode/DELTA_FLC noisy all in order", files.large.chunks.All(DELTA_FLC), files.large,
             large, DecodeWordDelta<FrameBufferWriter>);
  Add("decode/COLOR_64 full + DAC", files.demo.chunks.Largest(COLOR_64), files.demo,
      [](benchmark::State& s, ChunkSpan c) { Palette(s, c, 0); });
  Add("decode/COLOR_256 full + DAC", files.tall.chunks.Largest(COLOR_256), files.tall,
      [](benchmark::State& s, ChunkSpan c) { Palette(s, c, 2); });
}

}  // namespace palomire::bench
