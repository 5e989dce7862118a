#include "inspect/chunk_walk.h"

#include "decode/chunk_decoders.h"
#include "decode/frame_writer.h"
#include "decode/palette_chunk.h"

namespace palomire {

namespace {

// The frame-buffer writer, counting what the decoder does with it.
class CountingPicture {
 public:
  CountingPicture(FrameBuffers frames, ChunkChanges& changes)
      : frames_(frames), changes_(changes) {}
  LineWriter Line(uint64_t line) const { return PictureLine(frames_, line); }
  int Width() const { return frames_.width; }
  bool LinesToWidth() const { return frames_.own_size; }
  void Packet() { ++changes_.packets; }
  void LineDone() { ++changes_.lines; }
  void LinesSkipped(uint64_t lines) { changes_.skipped_lines += lines; }
  void LastPixel() { ++changes_.last_pixels; }
  void LineRange(uint32_t first, uint32_t count) {
    changes_.first_line = first;
    changes_.lines = count;
  }

 private:
  FrameBuffers frames_;
  ChunkChanges& changes_;
};

class CountingPalette {
 public:
  CountingPalette(std::span<uint8_t, 768> table, ChunkChanges& changes)
      : table_{table}, changes_(changes) {}
  void Colors(size_t entry, std::span<const uint8_t> rgb, int shift) {
    table_.Colors(entry, rgb, shift);
    changes_.entries += uint32_t(rgb.size() / 3);
  }
  void Packet() { ++changes_.packets; }

 private:
  PaletteTableWriter table_;
  ChunkChanges& changes_;
};

}  // namespace

std::optional<ChunkChanges> DecodeAndCount(uint16_t chunk_type,
                                           std::span<const uint8_t> chunk_buffer, int height,
                                           FrameBuffers frames, std::span<uint8_t, 768> palette) {
  ChunkChanges changes;
  CountingPicture picture(frames, changes);
  CountingPalette colors(palette, changes);
  const std::optional<DataEnd> end =
      RunDecoder(DecoderOf(chunk_type), chunk_buffer, height, picture, colors);
  if (!end) return std::nullopt;
  changes.end = *end;
  return changes;
}

}  // namespace palomire
