#include "bench_data.h"

#include <cstdlib>
#include <filesystem>

namespace palomire::bench {

std::unique_ptr<BenchFile> MadeFile(const std::string& name, std::vector<uint8_t> bytes) {
  auto file = std::make_unique<BenchFile>();
  file->name = name;
  file->origin = "made by the benchmark";
  file->bytes = std::move(bytes);
  file->chunks = ListChunks(file->bytes);
  return file;
}

std::unique_ptr<BenchFile> LoadSample(const std::string& name, std::vector<uint8_t> (*fallback)()) {
  const char* root = std::getenv("PALOMIRE_SOURCE_DIR");
  const std::filesystem::path path =
      std::filesystem::path(root != nullptr ? root : PALOMIRE_SOURCE_DIR) / "samples" / name;
  std::vector<uint8_t> bytes = ReadWholeFile(path.string());
  if (bytes.empty()) return MadeFile(name, fallback());
  auto file = MadeFile(name, std::move(bytes));
  file->origin = path.string();
  return file;
}

}  // namespace palomire::bench
