#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flic_chunks.h"

// The animations the benchmarks take their chunks from.
namespace palomire::bench {

struct BenchFile {
  std::string name;
  std::string origin;  // the path read, or how it was made
  std::vector<uint8_t> bytes;
  FlicChunks chunks;  // spans into `bytes`
};

// samples/<name> of the source tree when it is there, otherwise `fallback()`.
std::unique_ptr<BenchFile> LoadSample(const std::string& name, std::vector<uint8_t> (*fallback)());
// A file made here.
std::unique_ptr<BenchFile> MadeFile(const std::string& name, std::vector<uint8_t> bytes);

}  // namespace palomire::bench
