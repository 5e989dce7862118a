#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "encode/flic_format.h"

// A FLIC file written field by field, for fixtures that need files the encoder
// would never write: any header field, frames of any type, chunks of any type
// and data, chunk, frame and file sizes that lie, chunks without their pad.
namespace palomire {

struct RawChunk {
  uint16_t type = 0;
  std::vector<uint8_t> data;
  std::optional<uint32_t> size;  // the size field; by default the bytes written
  bool pad = true;               // a zero byte after odd-length data, counted in the size
};

struct RawFrame {
  uint16_t type = flic::kFrameTypeFrame;
  std::vector<RawChunk> chunks;
  std::optional<uint16_t> chunk_count;  // by default the number of chunks
  std::optional<uint32_t> size;         // by default the bytes written
  std::vector<uint8_t> trailing;        // bytes after the last chunk, inside the frame
  // The word after the chunk count, where some encoders put the frame's own
  // delay in milliseconds; the rest of the header is 0.
  uint16_t delay = 0;

  RawFrame& Chunk(uint16_t chunk_type, std::vector<uint8_t> chunk_data) {
    RawChunk& chunk = chunks.emplace_back();
    chunk.type = chunk_type;
    chunk.data = std::move(chunk_data);
    return *this;
  }
};

// Bytes written for a chunk / a frame: headers, data, pads, trailing bytes.
size_t ChunkBytes(const RawChunk& chunk);
size_t FrameBytes(const RawFrame& frame);

// One frame record as Build writes it.
std::vector<uint8_t> FrameRecord(const RawFrame& frame);

class FlicBuilder {
 public:
  // Header defaults: the magic, width 320, the height, depth 8, flags 3. The
  // file size, frame count and first-frame position are computed at Build.
  explicit FlicBuilder(uint16_t magic = flic::kFlcMagic, uint16_t height = 200);

  // Any header field, applied after the computed ones, so it wins over them.
  FlicBuilder& Set16(size_t offset, uint16_t value);
  FlicBuilder& Set32(size_t offset, uint32_t value);
  FlicBuilder& Speed(int32_t speed) { return Set32(flic::kHeaderSpeed, uint32_t(speed)); }

  // References stay valid as frames are added.
  RawFrame& AddFrame(uint16_t type = flic::kFrameTypeFrame);
  std::deque<RawFrame>& frames() { return frames_; }
  const std::deque<RawFrame>& frames() const { return frames_; }

  // Bytes between the header and the first frame (a prefix chunk, say).
  std::vector<uint8_t>& after_header() { return after_header_; }

  // Offset of frame `index` (from 0) in the built file.
  size_t FrameOffset(size_t index) const;

  std::vector<uint8_t> Build() const;

 private:
  std::array<uint8_t, flic::kHeaderBytes> header_{};
  std::vector<std::pair<size_t, std::vector<uint8_t>>> fields_;  // offset, bytes
  std::vector<uint8_t> after_header_;
  std::deque<RawFrame> frames_;
};

}  // namespace palomire
