#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "decode/byte_run_chunk.h"
#include "display/display_state.h"
#include "display/presentation.h"
#include "display/video_modes.h"
#include "flic/chunk_kinds.h"
#include "machine/machine.h"
#include "machine/vga_rgba.h"
#include "registry.h"

namespace palomire::bench {

namespace {

// The VGA in the animation's mode, showing its first picture.
std::unique_ptr<Machine> ShowingFirstPicture(const BenchFile& file) {
  auto machine = std::make_unique<Machine>();
  DisplayState display;
  const int height = file.chunks.height;
  if (height == 400) {
    if (SetupTweaked(*machine, display) != GraphicsRuntime::grOk) std::abort();
  } else {
    SetMode13(*machine);
    display.frames.FrameBuffer1 = machine->dos.GetMem(kFrameBufferBytes);
  }
  if (const auto picture = file.chunks.First(BYTE_RUN)) {
    DecodeByteRun(picture->data, height, FrameBufferWriter{display.frames});
  }
  if (height == 400) {
    PresentPlanar(*machine, display);
  } else {
    PresentLinear(*machine, display);
  }
  return machine;
}

// What a host does for every repaint: the picture as palette indices, and
// through the DAC as 32-bit pixels.
void Scanout(benchmark::State& state, const BenchFile* file, bool argb) {
  const auto machine = ShowingFirstPicture(*file);
  auto image = std::make_unique<ScanoutImage>();
  std::vector<uint32_t> pixels(size_t(ScanoutImage::kMaxVgaWidth) * ScanoutImage::kMaxVgaHeight);
  for (auto _ : state) {
    machine->vga.Scanout(*image);
    if (argb) ScanoutToArgb32(*image, pixels.data(), size_t(image->width));
    benchmark::ClobberMemory();
  }
  const size_t bytes = size_t(image->width) * size_t(image->height) * (argb ? 4 : 1);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace

void RegisterScanoutBenchmarks(const BenchFiles& files) {
  benchmark::RegisterBenchmark("scanout/mode 13h to indices 64000 bytes", Scanout, &files.demo,
                               false);
  benchmark::RegisterBenchmark("scanout/mode 13h to ARGB 256000 bytes", Scanout, &files.demo, true);
  benchmark::RegisterBenchmark("scanout/320x400 to indices 128000 bytes", Scanout, &files.tall,
                               false);
  benchmark::RegisterBenchmark("scanout/320x400 to ARGB 512000 bytes", Scanout, &files.tall, true);
  for (size_t bytes : {64000u, 256000u, 128000u, 512000u}) WantMemcpyBaseline(bytes);
}

}  // namespace palomire::bench
