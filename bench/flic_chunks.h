#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The chunks of a FLIC file as benchmarks need them: where each one's data are.
namespace palomire::bench {

struct ChunkSpan {
  int frame = 0;  // from 1
  uint16_t type = 0;
  std::span<const uint8_t> data;  // without the 6-byte chunk header
};

struct FlicChunks {
  uint16_t magic = 0;
  uint16_t frames = 0;
  uint16_t height = 0;
  std::vector<ChunkSpan> chunks;  // the frames the header counts, in file order

  // The first chunk of `type`; the one of typical size (the median data
  // length); the largest.
  std::optional<ChunkSpan> First(uint16_t type) const;
  std::optional<ChunkSpan> Median(uint16_t type) const;
  std::optional<ChunkSpan> Largest(uint16_t type) const;
  // Every chunk of `type`, in file order.
  std::vector<ChunkSpan> All(uint16_t type) const;
};

// Walks header, frames and chunks; stops quietly at the first size that does not fit.
FlicChunks ListChunks(std::span<const uint8_t> file);

std::vector<uint8_t> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace palomire::bench
