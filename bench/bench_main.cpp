// palomire-bench: decoders, presentation and scanout on real-shaped data,
// each beside a memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench_scenes.h"
#include "registry.h"

int main(int argc, char** argv) {
  using namespace palomire::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const auto demo = LoadSample("demo.fli", &DemoLikeFli);
  const auto tall = LoadSample("tall.flc", &TallLikeFlc);
  const auto large = MadeFile("large.flc", LargeNoisyFlc());
  for (const BenchFile* f : {demo.get(), tall.get(), large.get()}) {
    std::fprintf(stderr, "%s: %zu bytes, %u frames, 320x%u, %s\n", f->name.c_str(), f->bytes.size(),
                 unsigned{f->chunks.frames}, unsigned{f->chunks.height}, f->origin.c_str());
  }
  const BenchFiles files{*demo, *tall, *large};
  RegisterDecodeBenchmarks(files);
  RegisterPresentBenchmarks(files);
  RegisterScanoutBenchmarks(files);
  RegisterMemcpyBaselines();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
