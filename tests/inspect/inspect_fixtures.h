#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "encode/flic_builder.h"
#include "encode/flic_encoder.h"
#include "inspect/flic_inspection.h"

namespace palomire {
inline void PrintTo(FindingKind kind, std::ostream* out) {
  *out << FindingName(kind);
}
}  // namespace palomire

namespace palomire::inspect_test {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string SamplePath(const std::string& name) {
  return std::string(PALOMIRE_SOURCE_DIR) + "/samples/" + name;
}

// `count` frames of a square moving over stripes, the palette changing on
// every third frame: every chunk kind the encoder writes.
inline std::vector<IndexedFrame> MovingSquare(int height, int count) {
  std::vector<IndexedFrame> frames;
  for (int f = 0; f < count; ++f) {
    IndexedFrame frame;
    frame.height = height;
    frame.pixels.resize(size_t(320) * height);
    for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = uint8_t((i % 320) / 7 % 5);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) frame.pixels[size_t(y + 7 * f) * 320 + size_t(x + 11 * f)] = 9;
    }
    for (int i = 0; i < 768; ++i) frame.palette[size_t(i)] = uint8_t(i + 4 * (f / 3));
    frames.push_back(std::move(frame));
  }
  return frames;
}

// BYTE_RUN data of `height` lines without packets: a picture that stays black.
inline Bytes EmptyByteRun(int height) {
  return Bytes(size_t(height), 0);
}

// The builder's frames with an empty ring frame after them, counted without it:
// right for files whose picture after frame 1 never changes.
inline Bytes BuildWithRing(FlicBuilder builder) {
  builder.AddFrame();
  builder.Set16(flic::kHeaderFrameCount, uint16_t(builder.frames().size() - 1));
  return builder.Build();
}

inline std::vector<FindingKind> KindsOf(const Inspection& inspection) {
  std::vector<FindingKind> kinds;
  for (const Finding& f : inspection.findings) kinds.push_back(f.kind);
  return kinds;
}

}  // namespace palomire::inspect_test
