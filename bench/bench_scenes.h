#pragma once

#include <cstdint>
#include <vector>

#include "encode/flic_encoder.h"

// Deterministic animations shaped like real ones, for benchmarks: a textured
// background that stays, shaded balls that move over it, palette cycling, and
// optionally a block of noise redrawn every frame.
namespace palomire::bench {

struct SceneOptions {
  int height = 200;
  int width = 320;
  int frames = 120;
  int balls = 8;
  int noise_size = 0;     // side of the noise block, 0 for none
  int palette_every = 4;  // a palette change every this many frames
  uint32_t seed = 1;
};

std::vector<IndexedFrame> MakeScene(const SceneOptions& options);

// The files the benchmarks use when the project's samples are not there, and
// the large one they add: 320x400, many frames, noise in every frame.
std::vector<uint8_t> DemoLikeFli();
std::vector<uint8_t> TallLikeFlc();
std::vector<uint8_t> LargeNoisyFlc();
// 320x200 FLC, 122 frames: the GIF benchmark's file beside the samples.
std::vector<uint8_t> SceneFlc();
// Pictures of their own size, which palomire plays with --any-size: 640x480
// (a game intro's size), and the largest picture it plays, 2048x2048.
std::vector<uint8_t> Vga640Flc();
std::vector<uint8_t> LargestFlc();

}  // namespace palomire::bench
