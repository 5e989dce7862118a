// The committed inputs of the fuzz targets (fuzz/seeds/T, the minimized
// corpus of long runs in fuzz/corpus/T, inputs that once made a target fail in
// fuzz/regressions/T), replayed through the same code as the fuzz targets. Under the sanitizer
// build a decoder input that reads or writes outside its buffers fails here; a player input must
// end its run by the rules.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "decode/chunk_decoders.h"
#include "fuzz/decoder_inputs.h"
#include "hostile_files.h"
#include "inspect/chunk_walk.h"
#include "inspect/data_step.h"
#include "inspect/flic_inspection.h"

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

// The inspector's walk of what a chunk changes stops where the decoder does,
// on every decoder input; and where that is, against the data's end, is
// counted (the corpora are broken data on purpose: the split is printed).
TEST(FuzzCorpus, ChunkWalksStopWhereTheirDecodersStop) {
  const struct {
    const char* name;
    uint16_t type;
  } targets[] = {{"color", COLOR_256},
                 {"byte_run", BYTE_RUN},
                 {"byte_delta", DELTA_FLI},
                 {"word_delta", DELTA_FLC}};
  fuzz::FuzzFrames frames;
  std::array<uint8_t, 768> palette{};
  for (const auto& target : targets) {
    size_t steps[3] = {};
    for (const auto& [name, bytes] : InputsOf(target.name)) {
      SCOPED_TRACE(std::string(target.name) + " " + name);
      const uint8_t selector = fuzz::Selector(bytes);
      const std::span<const uint8_t> data = fuzz::ChunkBufferOf(bytes);
      const int height = target.type == BYTE_RUN && (selector & fuzz::kHeight400) != 0 ? 400 : 200;
      FrameBufferWriter picture{frames.With(true)};
      PaletteTableWriter table{palette};
      const std::optional<DataEnd> decoded =
          RunDecoder(DecoderOf(target.type), data, height, picture, table);
      ASSERT_TRUE(decoded.has_value());
      const DataEnd end = *decoded;
      const std::optional<ChunkChanges> walked =
          DecodeAndCount(target.type, data, height, frames.With(true), palette);
      ASSERT_TRUE(walked.has_value());
      EXPECT_EQ(walked->end.bytes_read, end.bytes_read);
      EXPECT_EQ(walked->end.ran_out, end.ran_out);
      ++steps[int(StepOf(end, data.size()))];
    }
    std::printf("%s: %zu in step, %zu stopped before their end, %zu ran past it\n", target.name,
                steps[0], steps[1], steps[2]);
  }
}

// Every player input is walked to its end or its first fatal record, and
// every chunk decoded on the way is classified.
TEST(FuzzCorpus, PlayerInputsAreInspectedToTheirEnd) {
  size_t clean = 0, with_findings = 0, decoded = 0, out_of_step = 0;
  for (const auto& [name, bytes] : InputsOf("player")) {
    SCOPED_TRACE(name);
    const Inspection inspection = InspectFlic(bytes);
    for (const FrameReport& frame : inspection.frames) {
      for (const ChunkReport& chunk : frame.chunks) {
        EXPECT_LE(chunk.offset + 6, bytes.size());
        if (!chunk.decoded) continue;
        ++decoded;
        out_of_step += chunk.step != DataStep::kInStep;
        // Past its data a decoder reads the chunk buffer's stale bytes, never past the buffer.
        EXPECT_LE(chunk.changes.end.bytes_read, kChunkBufferBytes);
      }
    }
    (inspection.clean() ? clean : with_findings) += 1;
  }
  EXPECT_GT(decoded, 0u);
  std::printf("player inputs: %zu clean, %zu with findings; %zu chunks decoded, %zu out of step\n",
              clean, with_findings, decoded, out_of_step);
}

// Where the player refuses a file, the inspector, reading by the same rules,
// names the record it refuses (or says the file ended, where the player reads
// zeros past the end).
TEST(FuzzCorpus, TheInspectorFindsWhatThePlayerRefuses) {
  const std::pair<const char*, FindingKind> refusals[] = {
      {"FLIHead magic", FindingKind::kBadMagic},
      {"Unsupported resolution", FindingKind::kUnsupportedPicture},
      {"Framehead magic", FindingKind::kBadFrameType},
      {"Wrong type", FindingKind::kUnknownChunkType},
  };
  size_t refused = 0;
  for (const auto& [name, bytes] : InputsOf("player")) {
    SCOPED_TRACE(name);
    const fuzz::PlayOutcome out = PlayBytes(bytes);
    if (!IsRefusal(out.error_line)) continue;
    ++refused;
    const Inspection inspection = InspectFlic(bytes);
    for (const auto& [message, kind] : refusals) {
      if (out.error_line != message) continue;
      bool found = false;
      for (const Finding& f : inspection.findings) {
        found |= f.kind == kind || f.kind == FindingKind::kFileEndsEarly;
      }
      EXPECT_TRUE(found) << message;
    }
  }
  EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace palomire::testing
