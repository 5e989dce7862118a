#include "hostile_files.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "encode/flic_encoder.h"
#include "flic/flic_records.h"
#include "inspect/flic_inspection.h"
#include "support/record_harness.h"

namespace palomire::testing {

namespace {

// Bands and a square that moves with `step`: compresses well, changes every frame.
IndexedFrame Frame(int height, int step) {
  IndexedFrame frame;
  frame.height = height;
  frame.pixels.resize(size_t(320) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool square = x >= 30 * step && x < 30 * step + 50 && y >= 20 && y < 80;
      frame.pixels[size_t(y) * 320 + size_t(x)] = uint8_t(square ? 100 + step : (x + y) / 20 % 6);
    }
  }
  for (size_t i = 0; i < frame.palette.size(); ++i) frame.palette[i] = uint8_t(i * 5 + step);
  return frame;
}

Bytes Animation(int height, FlicKind kind, int speed_ms) {
  std::vector<IndexedFrame> frames;
  for (int step = 0; step < 4; ++step) frames.push_back(Frame(height, step));
  return EncodeFlic(frames, kind, speed_ms);
}

}  // namespace

std::vector<SweepFile> SweepFiles() {
  std::vector<SweepFile> files;
  for (const char* name : {"demo.fli", "tall.flc"}) {
    const std::filesystem::path path =
        std::filesystem::path(PALOMIRE_SOURCE_DIR) / "samples" / name;
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    files.push_back({name, Bytes(std::istreambuf_iterator<char>(in), {})});
  }
  files.push_back({"made-200.fli", Animation(200, FlicKind::kFli, 70)});
  files.push_back({"made-200.flc", Animation(200, FlicKind::kFlc, 30)});
  files.push_back({"made-400.flc", Animation(400, FlicKind::kFlc, 30)});
  return files;
}

FileLayout LayoutOf(const Bytes& file, size_t chunks) {
  FileLayout layout;
  size_t seen = 0;
  for (const FrameReport& frame : InspectFlic(file).frames) {
    if (frame.ring || seen >= chunks) break;
    layout.records.push_back(frame.offset);
    for (const ChunkReport& chunk : frame.chunks) layout.records.push_back(chunk.offset);
    seen += frame.chunks.size();
    layout.played_end = std::min<size_t>(frame.offset + frame.size, file.size());
  }
  return layout;
}

fuzz::PlayOutcome PlayBytes(const Bytes& file, uint64_t max_presentations) {
  const TempFile temp(file);
  return fuzz::PlayFile(temp.path(), file, max_presentations);
}

bool IsRefusal(const std::string& line) {
  return line == "FLIHead magic" || line == "Unsupported resolution" || line == "Framehead magic" ||
         line == "Wrong type";
}

std::vector<Shown> ShownOf(const fuzz::PlayOutcome& out) {
  std::vector<Shown> shown;
  for (const TraceEvent& e : out.events) {
    if (e.kind == TraceEvent::kPresent) shown.emplace_back(e.pass, e.frame, e.chunk, e.type, e.t);
  }
  return shown;
}

std::vector<uint16_t> TypesOf(const fuzz::PlayOutcome& out) {
  std::vector<uint16_t> types;
  for (const TraceEvent& e : out.events) {
    if (e.kind == TraceEvent::kPresent) types.push_back(e.type);
  }
  return types;
}

size_t PaletteLoads(const fuzz::PlayOutcome& out) {
  size_t loads = 0;
  for (const TraceEvent& e : out.events) loads += e.kind == TraceEvent::kPalette;
  return loads;
}

}  // namespace palomire::testing
