#include "encode/flic_encoder.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "encode/flic_writer.h"

namespace palomire {
namespace {

constexpr int kMaxFliTicks = 0xFFFF;

}  // namespace

int MaxSpeedMs(FlicKind kind) {
  // The largest speed that rounds to 65535 ticks of 1/70 s.
  if (kind == FlicKind::kFli) return (kMaxFliTicks * 1000 + 499) / 70;
  return std::numeric_limits<int32_t>::max();
}

uint16_t FliSpeedTicks(int speed_ms) {
  if (speed_ms < 0 || speed_ms > MaxSpeedMs(FlicKind::kFli)) {
    throw std::out_of_range("FLI speed outside 0 to 936221 ms");
  }
  if (speed_ms == 0) return 0;
  const long long ticks = (static_cast<long long>(speed_ms) * 70 + 500) / 1000;
  return uint16_t(std::max<long long>(ticks, 1));
}

std::vector<uint8_t> EncodeFlic(std::span<const IndexedFrame> frames, FlicKind kind, int speed_ms) {
  FlicWriter writer(kind, speed_ms);
  std::vector<uint8_t> out(flic::kHeaderBytes);
  for (const IndexedFrame& frame : frames) {
    const std::vector<uint8_t> record = writer.AddFrame(frame);
    out.insert(out.end(), record.begin(), record.end());
  }
  const std::vector<uint8_t> ring = writer.Finish();
  out.insert(out.end(), ring.begin(), ring.end());
  const std::array<uint8_t, flic::kHeaderBytes> header = writer.Header();
  std::copy(header.begin(), header.end(), out.begin());
  return out;
}

}  // namespace palomire
