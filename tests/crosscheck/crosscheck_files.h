#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/flic_builder.h"

// Pictures, hand-written delta data and files for the cross-check.
namespace palomire::crosscheck {

using Bytes = std::vector<uint8_t>;

// width x height pictures.
Bytes GradientPicture(int height, int width = 320);
Bytes NoisePicture(int height, uint32_t seed, int width = 320);
// Frame `frame` (from 1) of an animation whose pictures change only where a
// delta must pass over most of a line: a block at the right edge moving down,
// and on a few lines lone pixels at x 255, 256, 300 and 319, and at both ends
// of a line. `first_line` is where the band starts (200 or more: FrameBuffer2).
Bytes RightEdgePicture(int height, int frame, int first_line);

// A palette of 8-bit components; `rotation` turns entries 240-255 round.
std::array<uint8_t, 768> SmoothPalette(int rotation);

// The packets of one delta line, as both deltas write them: a skip past 255
// pixels becomes packets of skip 255 and size (or count) 0, as real files
// write it, then the packet's own skip.
class PacketLine {
 protected:
  void Begin(size_t packet_count_at) {
    packet_count_at_ = packet_count_at;
    skip_ = 0;
  }
  void AddSkip(size_t pixels) { skip_ += pixels; }
  // Writes the long-skip packets and the next packet's skip byte, and counts it.
  void StartPacket();

  Bytes data_;

 private:
  size_t packet_count_at_ = 0;
  size_t skip_ = 0;
};

// DELTA_FLI data written packet by packet.
class ByteDeltaData : PacketLine {
 public:
  ByteDeltaData(uint16_t first_line, uint16_t line_count);
  ByteDeltaData& Line();  // the next line's entry; an empty one unless packets follow
  ByteDeltaData& Skip(size_t pixels);
  ByteDeltaData& Copy(const Bytes& pixels);
  ByteDeltaData& Fill(size_t count, uint8_t value);
  Bytes Done() const { return data_; }
};

// DELTA_FLC data written word by word.
class WordDeltaData : PacketLine {
 public:
  WordDeltaData();
  WordDeltaData& SkipLines(uint16_t lines);  // one line-skip word, 1 to 16384
  WordDeltaData& LastPixel(uint8_t value);   // the last pixel of the current line
  WordDeltaData& Line();                     // the next packet line
  WordDeltaData& Skip(size_t pixels);
  WordDeltaData& Copy(const Bytes& pixels);  // an even number of pixels
  WordDeltaData& Fill(size_t pairs, uint8_t first, uint8_t second);
  Bytes Done() const { return data_; }
};

// A palette chunk's data: one packet per (skip, values) pair, values as stored.
Bytes ColorData(const std::vector<std::pair<uint8_t, Bytes>>& packets);

// A file whose first frame sets a palette and a gradient picture with
// BYTE_RUN, with room for frames of a test's own; Finish adds the ring frame
// (frame 1's chunks again) and counts the frames before it.
class HandBuiltFile {
 public:
  HandBuiltFile(uint16_t magic, int height, int width = 320);
  FlicBuilder& builder() { return builder_; }
  RawFrame& AddFrame(uint16_t type = flic::kFrameTypeFrame) { return builder_.AddFrame(type); }
  Bytes Finish();

 private:
  FlicBuilder builder_;
  RawFrame first_;
};

}  // namespace palomire::crosscheck
