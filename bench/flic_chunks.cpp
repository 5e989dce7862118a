#include "flic_chunks.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace palomire::bench {

namespace {

uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return U16(b, at) | uint32_t(U16(b, at + 2)) << 16;
}

constexpr size_t kHeaderBytes = 128;
constexpr size_t kFrameHeadBytes = 16;
constexpr size_t kChunkHeadBytes = 6;
constexpr uint16_t kFlcMagic = 0xAF12;

}  // namespace

FlicChunks ListChunks(std::span<const uint8_t> file) {
  FlicChunks out;
  if (file.size() < kHeaderBytes) return out;
  out.magic = U16(file, 4);
  out.frames = U16(file, 6);
  out.height = U16(file, 10);
  size_t pos = kHeaderBytes;
  if (out.magic == kFlcMagic && U32(file, 80) != 0) pos = U32(file, 80);
  for (int f = 1; f <= out.frames; ++f) {
    if (pos + kFrameHeadBytes > file.size()) break;
    const size_t frame_end = pos + U32(file, pos);
    const uint16_t chunks = U16(file, pos + 6);
    size_t at = pos + kFrameHeadBytes;
    for (int c = 0; c < chunks; ++c) {
      if (at + kChunkHeadBytes > file.size()) return out;
      const uint32_t size = U32(file, at);
      if (size < kChunkHeadBytes || at + size > file.size()) return out;
      out.chunks.push_back(
          {f, U16(file, at + 4), file.subspan(at + kChunkHeadBytes, size - kChunkHeadBytes)});
      at += size;
    }
    pos = std::max(at, frame_end);
  }
  return out;
}

std::optional<ChunkSpan> FlicChunks::First(uint16_t type) const {
  for (const ChunkSpan& c : chunks) {
    if (c.type == type) return c;
  }
  return std::nullopt;
}

std::vector<ChunkSpan> FlicChunks::All(uint16_t type) const {
  std::vector<ChunkSpan> of_type;
  std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(of_type),
               [type](const ChunkSpan& c) { return c.type == type; });
  return of_type;
}

std::optional<ChunkSpan> FlicChunks::Median(uint16_t type) const {
  std::vector<ChunkSpan> of_type = All(type);
  if (of_type.empty()) return std::nullopt;
  const auto middle = of_type.begin() + ptrdiff_t(of_type.size() / 2);
  std::nth_element(
      of_type.begin(), middle, of_type.end(),
      [](const ChunkSpan& a, const ChunkSpan& b) { return a.data.size() < b.data.size(); });
  return *middle;
}

std::optional<ChunkSpan> FlicChunks::Largest(uint16_t type) const {
  std::optional<ChunkSpan> best;
  for (const ChunkSpan& c : chunks) {
    if (c.type == type && (!best || c.data.size() > best->data.size())) best = c;
  }
  return best;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace palomire::bench
