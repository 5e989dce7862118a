// palomire-noise-frames DIR HEIGHT COUNT: writes COUNT 320 x HEIGHT indexed
// PNGs of noise (DIR/00001.png, ...), every pixel and palette entry random,
// the input palomire-make's memory benchmark feeds it.
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "png/png_io.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: palomire-noise-frames DIR HEIGHT COUNT\n");
    return 2;
  }
  const std::string dir = argv[1];
  const int height = std::atoi(argv[2]);
  const int count = std::atoi(argv[3]);
  if (height <= 0 || height > 4096 || count <= 0 || count > 99999) {
    std::fprintf(stderr, "palomire-noise-frames: bad HEIGHT or COUNT\n");
    return 2;
  }
  std::mt19937 rng(1);
  std::vector<uint8_t> pixels(size_t(320) * size_t(height));
  std::array<uint8_t, 768> palette;
  for (int i = 1; i <= count; ++i) {
    for (uint8_t& p : pixels) p = uint8_t(rng());
    for (uint8_t& v : palette) v = uint8_t(rng());
    char name[16];
    std::snprintf(name, sizeof name, "/%05d.png", i);
    std::string error;
    if (!palomire::WriteIndexedPng(dir + name, 320, height, pixels.data(), palette, &error)) {
      std::fprintf(stderr, "palomire-noise-frames: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
