#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The FLIC container: its magics, the header's field offsets and the three
// records, as the player, the encoder and palomire-info all read and write
// them. Header-only, below every one of them.
namespace palomire {

inline uint16_t ReadU16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint16_t kFliMagic = 0xAF11;
constexpr uint16_t kFlcMagic = 0xAF12;
constexpr uint16_t kFrameTypeFrame = 0xF1FA;
constexpr uint16_t kFrameTypePrefix = 0x00A1;

// Where FLIHead's fields are, in bytes from the start of the file.
constexpr size_t kHeaderFileSize = 0;
constexpr size_t kHeaderMagic = 4;
constexpr size_t kHeaderFrameCount = 6;
constexpr size_t kHeaderWidth = 8;
constexpr size_t kHeaderHeight = 10;
constexpr size_t kHeaderDepth = 12;
constexpr size_t kHeaderFlags = 14;
constexpr size_t kHeaderSpeed = 16;
constexpr size_t kHeaderFirstFrame = 80;
constexpr size_t kHeaderSecondFrame = 84;

// The records are kept as the bytes read: a short read leaves earlier bytes in
// place.
struct FLIHeadRecord {
  static constexpr uint32_t kBytes = 128;
  std::array<uint8_t, kBytes> bytes{};
  uint32_t file_size() const { return ReadU32(&bytes[kHeaderFileSize]); }
  uint16_t magic() const { return ReadU16(&bytes[kHeaderMagic]); }
  uint16_t frame_count() const { return ReadU16(&bytes[kHeaderFrameCount]); }
  uint16_t width() const { return ReadU16(&bytes[kHeaderWidth]); }
  uint16_t height() const { return ReadU16(&bytes[kHeaderHeight]); }
  int32_t speed() const { return int32_t(ReadU32(&bytes[kHeaderSpeed])); }
  uint32_t first_frame() const { return ReadU32(&bytes[kHeaderFirstFrame]); }
  uint32_t second_frame() const { return ReadU32(&bytes[kHeaderSecondFrame]); }
};

struct FrameheadRecord {
  static constexpr uint32_t kBytes = 16;
  std::array<uint8_t, kBytes> bytes{};
  uint32_t frame_size() const { return ReadU32(&bytes[0]); }
  uint16_t frame_type() const { return ReadU16(&bytes[4]); }
  uint16_t chunk_count() const { return ReadU16(&bytes[6]); }
};

struct ChunkHeadRecord {
  static constexpr uint32_t kBytes = 6;
  std::array<uint8_t, kBytes> bytes{};
  uint32_t chunk_size() const { return ReadU32(&bytes[0]); }
  uint16_t chunk_type() const { return ReadU16(&bytes[4]); }
};

// The chunk buffer of readers that hold a chunk's data in 64000 bytes, the
// size of a 320x200 picture: chunks past it are for larger buffers only.
constexpr uint32_t kSmallChunkBufferBytes = 64000;

}  // namespace palomire
