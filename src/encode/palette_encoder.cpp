#include <cstddef>

#include "encode/chunk_encoders.h"
#include "encode/flic_format.h"

namespace palomire {

std::vector<uint8_t> EncodeColorData(const std::array<uint8_t, 768>& values,
                                     const std::array<uint8_t, 768>* previous) {
  auto changed = [&](size_t entry) {
    if (previous == nullptr) return true;
    for (size_t c = 0; c < 3; ++c) {
      if (values[3 * entry + c] != (*previous)[3 * entry + c]) return true;
    }
    return false;
  };

  std::vector<uint8_t> out;
  flic::PutU16(out, 0);
  uint16_t packets = 0;
  size_t next = 0;  // the entry after the last packet's last colour
  size_t entry = 0;
  while (entry < 256) {
    if (!changed(entry)) {
      ++entry;
      continue;
    }
    // One packet per run of changed entries: an unchanged entry inside a packet
    // costs three bytes, a new packet only two.
    size_t end = entry + 1;
    while (end < 256 && changed(end)) ++end;
    out.push_back(uint8_t(entry - next));          // skip: below 256 as entry < 256
    out.push_back(uint8_t((end - entry) & 0xFF));  // 256 colours are written as 0
    out.insert(out.end(), values.begin() + 3 * entry, values.begin() + 3 * end);
    ++packets;
    next = end;
    entry = end;
  }
  flic::StoreU16(out.data(), packets);
  return out;
}

}  // namespace palomire
