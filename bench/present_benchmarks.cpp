#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "decode/byte_run_chunk.h"
#include "display/display_state.h"
#include "display/presentation.h"
#include "display/video_modes.h"
#include "flic/chunk_kinds.h"
#include "machine/machine.h"
#include "registry.h"

namespace palomire::bench {

namespace {

// A machine in the animation's video mode with its first picture in the frame buffers.
struct Screen {
  Machine machine;
  DisplayState display;

  explicit Screen(const BenchFile& file) {
    const int height = file.chunks.height;
    if (height == 400) {
      if (SetupTweaked(machine, display) != GraphicsRuntime::grOk) {
        std::fprintf(stderr, "the 320x400 mode could not be set\n");
        std::abort();
      }
    } else {
      SetMode13(machine);
      display.frames.FrameBuffer1 = machine.dos.GetMem(kFrameBufferBytes);
    }
    if (const auto picture = file.chunks.First(BYTE_RUN)) {
      DecodeByteRun(picture->data, height, FrameBufferWriter{display.frames});
    }
  }
};

template <void (*Present)(Machine&, const DisplayState&)>
void Presentation(benchmark::State& state, const BenchFile* file, size_t bytes) {
  Screen screen(*file);
  for (auto _ : state) {
    Present(screen.machine, screen.display);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace

void RegisterPresentBenchmarks(const BenchFiles& files) {
  benchmark::RegisterBenchmark("present/PresentLinear32 64000 bytes", Presentation<PresentLinear32>,
                               &files.demo, kFrameBufferBytes);
  benchmark::RegisterBenchmark("present/PresentLinear16 64000 bytes", Presentation<PresentLinear16>,
                               &files.demo, kFrameBufferBytes);
  benchmark::RegisterBenchmark("present/PresentPlanar 128000 bytes", Presentation<PresentPlanar>,
                               &files.tall, 2 * kFrameBufferBytes);
  WantMemcpyBaseline(kFrameBufferBytes);
  WantMemcpyBaseline(2 * kFrameBufferBytes);
}

}  // namespace palomire::bench
