#pragma once

#include <cstdint>

#include "flic/chunk_kinds.h"
#include "flic/flic_records.h"
#include "flic/picture_sizes.h"
#include "player/chunk_buffer.h"

// How the player walks a FLIC file, as plain functions of the records: the
// player's start-up and dispatch follow them, and so does palomire-info.
namespace palomire {

inline bool IsFlicMagic(uint16_t magic) {
  return magic == kFliMagic || magic == kFlcMagic;
}
inline bool IsFrameType(uint16_t frame_type) {
  return frame_type == kFrameTypeFrame || frame_type == kFrameTypePrefix;
}
// Width 0 is taken as 320; any other width would play as a garbled picture.
bool IsSupportedPicture(uint16_t width, uint16_t height);

// Where the player shows a picture of the header's `width` x `height`: the
// DOS program's two modes, or with --any-size the card's linear mode of the
// picture's own size (FitsOwnSize); kRefused ("Unsupported resolution")
// otherwise.
enum class PictureMode { kMode13, kTweaked, kOwnSize, kRefused };
PictureMode PictureModeOf(uint16_t width, uint16_t height, bool any_size);

// The delay after every chunk, in ms: FLI speeds count 1/70 s, taken as 14 ms
// each (the product wraps in 32 bits); FLC speeds are milliseconds.
int32_t SpeedMs(int32_t speed, uint16_t magic);

// Where the frames start: the header's first-frame position, or the byte
// after the header in FLI files that hold 0 there.
uint32_t FirstFramePosition(const FLIHeadRecord& head);

// What the dispatch does with a chunk: its kind's handling; for a type it
// does not know, it passes the data over in a 00A1h frame and stops in others.
ChunkHandling HandlingOf(uint16_t chunk_type, uint16_t frame_type);
// The data length of a chunk read as data: its size past the header, none
// when the size is below the header's own 6 bytes.
uint32_t DataLengthOf(uint32_t chunk_size);
// Whether the dispatch decodes the data of a kData chunk of `chunk_size`: only
// when it has data (a size of at least the header's 6 bytes) that fit in the
// chunk buffer of `buffer_bytes`. Longer data are passed over, the picture
// left as it is.
bool DecodesData(uint32_t chunk_size, uint32_t buffer_bytes = kChunkBufferBytes);
// Bytes of the file the dispatch consumes after the chunk header; FLI_COPY
// reads `raw_frame_bytes` (RawFrameBytes).
uint64_t BytesConsumed(ChunkHandling handling, uint32_t chunk_size, uint64_t raw_frame_bytes);

// In a picture of its own size, a chunk whose size reaches past the end of
// its frame ends with the frame (some encoders of such files leave the size
// of a frame's last chunk unset): the size the dispatch then takes. As it is
// when the frame size says nothing (0: it reaches past the file's end).
uint32_t ChunkSizeInFrame(uint64_t chunk_start, uint32_t chunk_size, uint64_t frame_end);
// Where a frame ends by its frame size, or 0 when that lies past the file's end.
uint64_t SoundFrameEnd(uint64_t frame_start, uint32_t frame_size, uint64_t file_size);

// Some encoders count a chunk's pad byte only in the frame size: the next
// frame then starts at the frame's end, not where its chunks ended. Returns the
// bytes to pass over from `position` (where the chunks ended): none when the
// chunks reach the frame's end, or when the frame size points past the end of
// the file, which then says nothing of the kind.
uint64_t PaddedFrameRest(uint64_t frame_start, uint32_t frame_size, uint64_t position,
                         uint64_t file_size);

}  // namespace palomire
