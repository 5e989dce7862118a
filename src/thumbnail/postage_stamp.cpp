#include "thumbnail/postage_stamp.h"

#include <algorithm>

#include "flic/chunk_kinds.h"
#include "flic/flic_records.h"
#include "machine/screen_shape.h"
#include "player/flic_rules.h"

namespace palomire {

namespace {

// The stamp's own chunk inside the PSTAMP chunk: byte-run rows or stored
// pixels, under the types of the frame's BYTE_RUN and FLI_COPY chunks.
constexpr uint16_t kStampByteRun = BYTE_RUN;
constexpr uint16_t kStampCopy = FLI_COPY;
// PSTAMP's header after the chunk head: height, width, colour translation.
constexpr size_t kStampHeaderBytes = 6;
constexpr uint32_t kLargestStampSide = 1024;

// The six-cube palette: entry 36 r + 6 g + b for levels r, g, b from 0 to 5.
std::array<uint8_t, 768> SixCube() {
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 216; ++i) {
    const int levels[3] = {i / 36, i / 6 % 6, i % 6};
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = uint8_t(levels[c] * 256 / 6);
  }
  return palette;
}

// Byte-run rows as BYTE_RUN codes them: a packet count to pass over, then
// packets of a count (positive: the next byte repeated; negative: that many
// bytes copied) until the row is full. False when the data ends first.
bool DecodeByteRunRows(std::span<const uint8_t> data, int width, int height, uint8_t* out) {
  size_t at = 0;
  for (int y = 0; y < height; ++y) {
    if (at >= data.size()) return false;
    ++at;  // the packet count: the row's width decides
    for (int x = 0; x < width;) {
      if (at >= data.size()) return false;
      const int count = int8_t(data[at++]);
      if (count >= 0) {
        if (at >= data.size()) return false;
        const uint8_t value = data[at++];
        for (int i = 0; i < count && x < width; ++i) out[size_t(y) * width + x++] = value;
      } else {
        if (at + size_t(-count) > data.size()) return false;
        for (int i = 0; i < -count && x < width; ++i) out[size_t(y) * width + x++] = data[at + i];
        at += size_t(-count);
      }
    }
  }
  return true;
}

std::optional<IndexedPicture> DecodeStamp(std::span<const uint8_t> stamp, int file_width,
                                          int file_height) {
  if (stamp.size() < kStampHeaderBytes + ChunkHeadRecord::kBytes) return std::nullopt;
  IndexedPicture picture;
  picture.height = ReadU16(&stamp[0]);
  picture.width = ReadU16(&stamp[2]);
  if (picture.width == 0 || picture.height == 0 || uint32_t(picture.width) > kLargestStampSide ||
      uint32_t(picture.height) > kLargestStampSide) {
    return std::nullopt;
  }
  const uint8_t* head = &stamp[kStampHeaderBytes];
  const uint32_t size = ReadU32(head);
  const uint16_t type = ReadU16(head + 4);
  const size_t available = stamp.size() - kStampHeaderBytes;
  if (size < ChunkHeadRecord::kBytes || size > available) return std::nullopt;
  const std::span<const uint8_t> data =
      stamp.subspan(kStampHeaderBytes + ChunkHeadRecord::kBytes, size - ChunkHeadRecord::kBytes);
  picture.pixels.assign(size_t(picture.width) * picture.height, 0);
  if (type == kStampCopy) {
    if (data.size() < picture.pixels.size()) return std::nullopt;
    std::copy_n(data.begin(), picture.pixels.size(), picture.pixels.begin());
  } else if (type != kStampByteRun ||
             !DecodeByteRunRows(data, picture.width, picture.height, picture.pixels.data())) {
    return std::nullopt;
  }
  picture.palette = SixCube();
  // The stamp is the first frame made smaller: it has the file's shape.
  // The DOS sizes play in the VGA's own modes, every other in a linear one.
  const PictureShape shape = ShapeOnScreen(
      file_width, file_height, !IsSupportedPicture(uint16_t(file_width), uint16_t(file_height)));
  picture.shape_width = shape.width;
  picture.shape_height = shape.height;
  return picture;
}

}  // namespace

std::optional<IndexedPicture> ReadPostageStamp(std::span<const uint8_t> file) {
  if (file.size() < FLIHeadRecord::kBytes) return std::nullopt;
  FLIHeadRecord header;
  std::copy_n(file.begin(), FLIHeadRecord::kBytes, header.bytes.begin());
  if (header.magic() != kFlcMagic) return std::nullopt;  // only FLC files carry stamps
  size_t at = header.first_frame() != 0 ? header.first_frame() : FLIHeadRecord::kBytes;
  // Past a prefix, to the first frame.
  for (int frames = 0; frames < 2; ++frames) {
    if (at > file.size() || file.size() - at < FrameheadRecord::kBytes) return std::nullopt;
    FrameheadRecord frame;
    std::copy_n(file.begin() + ptrdiff_t(at), FrameheadRecord::kBytes, frame.bytes.begin());
    const size_t end = std::min<size_t>(file.size(), at + frame.frame_size());
    if (frame.frame_type() != kFrameTypeFrame) {
      if (frame.frame_size() < FrameheadRecord::kBytes) return std::nullopt;
      at = end;
      continue;
    }
    size_t chunk = at + FrameheadRecord::kBytes;
    for (int i = 0; i < frame.chunk_count() && end - chunk >= ChunkHeadRecord::kBytes; ++i) {
      const uint32_t size = ReadU32(&file[chunk]);
      const uint16_t type = ReadU16(&file[chunk + 4]);
      if (size < ChunkHeadRecord::kBytes || size > end - chunk) return std::nullopt;
      if (type == PSTAMP) {
        return DecodeStamp(
            file.subspan(chunk + ChunkHeadRecord::kBytes, size - ChunkHeadRecord::kBytes),
            header.width(), header.height());
      }
      chunk += size;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace palomire
