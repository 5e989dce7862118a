#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "encode/flic_builder.h"
#include "encode/flic_encoder.h"
#include "encode/flic_format.h"

// A FLIC file written as its frames come in.
namespace palomire {

// The largest chunk data that readers with the small chunk buffer take.
// Picture chunks of 320x200 and 320x400 pictures beyond it are written in
// another form (see AddFrame); only FLI_COPY is larger, as such readers read
// it straight into the picture. Pictures of other sizes are for readers of
// such sizes: their chunks reach the picture's own size.
inline constexpr size_t kMaxChunkData = kSmallChunkBufferBytes;

// The frames a file holds: the header counts them in 16 bits.
inline constexpr uint32_t kMaxFlicFrames = 0xFFFF;

// Turns frames into the records of a FLIC file one at a time and holds only
// three pictures whatever the number of frames: the first (for the ring
// frame), the previous one and the one being added. The file is the 128-byte
// header, then every record AddFrame returned, then Finish's ring frame; the
// header is known last, so a writer puts kHeaderBytes of room first and
// Header() there at the end.
class FlicWriter {
 public:
  // Throws std::invalid_argument for a speed below 0 or past MaxSpeedMs(kind).
  FlicWriter(FlicKind kind, int speed_ms);

  // The record of the next frame. The first holds a full palette and its
  // picture as BYTE_RUN, or as FLI_COPY when BYTE_RUN would not be smaller or
  // would pass kMaxChunkData. A later one holds a palette chunk when the
  // palette changed and a delta when the picture changed; a delta past
  // kMaxChunkData is written as the first frame's picture is. Throws
  // std::invalid_argument for a size other than 320x200 or 320x400 (320x200
  // in an FLI; in an FLC any size palomire --any-size plays), a size that
  // differs from the first frame's, a pixel count that does not match the
  // size, a 65536th frame, or a file past 4 GiB.
  std::vector<uint8_t> AddFrame(IndexedFrame frame);

  // The ring frame's record, from the last frame back to the first. Throws
  // std::invalid_argument when no frame was added, std::logic_error when
  // called twice.
  std::vector<uint8_t> Finish();

  // The file header for the frames so far, complete once Finish has run.
  // Throws std::logic_error before the first frame.
  std::array<uint8_t, flic::kHeaderBytes> Header() const;

 private:
  void CheckFrame(const IndexedFrame& frame) const;
  std::vector<uint8_t> Record(const IndexedFrame* from, const IndexedFrame& to);
  void AddWholePicture(RawFrame& frame, const IndexedFrame& picture) const;
  size_t MaxChunkData(const IndexedFrame& picture) const;

  FlicKind kind_;
  int speed_ms_;
  std::optional<IndexedFrame> first_;
  std::optional<IndexedFrame> previous_;
  uint32_t frames_ = 0;  // counted in the header: the ring frame is not
  uint64_t file_bytes_ = flic::kHeaderBytes;
  uint64_t second_frame_at_ = 0;  // offset of the record after frame 1, once known
  bool finished_ = false;
};

}  // namespace palomire
