#pragma once

#include <cstdint>
#include <string>

// Numbered frame files in a folder: DIR/00001.png, DIR/00002.png, ...
namespace palomire {

// The path of frame `number` (from 1) in `dir`.
std::string FramePath(const std::string& dir, uint64_t number);

// Whether `dir` holds a file named as a frame is (digits, then ".png"). A
// new set of frames written there would mix with the old one.
bool HoldsFrameFiles(const std::string& dir);

}  // namespace palomire
