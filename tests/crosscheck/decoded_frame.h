#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Frames of one animation as two decoders give them, and where they part.
namespace palomire::crosscheck {

// One decoded frame: width x height palette indices and the palette in
// 6-bit red, green, blue, the DAC's precision.
struct DecodedFrame {
  int width = 320;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> palette{};
};

// The first difference between `ours` and `ffmpeg`, frame by frame (pixels,
// then palette), then in the number of frames; nullopt when they are equal.
struct Difference {
  size_t agreeing_frames = 0;  // leading frames equal on both sides
  std::string what;
};
std::optional<Difference> FirstDifference(const std::vector<DecodedFrame>& ours,
                                          const std::vector<DecodedFrame>& ffmpeg);

// Writes every frame as DIR/PREFIX-00001.png, ... (8-bit indexed, the palette
// widened back to 8 bits). False on the first failure.
bool WriteFramePngs(const std::vector<DecodedFrame>& frames, const std::string& dir,
                    const std::string& prefix);

}  // namespace palomire::crosscheck
