// The committed inputs of the fuzz targets (fuzz/seeds/T, the minimized
// corpus of long runs in fuzz/corpus/T, inputs that once made a target fail in
// fuzz/regressions/T), replayed through the same code as the fuzz targets. A decoder input
// that reads or writes outside its buffers fails here; a player input must end its run by the
// rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>

#include "decode/chunk_decoders.h"
#include "fuzz/decoder_inputs.h"
#include "hostile_files.h"
#include "inspect/chunk_walk.h"
#include "inspect/data_step.h"
#include "inspect/flic_inspection.h"
#include "player/flic_rules.h"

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
  fuzz::DecodeInput decode;
};

const DecoderTarget kDecoderTargets[] = {
    {"color", fuzz::DecodeColorInput},
    {"byte_run", fuzz::DecodeByteRunInput},
    {"byte_delta", fuzz::DecodeByteDeltaInput},
    {"word_delta", fuzz::DecodeWordDeltaInput},
};

// One block holding every buffer of a decoder input, each between guard
// bytes: the chunk buffer, FrameBuffer1 (of a picture of its own size, when
// the input asks for one), FrameBuffer2 and the palette table.
// A write outside a buffer changes a guard; a read outside the chunk buffer
// sees the guards, so the result then differs with the guards' value.
class GuardedBuffers {
 public:
  static constexpr size_t kGuard = kFrameBufferBytes;  // a whole buffer's worth each side

  GuardedBuffers(std::span<const uint8_t> chunk_buffer, fuzz::InputPicture picture, uint8_t guard)
      : guard_(guard),
        picture_(picture),
        sizes_{chunk_buffer.size(), picture.FrameBuffer1Bytes(), kFrameBufferBytes, 768},
        block_(Offset(4), guard) {
    std::copy(chunk_buffer.begin(), chunk_buffer.end(), Buffer(0));
    // The same starting picture and palette whatever the guards hold.
    for (size_t i = 1; i < 4; ++i) {
      for (size_t j = 0; j < sizes_[i]; ++j) Buffer(i)[j] = uint8_t(j * 7 + i);
    }
  }

  std::span<const uint8_t> ChunkBuffer() { return {Buffer(0), sizes_[0]}; }
  fuzz::DecoderOutputs Outputs() {
    return {Buffer(1), Buffer(2), std::span<uint8_t, 768>(Buffer(3), 768), picture_};
  }
  // The bytes of every buffer, guards left out.
  Bytes Contents() {
    Bytes all;
    for (size_t i = 0; i < 4; ++i) all.insert(all.end(), Buffer(i), Buffer(i) + sizes_[i]);
    return all;
  }
  // The first guard byte that changed, as "before buffer i + k", or "".
  std::string ChangedGuard() const {
    static const char* const kNames[] = {"chunk buffer", "FrameBuffer1", "FrameBuffer2", "table"};
    for (size_t i = 0; i <= 4; ++i) {
      const size_t from = i == 0 ? 0 : Offset(i - 1) + kGuard + sizes_[i - 1];
      for (size_t at = from; at < from + kGuard; ++at) {
        if (block_[at] == guard_) continue;
        return i < 4 ? std::to_string(from + kGuard - at) + " bytes before " + kNames[i]
                     : std::to_string(at - from) + " bytes after the table";
      }
    }
    return "";
  }

 private:
  // Where the guard before buffer i starts (i = 4: the end of the last guard).
  size_t Offset(size_t i) const {
    size_t at = 0;
    for (size_t k = 0; k < i; ++k) at += kGuard + sizes_[k];
    return i == 4 ? at + kGuard : at;
  }
  uint8_t* Buffer(size_t i) { return block_.data() + Offset(i) + kGuard; }

  uint8_t guard_;
  fuzz::InputPicture picture_;
  size_t sizes_[4];
  Bytes block_;
};

// Every committed decoder input, decoded twice between guards of 00h and of
// FFh: no guard changes, and both runs end alike with the same picture and
// palette. This bites in any build; the sanitizer build catches more in the
// run on exact blocks.
TEST(FuzzCorpus, DecoderInputsStayInsideTheirBuffers) {
  for (const DecoderTarget& target : kDecoderTargets) {
    const auto inputs = InputsOf(target.name);
    EXPECT_FALSE(inputs.empty()) << target.name;
    for (const auto& [name, bytes] : inputs) {
      SCOPED_TRACE(std::string(target.name) + " " + name);
      // As the fuzz target runs it, in blocks of exactly their sizes, where the
      // sanitizer build catches any access outside them.
      const auto exact = std::make_unique<uint8_t[]>(bytes.size());
      std::copy(bytes.begin(), bytes.end(), exact.get());
      fuzz::RunInput(target.decode, {exact.get(), bytes.size()});

      DataEnd ends[2];
      Bytes contents[2];
      for (int run = 0; run < 2; ++run) {
        GuardedBuffers buffers(fuzz::ChunkBufferOf(bytes), fuzz::PictureOf(bytes),
                               run == 0 ? 0x00 : 0xFF);
        ends[run] = target.decode(fuzz::Selector(bytes), buffers.ChunkBuffer(), buffers.Outputs());
        EXPECT_EQ(buffers.ChangedGuard(), "") << "guards of " << (run == 0 ? "00h" : "FFh");
        contents[run] = buffers.Contents();
      }
      EXPECT_EQ(ends[0].bytes_read, ends[1].bytes_read);
      EXPECT_EQ(ends[0].ran_out, ends[1].ran_out);
      EXPECT_LE(ends[0].bytes_read, fuzz::ChunkBufferOf(bytes).size());
      EXPECT_TRUE(contents[0] == contents[1]) << "the result depends on bytes outside the input";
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
      const fuzz::InputPicture shape = fuzz::PictureOf(bytes);
      const bool own_size = shape.own_size && target.type != COLOR_256;
      Bytes own(own_size ? shape.FrameBuffer1Bytes() : 0);
      const FrameBuffers onto =
          own_size ? OwnSizeFrames(own.data(), shape.width, shape.height) : frames.With(true);
      const int height = own_size ? shape.height
                         : target.type == BYTE_RUN && (selector & fuzz::kHeight400) != 0 ? 400
                                                                                         : 200;
      FrameBufferWriter picture{onto};
      PaletteTableWriter table{palette};
      const std::optional<DataEnd> decoded =
          RunDecoder(DecoderOf(target.type), data, height, picture, table);
      ASSERT_TRUE(decoded.has_value());
      const DataEnd end = *decoded;
      const std::optional<ChunkChanges> walked =
          DecodeAndCount(target.type, data, height, onto, palette);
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
    // With --any-size where the player target takes it so.
    const bool any_size = fuzz::AnySizeOf(bytes);
    const Inspection inspection = InspectFlic(bytes, nullptr, any_size);
    const HeaderReport& head = inspection.header;
    const size_t chunk_buffer =
        PictureModeOf(head.width, head.height, any_size) == PictureMode::kOwnSize
            ? OwnSizeChunkBufferBytes(head.width, head.height)
            : kChunkBufferBytes;
    for (const FrameReport& frame : inspection.frames) {
      for (const ChunkReport& chunk : frame.chunks) {
        EXPECT_LE(chunk.offset + 6, bytes.size());
        if (!chunk.decoded) continue;
        ++decoded;
        out_of_step += chunk.step != DataStep::kInStep;
        // Past its data a decoder reads the chunk buffer's stale bytes, never past the buffer.
        EXPECT_LE(chunk.changes.end.bytes_read, chunk_buffer);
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
    const Inspection inspection = InspectFlic(bytes, nullptr, fuzz::AnySizeOf(bytes));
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
