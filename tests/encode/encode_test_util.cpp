#include "encode_test_util.h"

#include <algorithm>
#include <cstring>

#include "decode/chunk_decoders.h"
#include "flic/chunk_kinds.h"
#include "flic/flic_records.h"
#include "inspect/flic_inspection.h"

namespace palomire::encode_test {

Bytes FlatPicture(int height, uint8_t value) {
  return Bytes(size_t(320) * height, value);
}

Bytes NoisePicture(int height, std::mt19937& rng) {
  Bytes pixels(size_t(320) * height);
  for (uint8_t& p : pixels) p = uint8_t(rng());
  return pixels;
}

Bytes StripePicture(int height, int width, int colours) {
  Bytes pixels(size_t(320) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i % 320) / width % colours);
  return pixels;
}

DecodedPicture::DecodedPicture(std::span<const uint8_t> pixels)
    : first_(pixels.begin(), pixels.begin() + kFrameBufferBytes) {
  if (pixels.size() > kFrameBufferBytes)
    second_.assign(pixels.begin() + kFrameBufferBytes, pixels.end());
}

FrameBuffers DecodedPicture::frames() {
  return {first_.data(), second_.empty() ? nullptr : second_.data()};
}

Bytes DecodedPicture::pixels() const {
  Bytes all = first_;
  all.insert(all.end(), second_.begin(), second_.end());
  return all;
}

namespace {

// Keeps what the inspector's walk gives of each frame.
class FrameTaker : public InspectionListener {
 public:
  void FrameRead(const FrameReport& frame) override { reports.push_back(frame); }
  void PictureRead(std::span<const uint8_t> pixels,
                   std::span<const uint8_t, 768> palette) override {
    PlayedFrame& frame = frames.emplace_back();
    frame.pixels.assign(pixels.begin(), pixels.end());
    std::copy(palette.begin(), palette.end(), frame.palette.begin());
  }
  std::vector<FrameReport> reports;
  std::vector<PlayedFrame> frames;
};

bool WrittenByTheEncoder(uint16_t type) {
  return HasDecoder(type) || type == FLI_COPY;
}

// What is wrong with a chunk that the inspector finds no fault in, but that
// the encoder does not write: an odd size, a type of its own, or a decoder
// that stops before the data's end other than at the pad of odd data.
std::string ChunkProblem(const Bytes& file, const ChunkReport& chunk) {
  if (chunk.size % 2 != 0) return "chunk size odd or below 6";
  if (!WrittenByTheEncoder(chunk.type))
    return "unexpected chunk type " + std::to_string(chunk.type);
  if (!chunk.decoded) return "";
  const size_t length = chunk.consumed;
  const size_t read = chunk.changes.end.bytes_read;
  const bool padded = read % 2 == 1 && read + 1 == length && file[chunk.offset + 6 + read] == 0;
  if (chunk.changes.end.ran_out || (read != length && !padded)) {
    return "chunk type " + std::to_string(chunk.type) + " decodes " + std::to_string(read) +
           " of its " + std::to_string(length) + " data bytes";
  }
  return "";
}

}  // namespace

PlayedFlic PlayFlic(const Bytes& file) {
  PlayedFlic played;
  auto fail = [&](const std::string& problem) {
    played.problem = problem;
    return played;
  };
  FrameTaker taker;
  const Inspection inspection = InspectFlic(file, &taker);
  if (!inspection.clean()) return fail(inspection.findings[0].text);
  const HeaderReport& head = inspection.header;
  if (head.size_field != file.size()) return fail("file size field differs from the size");
  if (head.first_frame_field != head.first_frame) return fail("first frame field of 0");
  size_t end = head.first_frame;
  for (size_t f = 0; f < taker.reports.size(); ++f) {
    const FrameReport& report = taker.reports[f];
    if (report.type != kFrameTypeFrame) return fail("frame type");
    PlayedFrame& frame = taker.frames[f];
    for (const ChunkReport& chunk : report.chunks) {
      const std::string problem = ChunkProblem(file, chunk);
      if (!problem.empty()) return fail(problem);
      frame.chunk_types.push_back(chunk.type);
      frame.chunk_data_bytes.push_back(chunk.consumed);
    }
    end = report.offset + report.size;
  }
  if (end != file.size()) return fail("bytes after the ring frame");
  played.frames = std::move(taker.frames);
  return played;
}

namespace {

// Reads bytes and reports the first read past the end.
struct Cursor {
  const Bytes& data;
  size_t at = 0;
  bool past_end = false;
  uint8_t U8() {
    if (at >= data.size()) {
      past_end = true;
      return 0;
    }
    return data[at++];
  }
  uint16_t U16() { return uint16_t(U8() | U8() << 8); }
  void Skip(size_t n) {
    if (n > data.size() - std::min(at, data.size())) past_end = true;
    at += n;
  }
};

std::string Where(int line, const char* what) {
  return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

std::string ByteRunShapeProblem(const Bytes& data, int height) {
  Cursor in{data};
  for (int line = 0; line < height; ++line) {
    const int packets = in.U8();
    size_t x = 0;
    for (int p = 0; p < packets; ++p) {
      const int8_t count = int8_t(in.U8());
      if (count > 0) {
        in.Skip(1);
        x += size_t(count);
      } else {
        if (count == 0) return Where(line, "literal of no pixels");
        in.Skip(size_t(-count));
        x += size_t(-count);
      }
      if (x > 320) return Where(line, "packet past the row's end");
    }
    if (x != 320) return Where(line, "row not covered whole");
  }
  if (in.past_end) return "data end inside a line";
  return in.at != data.size() ? "bytes left after the last line" : "";
}

std::string ByteDeltaShapeProblem(const Bytes& data, const Bytes& before, const Bytes& after) {
  Cursor in{data};
  const int first = in.U16();
  const int lines = in.U16();
  if (size_t(first + lines) * 320 > after.size()) return "lines past the picture's end";
  for (int line = first; line < first + lines; ++line) {
    const int packets = in.U8();
    size_t x = 0;
    for (int p = 0; p < packets; ++p) {
      const int skip = in.U8();
      x += size_t(skip);
      const int8_t size = int8_t(in.U8());
      if (size == 0) {
        if (skip != 255) return Where(line, "packet of size 0 that is no long skip");
        if (p + 1 == packets) return Where(line, "long skip at the line's end");
        continue;
      }
      const size_t at = size_t(line) * 320 + x;
      if (x >= 320 || before[at] == after[at]) {
        return Where(line, "packet starting at an unchanged pixel");
      }
      in.Skip(size > 0 ? size_t(size) : 1);
      x += size_t(size > 0 ? size : -size);
      if (x > 320) return Where(line, "packet past the row's end");
    }
  }
  if (in.past_end) return "data end inside a line";
  return in.at != data.size() ? "bytes left after the last line" : "";
}

std::string WordDeltaShapeProblem(const Bytes& data, const Bytes& before, const Bytes& after) {
  Cursor in{data};
  int lines = in.U16();
  int line = 0;
  while (lines > 0 && !in.past_end) {
    const uint16_t word = in.U16();
    if ((word & 0xC000) == 0xC000) {
      line += 0x10000 - word;
      continue;
    }
    if ((word & 0x8000) != 0) continue;
    --lines;
    if (size_t(line + 1) * 320 > after.size()) return Where(line, "line past the picture's end");
    size_t x = 0;
    for (int p = 0; p < word; ++p) {
      const int skip = in.U8();
      x += size_t(skip);
      const int8_t count = int8_t(in.U8());
      if (count == 0) return Where(line, "packet whose count byte is 0");
      const size_t at = size_t(line) * 320 + x;
      const bool unchanged =
          x + 1 >= 320 || (before[at] == after[at] && before[at + 1] == after[at + 1]);
      // A skip past 254 is skip 254 and a copy of the unchanged pair there.
      const bool long_skip = skip == 254 && count == 1 && p + 1 < word;
      if (unchanged && !long_skip) return Where(line, "packet starting at an unchanged pair");
      in.Skip(count > 0 ? 2 * size_t(count) : 2);
      x += 2 * size_t(count > 0 ? count : -count);
      if (x > 320) return Where(line, "packet past the row's end");
    }
    ++line;
  }
  if (in.past_end) return "data end inside a line";
  return in.at != data.size() ? "bytes left after the last line" : "";
}

}  // namespace palomire::encode_test
