#include <benchmark/benchmark.h>

#include <cstring>
#include <set>
#include <vector>

#include "registry.h"

namespace palomire::bench {

namespace {

std::set<size_t>& Sizes() {
  static std::set<size_t> sizes;
  return sizes;
}

// The physical limit for moving `bytes` bytes on this machine, buffers hot in cache.
void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

}  // namespace

void WantMemcpyBaseline(size_t bytes) {
  Sizes().insert(bytes);
}

void RegisterMemcpyBaselines() {
  for (size_t bytes : Sizes()) {
    benchmark::RegisterBenchmark(("memcpy/" + std::to_string(bytes)).c_str(), Memcpy, bytes);
  }
}

}  // namespace palomire::bench
