#pragma once

#include <cstdint>
#include <vector>

// The application icon: a rounded screen showing a shaded ball over a
// checkered floor under a rainbow, the samples' scene at a glance.
namespace palomire {

// The icon at size x size pixels, 8-bit RGBA row by row, antialiased; the
// corners outside the screen's rounded outline are transparent.
std::vector<uint8_t> RenderIcon(int size);

}  // namespace palomire
