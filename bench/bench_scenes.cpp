#include "bench_scenes.h"

#include <algorithm>
#include <random>

namespace palomire::bench {

namespace {

constexpr int kBallColours = 16;  // shades per ball
constexpr int kFirstBallColour = 96;
constexpr int kCycleFirst = 224;  // entries 224-255 rotate
constexpr int kCycleCount = 32;

struct Ball {
  int x, y, dx, dy, radius, colour;
};

std::array<uint8_t, 768> BasePalette() {
  std::array<uint8_t, 768> p{};
  for (int i = 0; i < 256; ++i) {
    p[3 * i] = uint8_t((i * 7) & 0xFF);
    p[3 * i + 1] = uint8_t((i * 3 + 64) & 0xFF);
    p[3 * i + 2] = uint8_t(255 - i);
  }
  return p;
}

void DrawBall(std::vector<uint8_t>& pixels, int width, int height, const Ball& b) {
  const int r2 = b.radius * b.radius;
  for (int y = std::max(0, b.y - b.radius); y <= std::min(height - 1, b.y + b.radius); ++y) {
    for (int x = std::max(0, b.x - b.radius); x <= std::min(width - 1, b.x + b.radius); ++x) {
      const int d2 = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
      if (d2 > r2) continue;
      const int shade = d2 * (kBallColours - 1) / std::max(1, r2);
      pixels[size_t(y) * width + size_t(x)] = uint8_t(b.colour + shade);
    }
  }
}

}  // namespace

std::vector<IndexedFrame> MakeScene(const SceneOptions& options) {
  const int height = options.height;
  const int width = options.width;
  std::mt19937 rng(options.seed);
  std::vector<uint8_t> background(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int band = ((x + 2 * y) / 6) % 64;
      const bool tile = ((x / 20) + (y / 20)) % 2 != 0;
      background[size_t(y) * width + size_t(x)] = uint8_t(16 + band / 2 + (tile ? 32 : 0));
    }
  }
  std::vector<Ball> balls;
  for (int i = 0; i < options.balls; ++i) {
    const int radius = 10 + int(rng() % 19);
    balls.push_back({radius + int(rng() % uint32_t(width - 2 * radius)),
                     radius + int(rng() % uint32_t(height - 2 * radius)), int(rng() % 7) - 3,
                     int(rng() % 7) - 3, radius, kFirstBallColour + (i % 8) * kBallColours});
  }
  std::array<uint8_t, 768> palette = BasePalette();

  std::vector<IndexedFrame> frames;
  for (int f = 0; f < options.frames; ++f) {
    IndexedFrame& frame = frames.emplace_back();
    frame.width = width;
    frame.height = height;
    frame.pixels = background;
    for (Ball& b : balls) {
      DrawBall(frame.pixels, width, height, b);
      b.x += b.dx == 0 ? 1 : b.dx;
      b.y += b.dy;
      if (b.x < b.radius || b.x >= width - b.radius) b.dx = -(b.dx == 0 ? 1 : b.dx);
      if (b.y < b.radius || b.y >= height - b.radius) b.dy = -b.dy;
      b.x = std::clamp(b.x, b.radius, width - 1 - b.radius);
      b.y = std::clamp(b.y, b.radius, height - 1 - b.radius);
    }
    if (options.noise_size > 0) {
      const int side = std::min(options.noise_size, height);
      const int left = (f * 3) % (width - side + 1);
      const int top = (f * 2) % (height - side + 1);
      for (int y = top; y < top + side; ++y) {
        for (int x = left; x < left + side; ++x) {
          frame.pixels[size_t(y) * width + size_t(x)] = uint8_t(rng());
        }
      }
    }
    if (f > 0 && options.palette_every > 0 && f % options.palette_every == 0) {
      std::rotate(palette.begin() + 3 * kCycleFirst, palette.begin() + 3 * kCycleFirst + 3,
                  palette.begin() + 3 * (kCycleFirst + kCycleCount));
    }
    frame.palette = palette;
  }
  return frames;
}

std::vector<uint8_t> DemoLikeFli() {
  return EncodeFlic(MakeScene({.height = 200, .frames = 120}), FlicKind::kFli, 70);
}

std::vector<uint8_t> TallLikeFlc() {
  return EncodeFlic(MakeScene({.height = 400, .frames = 90, .balls = 12, .seed = 2}),
                    FlicKind::kFlc, 40);
}

std::vector<uint8_t> SceneFlc() {
  return EncodeFlic(MakeScene({.height = 200, .frames = 122, .balls = 10, .seed = 4}),
                    FlicKind::kFlc, 50);
}

std::vector<uint8_t> LargeNoisyFlc() {
  return EncodeFlic(MakeScene({.height = 400,
                               .frames = 600,
                               .balls = 16,
                               .noise_size = 200,
                               .palette_every = 1,
                               .seed = 3}),
                    FlicKind::kFlc, 20);
}

std::vector<uint8_t> Vga640Flc() {
  return EncodeFlic(MakeScene({.height = 480, .width = 640, .frames = 300, .balls = 24, .seed = 4}),
                    FlicKind::kFlc, 20);
}

std::vector<uint8_t> LargestFlc() {
  return EncodeFlic(
      MakeScene(
          {.height = 2048, .width = 2048, .frames = 20, .balls = 40, .noise_size = 300, .seed = 5}),
      FlicKind::kFlc, 20);
}

}  // namespace palomire::bench
