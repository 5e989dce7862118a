#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inspect/chunk_walk.h"
#include "inspect/data_step.h"

// palomire-info's reading of a FLIC file: the file walked record by record as
// the player reads it (the same start, dispatch and padded-frame rules), frame
// count frames and then the ring frame, stopping at the end of the file; each
// chunk decoded by the player's decoders over a chunk buffer that is read as
// the player reads its own, and what looks wrong as findings. A FLIC file of a
// picture size the player refuses is walked by its sizes alone, undecoded;
// with `any_size`, as the player with --any-size, every size it plays is
// decoded as it plays it.
namespace palomire {

enum class FindingKind {
  kBadMagic,              // the player refuses the file: "FLIHead magic"
  kUnsupportedPicture,    // the player refuses the file: "Unsupported resolution"
  kFileEndsEarly,         // a header or a chunk's data cut off by the end of the file
  kBadFrameType,          // the player stops: "Framehead magic"
  kFramePadded,           // the chunks end before the frame size: the player passes over the rest
  kFrameOverrun,          // the chunks run past the frame size
  kFrameSizePastEnd,      // the frame size points past the end of the file
  kChunkSizeBelowHeader,  // a chunk size below 6: no data
  kChunkSizeMismatch,     // BLACK or FLI_COPY whose size is not what the player reads
  kUnknownChunkType,      // passed over in a 00A1h frame; "Wrong type" in an F1FAh frame
  kChunkPastBuffer,       // data longer than the player's chunk buffer: passed over
  kChunkOver64000,        // data longer than 64000 bytes, more than 64 KB readers hold
  kDecoderStoppedBefore,  // bytes left after the last packet, more than a pad byte
  kDecoderRanPast,        // a packet reached past the chunk's data
  kRingFrameMissing,
  kRingFrameWrong,       // the picture or palette after it is not frame 1's
  kFrameCountZero,       // frames follow the header, but the player presents none
  kBytesAfterRingFrame,  // bytes after the ring frame, which no player reads
  kChunkPastFrame,       // a chunk size past its frame's end, taken to end with it (own size)
};
inline constexpr size_t kFindingKinds = size_t(FindingKind::kChunkPastFrame) + 1;

// A short stable name for each kind ("decoder-ran-past"), as JSON gives it.
const char* FindingName(FindingKind kind);

struct Finding {
  FindingKind kind;
  uint64_t offset = 0;  // of the record the finding is about
  int frame = 0;        // from 1, the ring frame frame count + 1; 0 for the header
  int chunk = 0;        // from 1; 0 for the frame itself
  std::string text;
};

struct ChunkReport {
  uint64_t offset = 0;
  uint32_t size = 0;
  uint16_t type = 0;
  uint64_t consumed = 0;  // bytes the player reads after the chunk header
  bool decoded = false;   // a palette, byte-run or delta chunk whose data were decoded
  // When decoded: what the decoder did (where it stopped in the chunk buffer
  // included), and what that says of the reading.
  ChunkChanges changes;
  DataStep step = DataStep::kInStep;
};

struct FrameReport {
  int index = 0;  // from 1
  bool ring = false;
  uint64_t offset = 0;
  uint32_t size = 0;
  uint16_t type = 0;
  uint16_t chunk_count = 0;
  // The frame header's word after the chunk count, where some encoders put
  // the frame's own delay in milliseconds; the player does not read it.
  uint16_t delay = 0;
  std::vector<ChunkReport> chunks;  // those the file holds
};

struct HeaderReport {
  uint64_t file_bytes = 0;  // the file's real size
  uint32_t size_field = 0;
  uint16_t magic = 0;
  uint16_t frame_count = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t speed_field = 0;
  int32_t speed_ms = 0;  // the delay after every chunk, as played
  uint32_t first_frame_field = 0;
  uint32_t second_frame_field = 0;
  uint32_t first_frame = 0;  // where the player starts
};

struct Inspection {
  HeaderReport header;
  std::vector<FrameReport> frames;  // none when a listener took them
  // The first 100 findings of each kind, in file order, and how many more there were.
  std::vector<Finding> findings;
  uint64_t findings_left_out = 0;
  bool clean() const { return findings.empty(); }
};

// Takes the walk as it goes: the header once, then each frame when its chunks
// have been read.
class InspectionListener {
 public:
  virtual ~InspectionListener() = default;
  virtual void HeaderRead(const HeaderReport& /*header*/) {}
  virtual void FrameRead(const FrameReport& /*frame*/) {}
  // Right after FrameRead: the picture (width x height pixels, width 0 taken
  // as 320) and the palette (256 entries of 6-bit red, green, blue) as that
  // frame's chunks left them; not called for a picture size the player refuses.
  virtual void PictureRead(std::span<const uint8_t> /*pixels*/,
                           std::span<const uint8_t, 768> /*palette*/) {}
};

// With a listener, the frames go to it instead of into the result.
Inspection InspectFlic(std::span<const uint8_t> file, InspectionListener* listener = nullptr,
                       bool any_size = false);

// The chunk type's name (DELTA_FLI), or "type N" for a type the dispatch does not know.
std::string ChunkTypeText(uint16_t type);
// A 16-bit value as four hexadecimal digits and "h" (F1FAh), as magics and
// frame types are written.
std::string HexWord(uint16_t value);

}  // namespace palomire
