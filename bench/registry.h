#pragma once

#include <cstddef>
#include <string>

#include "bench_data.h"

// Benchmarks are registered at run time, once the animations are loaded, so
// that every one can be set beside a memcpy of the bytes it processes.
namespace palomire::bench {

struct BenchFiles {
  const BenchFile& demo;   // 320x200 FLI
  const BenchFile& tall;   // 320x400 FLC
  const BenchFile& large;  // 320x400 FLC with noise in every frame
};

// Asks for a "memcpy/<bytes>" benchmark to be registered beside the others.
void WantMemcpyBaseline(size_t bytes);
void RegisterMemcpyBaselines();

void RegisterDecodeBenchmarks(const BenchFiles& files);
void RegisterPresentBenchmarks(const BenchFiles& files);
void RegisterScanoutBenchmarks(const BenchFiles& files);

}  // namespace palomire::bench
