#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/record_harness.h"

// Golden per-frame checksums: one line per recorded picture, so a change in
// one frame's picture or palette shows as a one-line difference.
namespace palomire::samples_test {

// FNV-1a, 64 bits.
uint64_t Fnv1a64(std::span<const uint8_t> bytes);

// "pass P frame F: WxH picture <hash> palette <hash>" for every picture of a
// recording of whole passes of `frames_per_pass` frames each; the picture hash
// covers the palette indices, the palette hash the DAC's 6-bit registers.
std::vector<std::string> ChecksumLines(const testing::Recording& recording, int frames_per_pass);

// The lines of a text file; empty when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path);
// False when the file cannot be written.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace palomire::samples_test
