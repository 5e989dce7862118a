#pragma once

#include <optional>

namespace palomire {

// How a shiny ball is lit from the upper left, where the samples' sun is,
// seen from the front.
struct BallLight {
  double diffuse;    // 0..1
  double highlight;  // 0..1, the sun's reflection
};

// The light at the point (nx, ny) of the ball's disc, in radii from its
// centre (y down); nullopt outside the disc.
std::optional<BallLight> LightOnBall(double nx, double ny);

}  // namespace palomire
