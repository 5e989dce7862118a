#include "app/ball_light.h"

#include <algorithm>
#include <cmath>

namespace palomire {

std::optional<BallLight> LightOnBall(double nx, double ny) {
  const double r2 = nx * nx + ny * ny;
  if (r2 >= 1) return std::nullopt;
  const double nz = std::sqrt(1 - r2);
  const double lx = -0.55, ly = -0.65, lz = 0.52;
  const double ln = std::sqrt(lx * lx + ly * ly + lz * lz);
  const double diffuse = std::max(0.0, (nx * lx + ny * ly + nz * lz) / ln);
  // Half vector between the light and the viewer (0, 0, 1).
  const double hx = lx / ln, hy = ly / ln, hz = lz / ln + 1;
  const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
  const double highlight = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hn), 24);
  return BallLight{diffuse, highlight};
}

}  // namespace palomire
