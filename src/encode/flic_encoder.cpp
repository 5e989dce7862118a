#include "encode/flic_encoder.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "encode/chunk_encoders.h"
#include "encode/flic_builder.h"
#include "encode/flic_format.h"

namespace palomire {
namespace {

void CheckFrames(std::span<const IndexedFrame> frames, FlicKind kind, int speed_ms) {
  if (frames.empty()) throw std::invalid_argument("no frames");
  if (frames.size() > 0xFFFF) throw std::invalid_argument("more than 65535 frames");
  if (speed_ms < 0) throw std::invalid_argument("negative speed");
  const int height = frames[0].height;
  if (height != 200 && height != 400) {
    throw std::invalid_argument("height " + std::to_string(height) + " is not 200 or 400");
  }
  if (kind == FlicKind::kFli && height != 200) {
    throw std::invalid_argument("an FLI file holds 320x200 pictures only");
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::string frame = "frame " + std::to_string(i + 1);
    if (frames[i].height != height) throw std::invalid_argument(frame + " differs in height");
    if (frames[i].pixels.size() != size_t(flic::kWidth) * size_t(height)) {
      throw std::invalid_argument(frame + " does not hold 320 x height pixels");
    }
  }
}

// The palette as the file stores it: 6-bit components in an FLI.
std::array<uint8_t, 768> StoredPalette(const IndexedFrame& frame, FlicKind kind) {
  std::array<uint8_t, 768> values = frame.palette;
  if (kind == FlicKind::kFli) {
    for (uint8_t& v : values) v >>= 2;
  }
  return values;
}

// A frame that turns frame `from` (palette and picture) into frame `to`.
void AddDeltaFrame(FlicBuilder& builder, const IndexedFrame& from, const IndexedFrame& to,
                   FlicKind kind) {
  RawFrame& frame = builder.AddFrame();
  const std::array<uint8_t, 768> old_palette = StoredPalette(from, kind);
  const std::array<uint8_t, 768> new_palette = StoredPalette(to, kind);
  if (new_palette != old_palette) {
    frame.Chunk(kind == FlicKind::kFli ? flic::COLOR_64 : flic::COLOR_256,
                EncodeColorData(new_palette, &old_palette));
  }
  std::vector<uint8_t> delta = kind == FlicKind::kFli ? EncodeByteDelta(from.pixels, to.pixels)
                                                      : EncodeWordDelta(from.pixels, to.pixels);
  if (!delta.empty()) {
    frame.Chunk(kind == FlicKind::kFli ? flic::DELTA_FLI : flic::DELTA_FLC, std::move(delta));
  }
}

}  // namespace

uint16_t FliSpeedTicks(int speed_ms) {
  const long long ticks = (static_cast<long long>(speed_ms) * 70 + 500) / 1000;
  return uint16_t(std::clamp<long long>(ticks, 0, 0xFFFF));
}

std::vector<uint8_t> EncodeFlic(std::span<const IndexedFrame> frames, FlicKind kind, int speed_ms) {
  CheckFrames(frames, kind, speed_ms);
  const bool fli = kind == FlicKind::kFli;
  FlicBuilder builder(fli ? flic::kFliMagic : flic::kFlcMagic, uint16_t(frames[0].height));

  RawFrame& first = builder.AddFrame();
  first.Chunk(fli ? flic::COLOR_64 : flic::COLOR_256,
              EncodeColorData(StoredPalette(frames[0], kind), nullptr));
  std::vector<uint8_t> byte_run = EncodeByteRun(frames[0].pixels);
  if (byte_run.size() < frames[0].pixels.size()) {
    first.Chunk(flic::BYTE_RUN, std::move(byte_run));
  } else {
    first.Chunk(flic::FLI_COPY, EncodeFliCopy(frames[0].pixels));
  }
  for (size_t i = 1; i < frames.size(); ++i) AddDeltaFrame(builder, frames[i - 1], frames[i], kind);
  AddDeltaFrame(builder, frames.back(), frames[0], kind);  // the ring frame

  builder.Set16(flic::kHeaderFrameCount, uint16_t(frames.size()));
  if (fli) {
    builder.Set16(flic::kHeaderSpeed, FliSpeedTicks(speed_ms));
  } else {
    builder.Set32(flic::kHeaderSpeed, uint32_t(speed_ms));
    builder.Set32(flic::kHeaderSecondFrame, uint32_t(builder.FrameOffset(1)));
  }
  return builder.Build();
}

}  // namespace palomire
