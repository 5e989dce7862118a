#include "frame_checksums.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>

namespace palomire::samples_test {

uint64_t Fnv1a64(std::span<const uint8_t> bytes) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001B3u;
  }
  return hash;
}

std::vector<std::string> ChecksumLines(const testing::Recording& recording, int frames_per_pass) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < recording.pictures.size(); ++i) {
    const ScanoutImage& picture = recording.pictures[i];
    const size_t size = size_t(picture.width) * size_t(picture.height);
    const uint64_t pixels = Fnv1a64({picture.pixels.data(), size});
    const uint64_t dac = Fnv1a64(picture.dac);
    char line[128];
    std::snprintf(line, sizeof line,
                  "pass %zu frame %zu: %dx%d picture %016" PRIx64 " palette %016" PRIx64,
                  i / size_t(frames_per_pass) + 1, i % size_t(frames_per_pass) + 1, picture.width,
                  picture.height, pixels, dac);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  out.close();
  return bool(out);
}

}  // namespace palomire::samples_test
