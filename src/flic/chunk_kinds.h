#pragma once

#include <cstdint>

// The chunk kinds the player knows, in one table: the dispatch, the decoders,
// the encoder, palomire-info and the hosts all read it. A new kind is one row
// here and, when its data are decoded, its decoder in src/decode.
namespace palomire {

// What the dispatch does with a chunk.
enum class ChunkHandling : uint8_t {
  kClear,      // BLACK: reads nothing
  kRawFrame,   // FLI_COPY: 64000 bytes per frame buffer, whatever its size says
  kData,       // reads its data length: decoded, or passed over (PSTAMP, unknown in 00A1h frames)
  kWrongType,  // an unknown type in a frame of type F1FAh: the player stops
};

// The decoder that takes a kData chunk's data (src/decode runs them).
enum class ChunkDecoder : uint8_t {
  kNone,  // passed over: no decoder
  kColor64,
  kColor256,
  kByteRun,
  kByteDelta,
  kWordDelta,
};

// One row per kind: its name and type, its handling, its decoder, and whether
// it changes the frame buffers (not only the palette).
#define PALOMIRE_CHUNK_KINDS(KIND)             \
  KIND(COLOR_256, 4, kData, kColor256, false)  \
  KIND(DELTA_FLC, 7, kData, kWordDelta, true)  \
  KIND(COLOR_64, 11, kData, kColor64, false)   \
  KIND(DELTA_FLI, 12, kData, kByteDelta, true) \
  KIND(BLACK, 13, kClear, kNone, true)         \
  KIND(BYTE_RUN, 15, kData, kByteRun, true)    \
  KIND(FLI_COPY, 16, kRawFrame, kNone, true)   \
  KIND(PSTAMP, 18, kData, kNone, false)

// The types by the format's names.
enum ChunkType : uint16_t {
#define PALOMIRE_CHUNK_TYPE(name, type, handling, decoder, draws_pixels) name = type,
  PALOMIRE_CHUNK_KINDS(PALOMIRE_CHUNK_TYPE)
#undef PALOMIRE_CHUNK_TYPE
};

struct ChunkKind {
  uint16_t type;
  const char* name;
  ChunkHandling handling;
  ChunkDecoder decoder;
  bool draws_pixels;
};

inline constexpr ChunkKind kChunkKinds[] = {
#define PALOMIRE_CHUNK_ROW(name, type, handling, decoder, draws_pixels) \
  {type, #name, ChunkHandling::handling, ChunkDecoder::decoder, draws_pixels},
    PALOMIRE_CHUNK_KINDS(PALOMIRE_CHUNK_ROW)
#undef PALOMIRE_CHUNK_ROW
};

// The row of `type`; nullptr for a type the player does not know.
constexpr const ChunkKind* FindChunkKind(uint16_t type) {
  for (const ChunkKind& kind : kChunkKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

// The type's name, or nullptr for a type the player does not know.
constexpr const char* ChunkTypeName(uint16_t type) {
  const ChunkKind* kind = FindChunkKind(type);
  return kind != nullptr ? kind->name : nullptr;
}

constexpr ChunkDecoder DecoderOf(uint16_t type) {
  const ChunkKind* kind = FindChunkKind(type);
  return kind != nullptr ? kind->decoder : ChunkDecoder::kNone;
}

constexpr bool HasDecoder(uint16_t type) {
  return DecoderOf(type) != ChunkDecoder::kNone;
}

// Chunks that change the frame buffers, not only the palette.
constexpr bool DrawsPixels(uint16_t type) {
  const ChunkKind* kind = FindChunkKind(type);
  return kind != nullptr && kind->draws_pixels;
}

}  // namespace palomire
