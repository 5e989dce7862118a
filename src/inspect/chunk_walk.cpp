#include "inspect/chunk_walk.h"

#include <algorithm>

#include "player/flic_records.h"

namespace palomire {

namespace {

constexpr uint32_t kPaletteEntries = 256;

void WalkColor(ChunkReader& data, ChunkChanges& out) {
  const uint16_t packets = data.U16();
  uint32_t entry = 0;
  for (uint32_t i = 0; i < packets; ++i) {
    const uint8_t skip = data.U8();
    const uint8_t count_byte = data.U8();
    const uint32_t count = count_byte == 0 ? kPaletteEntries : count_byte;
    data.Take(3 * size_t(count));
    if (data.exhausted()) return;
    ++out.packets;
    entry += skip;
    out.entries += entry < kPaletteEntries ? std::min(count, kPaletteEntries - entry) : 0;
    entry += count;
  }
}

void WalkByteRun(ChunkReader& data, int height, ChunkChanges& out) {
  for (int y = 0; y < height; ++y) {
    const uint8_t packets = data.U8();
    for (int i = 0; i < packets; ++i) {
      const int8_t count = data.S8();
      if (count > 0) {
        data.U8();
      } else {
        data.Take(size_t(-count));
      }
      if (data.exhausted()) return;
      ++out.packets;
    }
    if (data.exhausted()) return;
    ++out.lines;
  }
}

void WalkByteDelta(ChunkReader& data, ChunkChanges& out) {
  out.first_line = data.U16();
  out.lines = data.U16();
  if (data.exhausted()) return;
  if (out.lines == 0 || out.first_line + out.lines - 1 > 0xFFFF) return;
  for (uint32_t n = 0; n < out.lines; ++n) {
    const uint8_t packets = data.U8();
    for (int i = 0; i < packets; ++i) {
      data.U8();
      const int8_t size = data.S8();
      // Size 0 is its skip and size alone.
      if (size > 0) data.Take(size_t(size));
      if (size < 0) data.U8();
      if (data.exhausted()) return;
      ++out.packets;
    }
    if (data.exhausted()) return;
  }
}

void WalkWordDelta(ChunkReader& data, ChunkChanges& out) {
  uint32_t lines_left = data.U16();
  while (lines_left > 0) {
    const uint16_t word = data.U16();
    if (data.exhausted()) return;
    if ((word & 0xC000) == 0xC000) {
      out.skipped_lines += 0x10000u - word;
    } else if ((word & 0x8000) != 0) {
      ++out.last_pixels;
    } else {
      --lines_left;
      for (uint32_t i = 0; i < word; ++i) {
        data.U8();
        const int8_t count = data.S8();
        data.Take(count < 0 ? 2 : 2 * size_t(count));
        if (data.exhausted()) return;
        ++out.packets;
      }
      ++out.lines;
    }
  }
}

}  // namespace

ChunkChanges WalkChunkData(uint16_t chunk_type, std::span<const uint8_t> data, int height) {
  ChunkReader reader(data);
  ChunkChanges out;
  switch (chunk_type) {
    case COLOR_64:
    case COLOR_256:
      WalkColor(reader, out);
      break;
    case BYTE_RUN:
      WalkByteRun(reader, height, out);
      break;
    case DELTA_FLI:
      WalkByteDelta(reader, out);
      break;
    case DELTA_FLC:
      WalkWordDelta(reader, out);
      break;
    default:
      break;
  }
  out.end = reader.End();
  return out;
}

}  // namespace palomire
