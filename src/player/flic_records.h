#pragma once

#include <array>
#include <cstdint>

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

// The records are kept as the bytes read: a short read leaves earlier bytes in place.
struct FLIHeadRecord {
  static constexpr uint32_t kBytes = 128;
  std::array<uint8_t, kBytes> bytes{};
  uint16_t magic() const { return ReadU16(&bytes[4]); }
  uint16_t frame_count() const { return ReadU16(&bytes[6]); }
  uint16_t width() const { return ReadU16(&bytes[8]); }
  uint16_t height() const { return ReadU16(&bytes[10]); }
  int32_t speed() const { return int32_t(ReadU32(&bytes[16])); }
  uint32_t first_frame() const { return ReadU32(&bytes[80]); }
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

// Chunk types the dispatch knows.
enum ChunkType : uint16_t {
  COLOR_256 = 4,
  DELTA_FLC = 7,
  COLOR_64 = 11,
  DELTA_FLI = 12,
  BLACK = 13,
  BYTE_RUN = 15,
  FLI_COPY = 16,
  PSTAMP = 18,
};

// The chunk buffer of readers that hold a chunk's data in 64000 bytes, the
// size of a 320x200 picture: chunks past it are for larger buffers only.
constexpr uint32_t kSmallChunkBufferBytes = 64000;

// The type's name, or nullptr for a type the dispatch does not know.
inline const char* ChunkTypeName(uint16_t type) {
  switch (type) {
    case COLOR_256:
      return "COLOR_256";
    case DELTA_FLC:
      return "DELTA_FLC";
    case COLOR_64:
      return "COLOR_64";
    case DELTA_FLI:
      return "DELTA_FLI";
    case BLACK:
      return "BLACK";
    case BYTE_RUN:
      return "BYTE_RUN";
    case FLI_COPY:
      return "FLI_COPY";
    case PSTAMP:
      return "PSTAMP";
  }
  return nullptr;
}

}  // namespace palomire
