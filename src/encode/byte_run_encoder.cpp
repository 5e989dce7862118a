#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "encode/chunk_encoders.h"
#include "encode/flic_format.h"

namespace palomire {
namespace {

constexpr size_t kMaxRun = 127;
constexpr size_t kMaxLiteral = 128;
constexpr size_t kMinRun = 3;
constexpr unsigned kMaxPackets = 255;  // the packet count is one byte

// Equal pixels from `from`, at most `limit`.
size_t RunLength(const uint8_t* row, size_t from, size_t end, size_t limit) {
  size_t n = 1;
  while (from + n < end && n < limit && row[from + n] == row[from]) ++n;
  return n;
}

// Appends one row's packets and returns how many; they never pass the row's end.
unsigned EncodePackets(const uint8_t* row, size_t width, std::vector<uint8_t>& out) {
  unsigned packets = 0;
  size_t x = 0;
  while (x < width) {
    const size_t run = RunLength(row, x, width, kMaxRun);
    if (run >= kMinRun) {
      out.push_back(uint8_t(run));
      out.push_back(row[x]);
      x += run;
    } else {
      // A literal up to the next run worth its own packet.
      size_t end = x + 1;
      while (end < width && end - x < kMaxLiteral &&
             RunLength(row, end, width, kMinRun) < kMinRun) {
        ++end;
      }
      out.push_back(uint8_t(-int(end - x)));
      out.insert(out.end(), row + x, row + end);
      x = end;
    }
    ++packets;
  }
  return packets;
}

// Appends one row's packet count and packets. Each packet covers at least one
// pixel and two neighbouring packets at least four, so a 320-pixel row needs
// far fewer than 256; a wide one may not, and is then all literals.
void EncodeRow(const uint8_t* row, size_t width, std::vector<uint8_t>& out) {
  const size_t count_at = out.size();
  out.push_back(0);
  unsigned packets = EncodePackets(row, width, out);
  if (packets > kMaxPackets) {
    out.resize(count_at + 1);
    packets = 0;
    for (size_t x = 0; x < width; x += kMaxLiteral, ++packets) {
      const size_t end = std::min(width, x + kMaxLiteral);
      out.push_back(uint8_t(-int(end - x)));
      out.insert(out.end(), row + x, row + end);
    }
  }
  out[count_at] = uint8_t(packets);
}

void CheckPicture(std::span<const uint8_t> pixels, int width) {
  if (width < 1 || pixels.empty() || pixels.size() % size_t(width) != 0) {
    throw std::invalid_argument("picture size is not a whole number of " +
                                std::to_string(width) + "-pixel rows");
  }
}

}  // namespace

std::vector<uint8_t> EncodeByteRun(std::span<const uint8_t> pixels, int width) {
  CheckPicture(pixels, width);
  std::vector<uint8_t> out;
  out.reserve(pixels.size() / 2);
  const size_t row_bytes = size_t(width);
  for (size_t row = 0; row < pixels.size(); row += row_bytes) {
    EncodeRow(&pixels[row], row_bytes, out);
  }
  return out;
}

std::vector<uint8_t> EncodeFliCopy(std::span<const uint8_t> pixels, int width) {
  CheckPicture(pixels, width);
  return std::vector<uint8_t>(pixels.begin(), pixels.end());
}

}  // namespace palomire
