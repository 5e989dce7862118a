#include "inspect/flic_inspection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "display/frame_buffers.h"
#include "flic/chunk_kinds.h"
#include "flic/flic_records.h"
#include "inspect/chunk_walk.h"
#include "player/flic_rules.h"

namespace palomire {

namespace {

std::string ByteCount(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// The picture and palette as the decoders leave them.
struct Picture {
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> palette{};
  bool operator==(const Picture&) const = default;
};

// At most one pad byte after the ring frame goes without a finding.
constexpr uint64_t kRingFramePad = 1;

class Walk {
 public:
  Walk(std::span<const uint8_t> file, InspectionListener* listener, bool any_size)
      : file_(file), listener_(listener), any_size_(any_size) {}

  Inspection Run() {
    const bool header_read = ReadHeader();
    if (listener_ != nullptr) listener_->HeaderRead(out_.header);
    if (header_read) {
      const HeaderReport& head = out_.header;
      uint64_t at = head.first_frame;
      const int frames = head.frame_count;
      if (frames == 0) FramesNotCounted(at);
      // Frame count frames, then the ring frame (none without frames).
      for (int i = 1; i <= frames + (frames > 0 ? 1 : 0); ++i) {
        const uint64_t frame_at = at;
        const bool ring = i == frames + 1;
        if (!ReadFrame(i, ring, at)) break;
        if (!pixels_) {
          if (ring) BytesAfterRingFrame(at, i);
          continue;
        }
        if (i == 1) *after_frame_one_ = *picture_;
        if (ring && *picture_ != *after_frame_one_) RingFrameWrong(frame_at, i);
        if (ring) BytesAfterRingFrame(at, i);
      }
    }
    return std::move(out_);
  }

 private:
  bool Has(uint64_t at, uint64_t bytes) const {
    return at <= file_.size() && bytes <= file_.size() - at;
  }
  uint64_t Left(uint64_t at) const { return at < file_.size() ? file_.size() - at : 0; }

  void Add(FindingKind kind, uint64_t offset, int frame, int chunk, std::string text) {
    // A broken file can repeat one fault on every record: the first ones tell it.
    if (++findings_of_kind_[size_t(kind)] > kFindingsPerKind) {
      ++out_.findings_left_out;
      return;
    }
    out_.findings.push_back({kind, offset, frame, chunk, std::move(text)});
  }

  bool ReadHeader() {
    FLIHeadRecord head;
    const size_t got = std::min<size_t>(file_.size(), FLIHeadRecord::kBytes);
    std::copy_n(file_.begin(), got, head.bytes.begin());
    HeaderReport& h = out_.header;
    h.file_bytes = file_.size();
    h.size_field = head.file_size();
    h.magic = head.magic();
    h.frame_count = head.frame_count();
    h.width = head.width();
    h.height = head.height();
    h.speed_field = head.speed();
    h.speed_ms = SpeedMs(head.speed(), head.magic());
    h.first_frame_field = head.first_frame();
    h.second_frame_field = head.second_frame();
    h.first_frame = FirstFramePosition(head);
    if (got >= kHeaderMagic + 2 && !IsFlicMagic(h.magic)) {
      Add(FindingKind::kBadMagic, kHeaderMagic, 0, 0,
          "magic " + HexWord(h.magic) +
              " is neither AF11h (FLI) nor AF12h (FLC): not a FLIC file; the player stops "
              "with \"FLIHead magic\"");
      return false;
    }
    if (got < FLIHeadRecord::kBytes) {
      Add(FindingKind::kFileEndsEarly, 0, 0, 0,
          "the file is " + std::to_string(got) + " bytes, shorter than its 128-byte header");
      return false;
    }
    const PictureMode mode = PictureModeOf(h.width, h.height, any_size_);
    if (mode == PictureMode::kRefused) {
      Add(FindingKind::kUnsupportedPicture, kHeaderWidth, 0, 0, UnsupportedText(h));
      pixels_ = false;
    } else {
      StartPicture(PictureWidth(h.width), h.height, mode == PictureMode::kOwnSize);
    }
    if (h.size_field > h.file_bytes) {
      Add(FindingKind::kFileEndsEarly, 0, 0, 0,
          "the header gives a file size of " + std::to_string(h.size_field) +
              " bytes, the file has " + std::to_string(h.file_bytes));
    }
    return true;
  }

  std::string UnsupportedText(const HeaderReport& h) const {
    const std::string size = std::to_string(h.width) + "x" + std::to_string(h.height);
    const std::string walked = ": the frames are walked by their sizes, undecoded";
    if (!FitsOwnSize(h.width, h.height)) {
      return size + " is not 320x200 or 320x400 and past the largest picture --any-size plays" +
             " (" + kOwnSizeBoundText + "): the player stops with \"Unsupported resolution\"" +
             walked;
    }
    return size + " is not 320x200 or 320x400: the player stops with \"Unsupported resolution\"" +
           walked + " (--any-size decodes them)";
  }

  // The picture, the chunk buffer and the frame buffers over them for a
  // picture the player shows, as the player's set-up makes them.
  void StartPicture(int width, int height, bool own_size) {
    const size_t bytes = size_t(width) * size_t(height);
    picture_->pixels.assign(bytes, 0);
    after_frame_one_->pixels.assign(bytes, 0);
    own_size_ = own_size;
    chunk_buffer_.assign(
        own_size ? OwnSizeChunkBufferBytes(uint16_t(width), uint16_t(height)) : kChunkBufferBytes,
        0);
  }

  FrameBuffers Frames() {
    uint8_t* const pixels = picture_->pixels.data();
    if (own_size_)
      return OwnSizeFrames(pixels, PictureWidth(out_.header.width), out_.header.height);
    return FrameBuffers{pixels, out_.header.height == 400 ? pixels + kFrameBufferBytes : nullptr};
  }

  // A frame count of 0: the player plays no frame, whatever follows.
  void FramesNotCounted(uint64_t at) {
    uint64_t frames = 0;
    while (Has(at, FrameheadRecord::kBytes)) {
      FrameheadRecord head;
      std::copy_n(file_.begin() + std::ptrdiff_t(at), FrameheadRecord::kBytes, head.bytes.begin());
      if (!IsFrameType(head.frame_type())) break;
      ++frames;
      if (head.frame_size() < FrameheadRecord::kBytes) break;  // the next one is not found
      at += head.frame_size();
    }
    if (frames == 0) return;
    Add(FindingKind::kFrameCountZero, kHeaderFrameCount, 0, 0,
        "the frame count is 0, but " + std::to_string(frames) +
            (frames == 1 ? " frame follows" : " frames follow") +
            " the header: the player presents nothing");
  }

  void BytesAfterRingFrame(uint64_t at, int index) {
    const uint64_t left = Left(at);
    if (left <= kRingFramePad) return;
    std::string text = ByteCount(left) + " follow the ring frame: no player reads them";
    if (Has(at, FrameheadRecord::kBytes)) {
      FrameheadRecord head;
      std::copy_n(file_.begin() + std::ptrdiff_t(at), FrameheadRecord::kBytes, head.bytes.begin());
      if (IsFrameType(head.frame_type())) {
        text += "; they start with a frame header (" + HexWord(head.frame_type()) +
                "): is the frame count too low?";
      }
    }
    Add(FindingKind::kBytesAfterRingFrame, at, index, 0, std::move(text));
  }

  // Reads frame `index` at `at`, which it moves to where the next frame is
  // read; false where the walk ends.
  bool ReadFrame(int index, bool ring, uint64_t& at) {
    const std::string where = ring ? "the ring frame" : "frame " + std::to_string(index);
    if (ring && !Has(at, FrameheadRecord::kBytes)) {
      const uint64_t left = Left(at);
      Add(FindingKind::kRingFrameMissing, at, index, 0,
          left == 0 ? "no ring frame: the file ends after the last frame"
                    : "no ring frame: " + ByteCount(left) + " follow the last frame");
      return false;
    }
    if (!Has(at, FrameheadRecord::kBytes)) {
      Add(FindingKind::kFileEndsEarly, at, index, 0,
          "the file ends before the header of " + where + " of " +
              std::to_string(out_.header.frame_count));
      return false;
    }
    FrameheadRecord head;
    std::copy_n(file_.begin() + std::ptrdiff_t(at), FrameheadRecord::kBytes, head.bytes.begin());
    if (!IsFrameType(head.frame_type())) {
      if (ring) {
        Add(FindingKind::kRingFrameMissing, at, index, 0,
            "no ring frame: the bytes after the last frame are no frame header (type " +
                HexWord(head.frame_type()) + ")");
      } else {
        Add(FindingKind::kBadFrameType, at, index, 0,
            "frame type " + HexWord(head.frame_type()) +
                " is neither F1FAh nor 00A1h: the player stops with \"Framehead magic\"");
      }
      return false;
    }
    FrameReport& frame = out_.frames.emplace_back();
    frame.index = index;
    frame.ring = ring;
    frame.offset = at;
    frame.size = head.frame_size();
    frame.type = head.frame_type();
    frame.chunk_count = head.chunk_count();
    frame.delay = ReadU16(&head.bytes[8]);
    const bool read = ReadChunks(frame, where, at);
    // A listener takes each frame as it is read: a file of millions of chunks
    // is then never held as reports.
    if (listener_ != nullptr) {
      listener_->FrameRead(frame);
      if (pixels_) {
        listener_->PictureRead(picture_->pixels, picture_->palette);
      }
      out_.frames.pop_back();
    }
    return read;
  }

  // The frame's chunks and how they fill its frame size; moves `at` as ReadFrame does.
  bool ReadChunks(FrameReport& frame, const std::string& where, uint64_t& at) {
    const int index = frame.index;

    uint64_t position = at + FrameheadRecord::kBytes;
    frame_end_ = SoundFrameEnd(at, frame.size, file_.size());
    for (int j = 1; j <= frame.chunk_count; ++j) {
      if (!ReadChunk(frame, j, position)) return false;
    }
    const uint64_t frame_end = at + frame.size;
    const uint64_t rest = PaddedFrameRest(at, frame.size, position, file_.size());
    if (rest > 0) {
      Add(FindingKind::kFramePadded, position, index, 0,
          "the chunks of " + where + " end " + ByteCount(rest) +
              " before its frame size: the player passes over them");
      ReadIntoChunkBuffer(position, rest);  // as the player passes over them
    } else if (position < frame_end) {
      Add(FindingKind::kFrameSizePastEnd, at, index, 0,
          "the frame size " + std::to_string(frame.size) +
              " reaches past the end of the file: the next frame is read where the chunks end");
    } else if (position > frame_end) {
      Add(FindingKind::kFrameOverrun, frame_end, index, 0,
          "the chunks of " + where + " run " + ByteCount(position - frame_end) +
              " past its frame size");
    }
    at = position + rest;
    return true;
  }

  bool ReadChunk(FrameReport& frame, int j, uint64_t& position) {
    const int index = frame.index;
    if (!Has(position, ChunkHeadRecord::kBytes)) {
      Add(FindingKind::kFileEndsEarly, position, index, j,
          "the file ends before the header of chunk " + std::to_string(j) + " of " +
              std::to_string(frame.chunk_count));
      return false;
    }
    ChunkHeadRecord head;
    std::copy_n(file_.begin() + std::ptrdiff_t(position), ChunkHeadRecord::kBytes,
                head.bytes.begin());
    ChunkReport& chunk = frame.chunks.emplace_back();
    chunk.offset = position;
    chunk.size = head.chunk_size();
    chunk.type = head.chunk_type();
    const ChunkHandling handling = HandlingOf(chunk.type, frame.type);
    const std::string name = ChunkTypeText(chunk.type);
    // The player's reading of a size past the frame's end, for its own sizes.
    const uint32_t size =
        own_size_ ? ChunkSizeInFrame(position, chunk.size, frame_end_) : chunk.size;
    if (size != chunk.size) {
      Add(FindingKind::kChunkPastFrame, position, index, j,
          name + " of size " + std::to_string(chunk.size) + " reaches " +
              ByteCount(position + chunk.size - frame_end_) +
              " past the end of its frame: the player takes it to end with the frame, at size " +
              std::to_string(size));
    }
    // Undecoded, every chunk is its size: the player's fixed FLI_COPY length
    // is for the picture sizes it plays.
    chunk.consumed =
        pixels_ || handling == ChunkHandling::kWrongType
            ? BytesConsumed(handling, size, RawFrameBytes(out_.header.width, out_.header.height))
            : DataLengthOf(size);
    const uint64_t data_at = position + ChunkHeadRecord::kBytes;

    switch (handling) {
      case ChunkHandling::kWrongType:
        Add(FindingKind::kUnknownChunkType, position, index, j,
            "unknown " + name + " in an F1FAh frame: the player stops with \"Wrong type\"");
        return false;
      case ChunkHandling::kClear:
      case ChunkHandling::kRawFrame:
        if (pixels_ && chunk.size != ChunkHeadRecord::kBytes + chunk.consumed) {
          Add(FindingKind::kChunkSizeMismatch, position, index, j,
              name + " of size " + std::to_string(chunk.size) + ": the player reads " +
                  std::to_string(chunk.consumed) +
                  " bytes after its header whatever the size says");
        }
        break;
      case ChunkHandling::kData:
        if (ChunkTypeName(chunk.type) == nullptr) {
          Add(FindingKind::kUnknownChunkType, position, index, j,
              "unknown " + name + " in a 00A1h frame: passed over");
        }
        if (size < ChunkHeadRecord::kBytes) {
          Add(FindingKind::kChunkSizeBelowHeader, position, index, j,
              name + " of size " + std::to_string(chunk.size) +
                  ", below its own 6-byte header: the player reads no data");
        } else if (!pixels_) {
          // The buffer sizes are the player's, for the pictures it plays.
        } else if (chunk.consumed > chunk_buffer_.size()) {
          Add(FindingKind::kChunkPastBuffer, position, index, j,
              name + " of " + std::to_string(chunk.consumed) + " data bytes, more than the " +
                  std::to_string(chunk_buffer_.size()) +
                  " of the player's chunk buffer: passed over undecoded");
        } else if (chunk.consumed > kSmallChunkBufferBytes) {
          Add(FindingKind::kChunkOver64000, position, index, j,
              name + " of " + std::to_string(chunk.consumed) + " data bytes: readers with a " +
                  std::to_string(kSmallChunkBufferBytes) + "-byte chunk buffer cannot take it");
        }
        break;
    }
    const bool whole = Has(data_at, chunk.consumed);
    // The player reads what the file still has, and decodes it as usual.
    if (pixels_) Apply(chunk, handling, size, data_at);
    if (!whole) {
      Add(FindingKind::kFileEndsEarly, position, index, j,
          "the file ends " + ByteCount(Left(data_at)) + " into the " +
              std::to_string(chunk.consumed) + " bytes that " + name + " reads");
      return false;
    }
    // (A chunk cut off by the end of the file is told by that finding alone.)
    if (chunk.decoded) CheckStep(chunk, index, j, name);
    position = data_at + chunk.consumed;
    return true;
  }

  // Reads `length` bytes from `at` into the chunk buffer as the player does,
  // from its first byte, in pieces of the buffer's size; the bytes past what
  // was read keep what earlier reads left there. Stops where the file ends.
  void ReadIntoChunkBuffer(uint64_t at, uint64_t length) {
    if (chunk_buffer_.empty()) return;  // a picture not decoded has no chunk buffer
    while (length > 0) {
      const uint64_t piece = std::min<uint64_t>(length, chunk_buffer_.size());
      const uint64_t got = std::min(piece, Left(at));
      std::copy_n(file_.begin() + std::ptrdiff_t(at), got, chunk_buffer_.begin());
      if (got < piece) return;
      at += piece;
      length -= piece;
    }
  }

  // Runs the chunk's handler on the picture, as the player does with the
  // bytes at `data_at` of a chunk it takes to be of `size`.
  void Apply(ChunkReport& chunk, ChunkHandling handling, uint32_t size, uint64_t data_at) {
    const FrameBuffers frames = Frames();
    switch (handling) {
      case ChunkHandling::kWrongType:
        return;
      case ChunkHandling::kClear:
        if (!black_) ClearFrameBuffers(frames);  // a black picture stays black: cheap on BLACK runs
        black_ = true;
        return;
      case ChunkHandling::kRawFrame: {
        // Straight into the frame buffers; a short read leaves the rest as it was.
        const uint64_t got = std::min(chunk.consumed, Left(data_at));
        std::copy_n(file_.begin() + std::ptrdiff_t(data_at), got, picture_->pixels.begin());
        black_ = black_ && got == 0;
        return;
      }
      case ChunkHandling::kData:
        break;
    }
    ReadIntoChunkBuffer(data_at, chunk.consumed);
    if (!DecodesData(size, uint32_t(chunk_buffer_.size()))) return;
    const std::optional<ChunkChanges> changes =
        DecodeAndCount(chunk.type, chunk_buffer_, out_.header.height, frames, picture_->palette);
    if (!changes) return;  // PSTAMP and skipped chunks
    if (DrawsPixels(chunk.type)) black_ = false;
    chunk.decoded = true;
    chunk.changes = *changes;
    chunk.step = StepOf(changes->end, chunk.consumed);
  }

  void CheckStep(const ChunkReport& chunk, int index, int j, const std::string& name) {
    const size_t length = chunk.consumed;
    const size_t stopped = chunk.changes.end.bytes_read;
    if (chunk.step == DataStep::kStoppedBefore) {
      Add(FindingKind::kDecoderStoppedBefore, chunk.offset, index, j,
          name + ": the decoder stopped at byte " + std::to_string(stopped) + " of its " +
              std::to_string(length) + " data bytes, " + ByteCount(length - stopped) +
              " before their end");
    } else if (chunk.step == DataStep::kRanPast) {
      Add(FindingKind::kDecoderRanPast, chunk.offset, index, j,
          name + ": a packet runs past the end of its " + std::to_string(length) +
              " data bytes (the decoder stopped at byte " + std::to_string(stopped) +
              ", decoding what earlier chunks left in the buffer): the packets are read out "
              "of step");
    }
  }

  void RingFrameWrong(uint64_t offset, int index) {
    size_t pixels = 0;
    for (size_t i = 0; i < picture_->pixels.size(); ++i) {
      pixels += picture_->pixels[i] != after_frame_one_->pixels[i];
    }
    size_t entries = 0;
    for (size_t i = 0; i < 768; i += 3) {
      entries += std::memcmp(&picture_->palette[i], &after_frame_one_->palette[i], 3) != 0;
    }
    Add(FindingKind::kRingFrameWrong, offset, index, 0,
        "the ring frame does not lead back to frame 1: " + std::to_string(pixels) + " pixels and " +
            std::to_string(entries) + " palette entries differ");
  }

  static constexpr uint32_t kFindingsPerKind = 100;

  std::span<const uint8_t> file_;
  InspectionListener* listener_;
  Inspection out_;
  std::array<uint32_t, kFindingKinds> findings_of_kind_{};
  bool any_size_;
  // Two pictures of the file's size and the player's chunk buffer, zero at
  // the start as the player's are; sized once the header is read.
  std::unique_ptr<Picture> picture_ = std::make_unique<Picture>();
  std::unique_ptr<Picture> after_frame_one_ = std::make_unique<Picture>();
  std::vector<uint8_t> chunk_buffer_;
  bool black_ = true;       // the picture is all zeros, as at the start
  bool pixels_ = true;      // a picture size the player plays: the chunks are decoded
  bool own_size_ = false;   // played in a mode of its own size
  uint64_t frame_end_ = 0;  // of the frame being read, when its size lies within the file
};

}  // namespace

const char* FindingName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kBadMagic:
      return "bad-magic";
    case FindingKind::kUnsupportedPicture:
      return "unsupported-picture";
    case FindingKind::kFileEndsEarly:
      return "file-ends-early";
    case FindingKind::kBadFrameType:
      return "bad-frame-type";
    case FindingKind::kFramePadded:
      return "frame-padded";
    case FindingKind::kFrameOverrun:
      return "frame-overrun";
    case FindingKind::kFrameSizePastEnd:
      return "frame-size-past-end";
    case FindingKind::kChunkSizeBelowHeader:
      return "chunk-size-below-header";
    case FindingKind::kChunkSizeMismatch:
      return "chunk-size-mismatch";
    case FindingKind::kUnknownChunkType:
      return "unknown-chunk-type";
    case FindingKind::kChunkPastBuffer:
      return "chunk-past-buffer";
    case FindingKind::kChunkOver64000:
      return "chunk-over-64000";
    case FindingKind::kDecoderStoppedBefore:
      return "decoder-stopped-before";
    case FindingKind::kDecoderRanPast:
      return "decoder-ran-past";
    case FindingKind::kRingFrameMissing:
      return "ring-frame-missing";
    case FindingKind::kRingFrameWrong:
      return "ring-frame-wrong";
    case FindingKind::kFrameCountZero:
      return "frame-count-zero";
    case FindingKind::kBytesAfterRingFrame:
      return "bytes-after-ring-frame";
    case FindingKind::kChunkPastFrame:
      return "chunk-past-frame";
  }
  return "unknown";
}

Inspection InspectFlic(std::span<const uint8_t> file, InspectionListener* listener, bool any_size) {
  return Walk(file, listener, any_size).Run();
}

std::string HexWord(uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "0000h";
  for (int i = 3; i >= 0; --i, value >>= 4) out[size_t(i)] = kDigits[value & 0xF];
  return out;
}

std::string ChunkTypeText(uint16_t type) {
  const char* name = ChunkTypeName(type);
  return name != nullptr ? name : "type " + std::to_string(type);
}

}  // namespace palomire
