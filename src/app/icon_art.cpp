#include "app/icon_art.h"

#include "app/ball_light.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace palomire {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;  // per pixel side: 16 samples a pixel

struct Rgb {
  double r, g, b;  // 0..1
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, double s) {
  return {a.r * s, a.g * s, a.b * s};
}

Rgb Hue(double h) {
  const auto channel = [h](double offset) {
    return std::clamp(std::fabs(std::fmod(h * 6 + offset, 6.0) - 3) - 1, 0.0, 1.0);
  };
  return {channel(0), channel(4), channel(2)};
}

// Signed distance to a rounded square centred at 0.5, 0.5 in icon units:
// negative inside.
double RoundedSquare(double x, double y, double half, double radius) {
  const double qx = std::fabs(x - 0.5) - half + radius;
  const double qy = std::fabs(y - 0.5) - half + radius;
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// The picture on the screen, in screen units (0..1 both ways).
constexpr double kHorizon = 0.6;
constexpr double kBallX = 0.5, kBallY = 0.47, kBallRadius = 0.21;
constexpr double kFloorContact = 0.86;

Rgb Sky(double u, double v) {
  const Rgb top{0.07, 0.15, 0.45}, horizon{0.72, 0.82, 0.96};
  Rgb sky = Mix(top, horizon, v / kHorizon);
  const double arc = 0.74 - std::hypot(u - 0.7, v - 0.98);
  constexpr int kBands = 6;
  constexpr double kBandWidth = 0.025;
  if (arc >= 0 && arc < kBands * kBandWidth) {
    sky = Mix(Hue(arc / kBandWidth / kBands * 0.8), sky, 0.3);
  }
  return sky;
}

Rgb Floor(double u, double v) {
  const double z = 0.5 / (v - kHorizon);  // distance of the floor seen at this line
  const int tile = (int(std::floor((u - 0.5) * z * 3)) + int(std::floor(z * 2))) & 1;
  const Rgb light{0.9, 0.8, 0.6}, dark{0.22, 0.3, 0.45}, haze{0.72, 0.82, 0.96};
  Rgb floor = Mix(tile ? light : dark, haze, std::clamp((z - 1.2) / 6, 0.0, 1.0));
  const double sx = (u - kBallX) / (kBallRadius * 1.05), sy = (v - kFloorContact) / 0.05;
  if (sx * sx + sy * sy < 1) floor = Scale(floor, 0.5);
  return floor;
}

// The ball's colour at a point, if the point is on it.
std::optional<Rgb> Ball(double u, double v) {
  const auto on_ball = LightOnBall((u - kBallX) / kBallRadius, (v - kBallY) / kBallRadius);
  if (!on_ball) return std::nullopt;
  const Rgb red{0.88, 0.12, 0.1};
  const Rgb lit = Scale(red, 0.15 + 0.85 * on_ball->diffuse);
  return Mix(lit, {1, 1, 1}, std::min(1.0, on_ball->highlight * 1.2));
}

Rgb Screen(double u, double v) {
  if (auto ball = Ball(u, v)) return *ball;
  return v < kHorizon ? Sky(u, v) : Floor(u, v);
}

// One sample: the colour there, or nothing outside the icon's outline.
std::optional<Rgb> Sample(double x, double y) {
  constexpr double kHalf = 0.46, kBezel = 0.055;
  if (RoundedSquare(x, y, kHalf, 0.16) > 0) return std::nullopt;
  if (RoundedSquare(x, y, kHalf - kBezel, 0.11) > 0) {
    // The bezel, a little lighter at the top.
    return Mix(Rgb{0.26, 0.27, 0.32}, Rgb{0.12, 0.12, 0.15}, y);
  }
  const double lo = 0.5 - (kHalf - kBezel), span = 2 * (kHalf - kBezel);
  return Screen((x - lo) / span, (y - lo) / span);
}

uint8_t Byte(double value) {
  return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

}  // namespace

std::vector<uint8_t> RenderIcon(int size) {
  std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgb sum{0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) / size;
          const double y = (py + (sy + 0.5) / kSamples) / size;
          if (auto colour = Sample(x, y)) {
            sum = {sum.r + colour->r, sum.g + colour->g, sum.b + colour->b};
            ++covered;
          }
        }
      }
      uint8_t* out = &rgba[(size_t(py) * size_t(size) + size_t(px)) * 4];
      if (covered > 0) {
        out[0] = Byte(sum.r / covered);
        out[1] = Byte(sum.g / covered);
        out[2] = Byte(sum.b / covered);
      }
      out[3] = Byte(double(covered) / (kSamples * kSamples));
    }
  }
  return rgba;
}

}  // namespace palomire
