#include "app/demo_scene.h"

#include "app/ball_light.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace palomire {
namespace {

constexpr int kWidth = 320;
constexpr double kWorldHeight = 240;  // 320x240 world units: the 4:3 picture
constexpr double kPi = 3.14159265358979323846;
constexpr double kHorizon = 160;  // where the floor meets the mountains

// Palette layout: flat areas take a few entries each, the balls a ramp of 16.
constexpr int kSky = 1;  // 32 bands, top to horizon
constexpr int kSkyBands = 32;
constexpr int kRainbow = 33;  // 16 bands, outer to inner; the cycled range
constexpr int kRainbowBands = 16;
constexpr int kSunCore = 49;
constexpr int kSunRim = 50;
constexpr int kCloud = 51;
constexpr int kCloudShade = 52;
constexpr int kFarMountain = 53;
constexpr int kSnow = 54;
constexpr int kNearMountainShade = 55;
constexpr int kNearMountainLit = 56;
constexpr int kHaze = 57;
constexpr int kFloor = 64;      // + 4 * fog level + 2 * tile colour + shadow
constexpr int kBallRamps = 80;  // + 16 * ball + shade level
constexpr int kShades = 16;

struct Rgb {
  double r, g, b;  // 6-bit units, 0..63
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, double s) {
  return {a.r * s, a.g * s, a.b * s};
}

// A fully saturated hue (0..1 around the colour circle), 6-bit.
Rgb Hue(double h) {
  const double x = h * 6;
  const int sector = int(x) % 6;
  const double f = x - std::floor(x);
  switch (sector) {
    case 0:
      return {63, 63 * f, 0};
    case 1:
      return {63 * (1 - f), 63, 0};
    case 2:
      return {0, 63, 63 * f};
    case 3:
      return {0, 63 * (1 - f), 63};
    case 4:
      return {63 * f, 0, 63};
    default:
      return {63, 0, 63 * (1 - f)};
  }
}

struct BallSpec {
  double contact_y;  // where it touches the floor
  double radius;
  double swing;  // horizontal amplitude about the middle
  double phase;  // of the swing, in loops
  int bounces;   // per loop
  double bounce_height;
  Rgb colour;
};

// Far to near, the order they are drawn in.
constexpr BallSpec kBalls[] = {
    {186, 9, 132, 0.71, 8, 44, {60, 44, 6}},
    {204, 13, 124, 0.37, 6, 58, {12, 48, 16}},
    {226, 17, 112, 0.00, 5, 72, {58, 10, 10}},
};
constexpr int kBallCount = 3;

struct CloudSpec {
  double start_x;
  double y;
  double scale;
};
constexpr CloudSpec kClouds[] = {{40, 34, 1.0}, {250, 72, 0.7}};
constexpr double kCloudLoop = 440;  // a cloud leaves on the right and comes back on the left

// Circles (x, y, radius) a cloud is made of, around its centre.
constexpr double kPuffs[][3] = {{-22, 4, 12}, {-8, -4, 16}, {10, -2, 14}, {24, 5, 10}, {0, 6, 12}};

struct Ball {
  double x, y;  // centre
  double contact_y;
  double radius;
  double lift;  // 0 on the floor, 1 at the top of the bounce
};

struct Cloud {
  double x, y, scale;
};

// Where everything moving is at time t (0..1 of the loop).
struct Scene {
  std::array<Ball, kBallCount> balls;
  std::array<Cloud, 2> clouds;
};

Scene SceneAt(double t) {
  Scene scene;
  for (int i = 0; i < kBallCount; ++i) {
    const BallSpec& params = kBalls[i];
    const double lift = std::fabs(std::sin(kPi * params.bounces * t));
    Ball& ball = scene.balls[size_t(i)];
    ball.x = 160 + params.swing * std::sin(2 * kPi * (t + params.phase));
    ball.y = params.contact_y - params.radius - params.bounce_height * lift;
    ball.contact_y = params.contact_y;
    ball.radius = params.radius;
    ball.lift = lift;
  }
  for (size_t i = 0; i < scene.clouds.size(); ++i) {
    const CloudSpec& params = kClouds[i];
    const double x = std::fmod(params.start_x + 60 + kCloudLoop * t, kCloudLoop) - 60;
    scene.clouds[i] = {x, params.y, params.scale};
  }
  return scene;
}

// The two ridgelines: sums of a few sines, fixed for the whole animation.
double FarRidge(double x) {
  return 112 + 9 * std::sin(0.021 * x + 1.0) + 6 * std::sin(0.047 * x + 2.3) +
         3 * std::sin(0.11 * x + 0.4) + 1.2 * std::sin(0.31 * x);
}

double NearRidge(double x) {
  return 136 + 7 * std::sin(0.026 * x + 4.1) + 5 * std::sin(0.063 * x + 0.7) +
         2 * std::sin(0.17 * x + 2.2) + 0.8 * std::sin(0.45 * x);
}

// A slope of the near range faces the sun (on the left) where the ridge rises
// to the right; only the broad sines count, so faces are wide, not stripes.
bool NearSlopeLit(double x) {
  return 7 * 0.026 * std::cos(0.026 * x + 4.1) + 5 * 0.063 * std::cos(0.063 * x + 0.7) < 0;
}

Rgb SkyColour(int band) {
  const Rgb top{6, 14, 38}, middle{20, 36, 58}, horizon{48, 54, 62};
  const double t = double(band) / (kSkyBands - 1);
  return t < 0.6 ? Mix(top, middle, t / 0.6) : Mix(middle, horizon, (t - 0.6) / 0.4);
}

std::array<Rgb, 256> PaletteAt(const DemoOptions& options, int index) {
  std::array<Rgb, 256> p{};
  for (int i = 0; i < kSkyBands; ++i) p[size_t(kSky + i)] = SkyColour(i);
  const int cycle = options.palette_cycle ? std::min(index, PaletteCycleFrames(options)) : 0;
  for (int i = 0; i < kRainbowBands; ++i) {
    const int hue = (i + cycle) % kRainbowBands;
    p[size_t(kRainbow + i)] = Mix(Hue(double(hue) / kRainbowBands), SkyColour(12), 0.35);
  }
  p[kSunCore] = {63, 62, 48};
  p[kSunRim] = {63, 50, 24};
  p[kCloud] = {62, 62, 63};
  p[kCloudShade] = {46, 48, 56};
  p[kFarMountain] = {26, 32, 46};
  p[kSnow] = {56, 58, 62};
  p[kNearMountainShade] = {12, 24, 20};
  p[kNearMountainLit] = {20, 34, 24};
  p[kHaze] = {40, 44, 50};
  // Floor tiles fade into the haze with distance; a shadow darkens each.
  const Rgb tiles[2] = {{56, 50, 38}, {22, 30, 40}};
  for (int fog = 0; fog < 3; ++fog) {
    for (int tile = 0; tile < 2; ++tile) {
      const Rgb lit = Mix(tiles[tile], p[kHaze], 0.25 * fog);
      p[size_t(kFloor + 4 * fog + 2 * tile)] = lit;
      p[size_t(kFloor + 4 * fog + 2 * tile + 1)] = Scale(lit, 0.55);
    }
  }
  // Balls: dark to full colour, then to white for the highlight.
  for (int b = 0; b < kBallCount; ++b) {
    const Rgb base = kBalls[b].colour;
    for (int s = 0; s < kShades; ++s) {
      const double t = double(s) / (kShades - 1);
      p[size_t(kBallRamps + kShades * b + s)] = t < 0.7 ? Mix(Scale(base, 0.15), base, t / 0.7)
                                                        : Mix(base, {63, 63, 63}, (t - 0.7) / 0.3);
    }
  }
  return p;
}

bool InCloud(const Cloud& cloud, double x, double y) {
  for (const auto& puff : kPuffs) {
    const double dx = x - (cloud.x + puff[0] * cloud.scale);
    const double dy = y - (cloud.y + puff[1] * cloud.scale);
    const double r = puff[2] * cloud.scale;
    if (dx * dx + dy * dy < r * r) return true;
  }
  return false;
}

// Sky, rainbow, sun and clouds above the mountains.
int SkyAt(const Scene& scene, double x, double y) {
  for (const Cloud& cloud : scene.clouds) {
    if (InCloud(cloud, x, y)) return y > cloud.y + 5 * cloud.scale ? kCloudShade : kCloud;
  }
  const double sun = std::hypot(x - 64, y - 46);
  if (sun < 16) return kSunCore;
  if (sun < 19) return kSunRim;
  const double arc = 150 - std::hypot(x - 196, y - 178);
  constexpr double kBandWidth = 2.6;
  if (arc >= 0 && arc < kBandWidth * kRainbowBands) return kRainbow + int(arc / kBandWidth);
  return kSky + std::min(int(y / kHorizon * kSkyBands), kSkyBands - 1);
}

// The checkered floor in perspective, with the balls' shadows.
int FloorAt(const Scene& scene, double x, double y) {
  const double z = 400 / (y - kHorizon);  // distance of the floor seen at this line
  const int fog = z < 14 ? 0 : z < 24 ? 1 : z < 36 ? 2 : 3;
  if (fog == 3) return kHaze;
  const double u = (x - 160) * z / 200;
  const int tile = (int(std::floor(u)) + int(std::floor(z / 1.5))) & 1;
  int shadow = 0;
  for (const Ball& ball : scene.balls) {
    const double rx = ball.radius * (1.15 - 0.55 * ball.lift);
    const double ry = rx * 0.28;
    const double dx = (x - ball.x) / rx, dy = (y - ball.contact_y) / ry;
    if (dx * dx + dy * dy < 1) shadow = 1;
  }
  return kFloor + 4 * fog + 2 * tile + shadow;
}

// A ball's shade at a point, or -1 outside it: diffuse and a highlight from
// the upper left, where the sun is.
int BallAt(const Ball& ball, int ramp, double x, double y) {
  const auto on_ball = LightOnBall((x - ball.x) / ball.radius, (y - ball.y) / ball.radius);
  if (!on_ball) return -1;
  const double light = 0.08 + 0.72 * on_ball->diffuse + 0.5 * on_ball->highlight;
  return kBallRamps + kShades * ramp + std::clamp(int(light * kShades), 0, kShades - 1);
}

}  // namespace

int PaletteCycleFrames(const DemoOptions& options) {
  return options.frames * 2 / 3 / kRainbowBands * kRainbowBands;
}

IndexedFrame RenderDemoFrame(const DemoOptions& options, int index) {
  if (options.height != 200 && options.height != 400) {
    throw std::invalid_argument("the height must be 200 or 400");
  }
  if (options.frames < 1 || index < 0 || index >= options.frames) {
    throw std::invalid_argument("no such frame");
  }
  const Scene scene = SceneAt(double(index) / options.frames);
  std::array<double, kWidth> far{}, near{};
  std::array<bool, kWidth> lit{};
  for (int x = 0; x < kWidth; ++x) {
    const double wx = x + 0.5;
    far[size_t(x)] = FarRidge(wx);
    near[size_t(x)] = NearRidge(wx);
    lit[size_t(x)] = NearSlopeLit(wx);
  }

  IndexedFrame frame;
  frame.height = options.height;
  frame.pixels.resize(size_t(kWidth) * size_t(options.height));
  const double row_height = kWorldHeight / options.height;
  for (int y = 0; y < options.height; ++y) {
    const double wy = (y + 0.5) * row_height;
    for (int x = 0; x < kWidth; ++x) {
      const double wx = x + 0.5;
      int colour;
      if (wy >= kHorizon) {
        colour = FloorAt(scene, wx, wy);
      } else if (wy >= near[size_t(x)]) {
        colour = lit[size_t(x)] ? kNearMountainLit : kNearMountainShade;
      } else if (wy >= far[size_t(x)]) {
        colour = wy < 106 ? kSnow : kFarMountain;
      } else {
        colour = SkyAt(scene, wx, wy);
      }
      for (int b = 0; b < kBallCount; ++b) {
        const int shade = BallAt(scene.balls[size_t(b)], b, wx, wy);
        if (shade >= 0) colour = shade;
      }
      frame.pixels[size_t(y) * kWidth + size_t(x)] = uint8_t(colour);
    }
  }

  const std::array<Rgb, 256> palette = PaletteAt(options, index);
  for (size_t i = 0; i < palette.size(); ++i) {
    const double c[3] = {palette[i].r, palette[i].g, palette[i].b};
    for (size_t k = 0; k < 3; ++k) {
      const int v = std::clamp(int(std::lround(c[k])), 0, 63);
      frame.palette[3 * i + k] = uint8_t(v << 2 | v >> 4);  // as the DAC's scanout widens it
    }
  }
  return frame;
}

}  // namespace palomire
