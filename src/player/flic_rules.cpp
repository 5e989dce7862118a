#include "player/flic_rules.h"

#include <algorithm>

#include "display/frame_buffers.h"
#include "machine/vga.h"

namespace palomire {

namespace {
constexpr uint32_t kFliSpeedFactor = 14;  // FLI speeds count 1/70 s: about 14 ms each
}

bool IsSupportedPicture(uint16_t width, uint16_t height) {
  return (width == 0 || width == kPictureWidth) &&
         (height == kRowsPerFrameBuffer || height == 2 * kRowsPerFrameBuffer);
}

static_assert(Vga::kMaxLinearSide == kLargestOwnSide &&
                  Vga::kVideoMemoryBytes == kLargestOwnPicture,
              "the card has a linear mode of every size --any-size plays");

PictureMode PictureModeOf(uint16_t width, uint16_t height, bool any_size) {
  if (IsSupportedPicture(width, height)) {
    return height == kRowsPerFrameBuffer ? PictureMode::kMode13 : PictureMode::kTweaked;
  }
  return any_size && FitsOwnSize(width, height) ? PictureMode::kOwnSize : PictureMode::kRefused;
}

int32_t SpeedMs(int32_t speed, uint16_t magic) {
  return magic == kFliMagic ? int32_t(uint32_t(speed) * kFliSpeedFactor) : speed;
}

uint32_t FirstFramePosition(const FLIHeadRecord& head) {
  // The original FLI tools leave the field 0: their frames follow the header.
  if (head.magic() == kFliMagic && head.first_frame() == 0) return FLIHeadRecord::kBytes;
  return head.first_frame();
}

ChunkHandling HandlingOf(uint16_t chunk_type, uint16_t frame_type) {
  if (const ChunkKind* kind = FindChunkKind(chunk_type)) return kind->handling;
  return frame_type == kFrameTypePrefix ? ChunkHandling::kData : ChunkHandling::kWrongType;
}

uint32_t DataLengthOf(uint32_t chunk_size) {
  return chunk_size < ChunkHeadRecord::kBytes ? 0 : chunk_size - ChunkHeadRecord::kBytes;
}

bool DecodesData(uint32_t chunk_size, uint32_t buffer_bytes) {
  return chunk_size >= ChunkHeadRecord::kBytes && DataLengthOf(chunk_size) <= buffer_bytes;
}

uint64_t BytesConsumed(ChunkHandling handling, uint32_t chunk_size, uint64_t raw_frame_bytes) {
  switch (handling) {
    case ChunkHandling::kRawFrame:
      return raw_frame_bytes;
    case ChunkHandling::kData:
      return DataLengthOf(chunk_size);
    case ChunkHandling::kClear:
    case ChunkHandling::kWrongType:
      break;
  }
  return 0;
}

uint32_t ChunkSizeInFrame(uint64_t chunk_start, uint32_t chunk_size, uint64_t frame_end) {
  if (frame_end == 0 || chunk_start >= frame_end) return chunk_size;
  return uint32_t(std::min<uint64_t>(chunk_size, frame_end - chunk_start));
}

uint64_t SoundFrameEnd(uint64_t frame_start, uint32_t frame_size, uint64_t file_size) {
  const uint64_t frame_end = frame_start + frame_size;
  return frame_end <= file_size ? frame_end : 0;
}

uint64_t PaddedFrameRest(uint64_t frame_start, uint32_t frame_size, uint64_t position,
                         uint64_t file_size) {
  const uint64_t frame_end = frame_start + frame_size;
  return position < frame_end && frame_end <= file_size ? frame_end - position : 0;
}

}  // namespace palomire
