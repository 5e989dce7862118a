#include <cstddef>
#include <stdexcept>

#include "encode/chunk_encoders.h"
#include "encode/flic_format.h"

namespace palomire {
namespace {

constexpr size_t kMaxRun = 127;
constexpr size_t kMaxLiteral = 128;
constexpr size_t kMinRun = 3;

// Equal pixels from `from`, at most `limit`.
size_t RunLength(const uint8_t* row, size_t from, size_t end, size_t limit) {
  size_t n = 1;
  while (from + n < end && n < limit && row[from + n] == row[from]) ++n;
  return n;
}

// Appends one row's packet count and packets. Packets never pass the row's end.
void EncodeRow(const uint8_t* row, std::vector<uint8_t>& out) {
  const size_t count_at = out.size();
  out.push_back(0);
  unsigned packets = 0;
  size_t x = 0;
  while (x < size_t(flic::kWidth)) {
    const size_t run = RunLength(row, x, flic::kWidth, kMaxRun);
    if (run >= kMinRun) {
      out.push_back(uint8_t(run));
      out.push_back(row[x]);
      x += run;
    } else {
      // A literal up to the next run worth its own packet.
      size_t end = x + 1;
      while (end < size_t(flic::kWidth) && end - x < kMaxLiteral &&
             RunLength(row, end, flic::kWidth, kMinRun) < kMinRun) {
        ++end;
      }
      out.push_back(uint8_t(-int(end - x)));
      out.insert(out.end(), row + x, row + end);
      x = end;
    }
    ++packets;
  }
  // Each packet covers at least one pixel and two neighbouring packets at least
  // four, so a 320-pixel row needs far fewer than 256.
  out[count_at] = uint8_t(packets);
}

void CheckPicture(std::span<const uint8_t> pixels) {
  if (pixels.empty() || pixels.size() % flic::kWidth != 0) {
    throw std::invalid_argument("picture size is not a whole number of 320-pixel rows");
  }
}

}  // namespace

std::vector<uint8_t> EncodeByteRun(std::span<const uint8_t> pixels) {
  CheckPicture(pixels);
  std::vector<uint8_t> out;
  out.reserve(pixels.size() / 2);
  for (size_t row = 0; row < pixels.size(); row += flic::kWidth) EncodeRow(&pixels[row], out);
  return out;
}

std::vector<uint8_t> EncodeFliCopy(std::span<const uint8_t> pixels) {
  CheckPicture(pixels);
  return std::vector<uint8_t>(pixels.begin(), pixels.end());
}

}  // namespace palomire
