#include "encode/flic_writer.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "encode/chunk_encoders.h"
#include "encode/flic_builder.h"
#include "flic/picture_sizes.h"

namespace palomire {
namespace {

constexpr uint64_t kMaxFileBytes = 0xFFFFFFFF;

// The palette as the file stores it: 6-bit components in an FLI.
std::array<uint8_t, 768> StoredPalette(const IndexedFrame& frame, FlicKind kind) {
  std::array<uint8_t, 768> values = frame.palette;
  if (kind == FlicKind::kFli) {
    for (uint8_t& v : values) v >>= 2;
  }
  return values;
}

bool IsDosSize(const IndexedFrame& frame) {
  return frame.width == flic::kWidth && (frame.height == 200 || frame.height == 400);
}

}  // namespace

// 64000 bytes for the DOS sizes; for another size the chunk buffer that
// palomire --any-size plays it with, which holds any BYTE_RUN of it.
size_t FlicWriter::MaxChunkData(const IndexedFrame& picture) const {
  if (IsDosSize(picture)) return kMaxChunkData;
  return OwnSizeChunkBufferBytes(uint16_t(picture.width), uint16_t(picture.height));
}

// The whole picture: BYTE_RUN when it is smaller than the pixels and fits a
// chunk buffer, FLI_COPY otherwise. Readers part on FLI_COPY rows whose width
// is no multiple of 4 (some pad each row to one), so such pictures are
// always BYTE_RUN.
void FlicWriter::AddWholePicture(RawFrame& frame, const IndexedFrame& picture) const {
  std::vector<uint8_t> byte_run = EncodeByteRun(picture.pixels, picture.width);
  const bool copy_agreed = picture.width % 4 == 0;
  if (byte_run.size() <= MaxChunkData(picture) &&
      (byte_run.size() < picture.pixels.size() || !copy_agreed)) {
    frame.Chunk(flic::BYTE_RUN, std::move(byte_run));
  } else {
    // Readers take exactly the picture's bytes, so an odd-sized one has no pad.
    frame.Chunk(flic::FLI_COPY, EncodeFliCopy(picture.pixels, picture.width)).chunks.back().pad =
        false;
  }
}

FlicWriter::FlicWriter(FlicKind kind, int speed_ms) : kind_(kind), speed_ms_(speed_ms) {
  if (speed_ms < 0) throw std::invalid_argument("negative speed");
  if (speed_ms > MaxSpeedMs(kind)) {
    throw std::invalid_argument("speed " + std::to_string(speed_ms) + " ms is past the " +
                                std::to_string(MaxSpeedMs(kind)) + " ms the header holds");
  }
}

void FlicWriter::CheckFrame(const IndexedFrame& frame) const {
  const std::string name = "frame " + std::to_string(frames_ + 1);
  if (finished_) throw std::logic_error("frame added after the ring frame");
  if (frames_ == kMaxFlicFrames) {
    throw std::invalid_argument("more than " + std::to_string(kMaxFlicFrames) + " frames");
  }
  const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
  if (kind_ == FlicKind::kFli && (frame.width != flic::kWidth || frame.height != 200)) {
    throw std::invalid_argument(name + ": " + size + ": an FLI file holds 320x200 pictures only");
  }
  if (!IsDosSize(frame) &&
      (frame.width > 0xFFFF || frame.height > 0xFFFF ||
       !FitsOwnSize(uint16_t(frame.width), uint16_t(frame.height)))) {
    throw std::invalid_argument(name + ": " + size +
                                " is not 320x200 or 320x400, nor a size palomire --any-size "
                                "plays (" +
                                kOwnSizeBoundText + ")");
  }
  if (first_ && (frame.width != first_->width || frame.height != first_->height)) {
    throw std::invalid_argument(name + " differs in size from frame 1");
  }
  if (frame.pixels.size() != size_t(frame.width) * size_t(frame.height)) {
    throw std::invalid_argument(name + " does not hold width x height pixels");
  }
}

std::vector<uint8_t> FlicWriter::Record(const IndexedFrame* from, const IndexedFrame& to) {
  const bool fli = kind_ == FlicKind::kFli;
  RawFrame frame;
  const std::array<uint8_t, 768> new_palette = StoredPalette(to, kind_);
  if (from == nullptr) {
    frame.Chunk(fli ? flic::COLOR_64 : flic::COLOR_256, EncodeColorData(new_palette, nullptr));
    AddWholePicture(frame, to);
  } else {
    const std::array<uint8_t, 768> old_palette = StoredPalette(*from, kind_);
    if (new_palette != old_palette) {
      frame.Chunk(fli ? flic::COLOR_64 : flic::COLOR_256,
                  EncodeColorData(new_palette, &old_palette));
    }
    std::vector<uint8_t> delta = fli ? EncodeByteDelta(from->pixels, to.pixels, to.width)
                                     : EncodeWordDelta(from->pixels, to.pixels, to.width);
    // A delta past the chunk buffer, or for other sizes past the picture's
    // own bytes, gives way to the whole picture.
    const size_t most = IsDosSize(to) ? kMaxChunkData : to.pixels.size();
    if (delta.size() > most) {
      AddWholePicture(frame, to);
    } else if (!delta.empty()) {
      frame.Chunk(fli ? flic::DELTA_FLI : flic::DELTA_FLC, std::move(delta));
    }
    // A frame that changes nothing still holds one chunk, a delta of no lines:
    // a player that waits after every chunk would show a frame of no chunks
    // for no time at all.
    if (frame.chunks.empty()) {
      frame.Chunk(fli ? flic::DELTA_FLI : flic::DELTA_FLC,
                  fli ? std::vector<uint8_t>{0, 0, 0, 0} : std::vector<uint8_t>{0, 0});
    }
  }
  std::vector<uint8_t> record = FrameRecord(frame);
  if (file_bytes_ + record.size() > kMaxFileBytes) {
    throw std::invalid_argument("the file would pass 4 GiB");
  }
  file_bytes_ += record.size();
  return record;
}

std::vector<uint8_t> FlicWriter::AddFrame(IndexedFrame frame) {
  CheckFrame(frame);
  std::vector<uint8_t> record = Record(previous_ ? &*previous_ : nullptr, frame);
  if (!first_) {
    first_ = frame;
    second_frame_at_ = file_bytes_;
  }
  previous_ = std::move(frame);
  ++frames_;
  return record;
}

std::vector<uint8_t> FlicWriter::Finish() {
  if (finished_) throw std::logic_error("ring frame written twice");
  if (!first_) throw std::invalid_argument("no frames");
  std::vector<uint8_t> record = Record(&*previous_, *first_);
  finished_ = true;
  return record;
}

std::array<uint8_t, flic::kHeaderBytes> FlicWriter::Header() const {
  if (!first_) throw std::logic_error("no header before the first frame");
  const bool fli = kind_ == FlicKind::kFli;
  FlicBuilder builder(fli ? flic::kFliMagic : flic::kFlcMagic, uint16_t(first_->height));
  builder.Set16(flic::kHeaderWidth, uint16_t(first_->width));
  builder.Set32(flic::kHeaderFileSize, uint32_t(file_bytes_));
  builder.Set16(flic::kHeaderFrameCount, uint16_t(frames_));
  if (fli) {
    builder.Set16(flic::kHeaderSpeed, FliSpeedTicks(speed_ms_));
  } else {
    builder.Set32(flic::kHeaderSpeed, uint32_t(speed_ms_));
    builder.Set32(flic::kHeaderSecondFrame, uint32_t(second_frame_at_));
  }
  const std::vector<uint8_t> bytes = builder.Build();  // no frames: the header alone
  std::array<uint8_t, flic::kHeaderBytes> header;
  std::copy(bytes.begin(), bytes.end(), header.begin());
  return header;
}

}  // namespace palomire
