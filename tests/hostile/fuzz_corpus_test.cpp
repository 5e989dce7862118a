// The committed inputs of the fuzz targets (fuzz/seeds/T, the minimized
// corpus of long runs in fuzz/corpus/T, inputs that once made a target fail in
// fuzz/regressions/T), replayed through the same code as the fuzz targets. Under the sanitizer build a decoder input that reads or
// writes outside its buffers fails here; a player input must end its run by
// the rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "fuzz/decoder_inputs.h"
#include "hostile_files.h"

namespace palomire::testing {
namespace {

namespace fs = std::filesystem;

// The inputs of target `name`, seeds first, in name order.
std::vector<std::pair<std::string, Bytes>> InputsOf(const std::string& name) {
  std::vector<std::pair<std::string, Bytes>> inputs;
  for (const char* kind : {"seeds", "corpus", "regressions"}) {
    const fs::path dir = fs::path(PALOMIRE_SOURCE_DIR) / "fuzz" / kind / name;
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
      std::ifstream in(path, std::ios::binary);
      inputs.emplace_back(std::string(kind) + "/" + path.filename().string(),
                          Bytes(std::istreambuf_iterator<char>(in), {}));
    }
  }
  return inputs;
}

struct DecoderTarget {
  const char* name;
  void (*run)(std::span<const uint8_t>);
};

const DecoderTarget kDecoderTargets[] = {
    {"color", fuzz::RunColorInput},
    {"byte_run", fuzz::RunByteRunInput},
    {"byte_delta", fuzz::RunByteDeltaInput},
    {"word_delta", fuzz::RunWordDeltaInput},
};

TEST(FuzzCorpus, DecoderInputsStayInsideTheirBuffers) {
  for (const DecoderTarget& target : kDecoderTargets) {
    const auto inputs = InputsOf(target.name);
    EXPECT_FALSE(inputs.empty()) << target.name;
    for (const auto& [name, bytes] : inputs) {
      SCOPED_TRACE(std::string(target.name) + " " + name);
      target.run(bytes);
    }
  }
}

TEST(FuzzCorpus, PlayerInputsEndTheRunByTheRules) {
  const auto inputs = InputsOf("player");
  EXPECT_FALSE(inputs.empty());
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    const fuzz::PlayOutcome out = PlayBytes(bytes);
    EXPECT_TRUE(out.Acceptable()) << "status " << out.status << ", memory " << out.memory_used;
    if (out.status == 1) {
      EXPECT_TRUE(IsRefusal(out.error_line)) << out.error_line;
    }
  }
}

}  // namespace
}  // namespace palomire::testing
