#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

// Running the real player binary as a user would, for the host tests.
namespace palomire::testing {

// The colours of the test picture, as 0xRRGGBB.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF,
                   kYellow = 0xFFFF00;

// A one-frame animation of four quadrants (red, green / blue, white) with a
// yellow line a quarter of the way down: rows 50 of 200 or 100 and 101 of
// 400, so both heights show the same picture at 4:3. FLI for 200 lines,
// FLC for 400. `bad_second_frame` adds a frame whose type is wrong.
std::vector<uint8_t> QuadrantAnimation(int height, bool bad_second_frame = false);

// The quadrant animation with a second frame in which a 10x10 block of the
// white quadrant, from picture pixel (kBlinkX, kBlinkY) of 320x200, is black:
// it blinks while the animation plays.
constexpr int kBlinkX = 200, kBlinkY = 170;
std::vector<uint8_t> BlinkingQuadrants(int height);

// What the player says when the bad second frame of QuadrantAnimation ends
// it: the program's line, then palomire's naming the file `file`.
std::string BrokenFrameLines(const std::string& file);

// The colour at picture position (x, y) of a 320x200 quadrant picture.
uint32_t QuadrantColour(int x, int y);

// A one-frame FLC of a size of its own: quadrants red, green / blue, white,
// split at half the width and half the height, which --any-size plays.
std::vector<uint8_t> OwnSizeQuadrants(int width, int height);
uint32_t OwnSizeQuadrantColour(int x, int y, int width, int height);

// Whether process `pid` runs the program `path` and has a handler of its
// own for `signal` (from /proc): a child between fork and exec has the
// handlers of the test, a sanitizer's among them.
bool Catches(pid_t pid, const std::string& path, int signal);

// Runs a command to its end and returns its status, its output in `out`.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr,
        const std::vector<std::pair<std::string, std::string>>& set_env = {});

}  // namespace palomire::testing
