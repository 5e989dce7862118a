#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Chunk data (without the 6-byte chunk header) for the chunk kinds the encoder
// writes. Pictures are `width` pixels wide (320 unless said), row by row; their
// height is their pixel count / width.
namespace palomire {

// BYTE_RUN: every row as a packet count byte and packets; runs of three or more
// equal pixels as runs (at most 127), the rest as literals (at most 128). A
// wide row that would need more than 255 packets is written in literals of
// 128 alone, so its packet count still holds.
std::vector<uint8_t> EncodeByteRun(std::span<const uint8_t> pixels, int width = 320);

// FLI_COPY: the pixels as they stand.
std::vector<uint8_t> EncodeFliCopy(std::span<const uint8_t> pixels, int width = 320);

// COLOR_64 / COLOR_256 packets giving `values` (components as stored: 0-63 or
// 0-255): only the entries that differ from `previous`, every entry when
// `previous` is null. Runs of changed entries become packets; a run of 256 is
// written with colour count 0.
std::vector<uint8_t> EncodeColorData(const std::array<uint8_t, 768>& values,
                                     const std::array<uint8_t, 768>* previous);

// DELTA_FLI turning `previous` into `next` (same size): the lines from the first
// to the last changed one; every packet starts at a changed pixel, and a skip
// past 255 pixels starts with a packet of skip 255 and size 0 (two bytes, no
// data byte). A wide line that would need more than 255 packets is written
// as copies from its first to its last change. Empty when nothing changed.
std::vector<uint8_t> EncodeByteDelta(std::span<const uint8_t> previous,
                                     std::span<const uint8_t> next, int width = 320);

// DELTA_FLC turning `previous` into `next` (same size): line-skip words for
// unchanged lines, packets of pixel pairs at even positions, each starting at a
// changed pair, except that a skip past 254 pixels starts with a packet of skip
// 254 copying the unchanged pair there. Never writes a packet whose count byte
// is 0. In a row of odd width the last pair starts at the last pixel, and its
// second pixel, past the row, is the next row's first (the picture's last
// pixel again on the last row): readers that drop what passes a row, and those
// that run on into the next one, both show the new picture. Empty when
// nothing changed.
std::vector<uint8_t> EncodeWordDelta(std::span<const uint8_t> previous,
                                     std::span<const uint8_t> next, int width = 320);

}  // namespace palomire
