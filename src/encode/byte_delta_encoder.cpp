#include <algorithm>
#include <cstddef>
#include <optional>

#include "encode/chunk_encoders.h"
#include "encode/delta_rows.h"
#include "encode/flic_format.h"

namespace palomire {
namespace {

constexpr size_t kMaxSkip = 255;
constexpr size_t kMaxCopy = 127;
constexpr size_t kMaxFill = 128;
// A fill packet is 3 bytes, so from 3 equal pixels on it beats copying them.
constexpr size_t kMinFill = 3;
// Inside a copy, equal pixels end it from this many on (a fill and a new copy
// packet cost 5 bytes more than the pixels themselves).
constexpr size_t kMinFillInCopy = 4;
// Unchanged pixels inside a copy cost a byte each, a new packet 2 bytes: a gap
// of 3 or more ends the copy.
constexpr size_t kMinGap = 3;
constexpr unsigned kMaxPackets = 255;  // the packet count is one byte

struct Line {
  const uint8_t* old_row;
  const uint8_t* new_row;
  size_t width;

  bool Changed(size_t x) const { return old_row[x] != new_row[x]; }
  size_t FirstChange(size_t from) const {
    while (from < width && !Changed(from)) ++from;
    return from;
  }
  size_t Fill(size_t from, size_t limit) const {
    size_t n = 1;
    while (from + n < width && n < limit && new_row[from + n] == new_row[from]) ++n;
    return n;
  }
  // True when a copy should stop before pixel x.
  bool EndsCopy(size_t x) const {
    size_t gap = 0;
    while (x + gap < width && gap < kMinGap && !Changed(x + gap)) ++gap;
    if (gap == kMinGap || x + gap == width) return true;
    return Fill(x, kMinFillInCopy) >= kMinFillInCopy;
  }
};

// Packets of skip 255 and size 0 until the skip from x to `at` fits a skip
// byte: they write nothing and carry no data byte, the form real files use
// for long skips, so readers that know those files read it.
unsigned LongSkips(size_t& x, size_t at, std::vector<uint8_t>& out) {
  unsigned packets = 0;
  while (at - x > kMaxSkip) {
    out.insert(out.end(), {uint8_t(kMaxSkip), 0});
    x += kMaxSkip;
    ++packets;
  }
  out.push_back(uint8_t(at - x));
  return packets;
}

// Appends one line's packets and returns how many; they never pass the row's end.
unsigned EncodePackets(const Line& line, std::vector<uint8_t>& out) {
  unsigned packets = 0;
  size_t x = 0;  // where the decoder stands
  for (size_t at = line.FirstChange(0); at < line.width; at = line.FirstChange(x)) {
    packets += LongSkips(x, at, out);
    const size_t fill = line.Fill(at, kMaxFill);
    if (fill >= kMinFill) {
      out.push_back(uint8_t(-int(fill)));
      out.push_back(line.new_row[at]);
      x = at + fill;
    } else {
      size_t end = at + 1;
      while (end < line.width && end - at < kMaxCopy && !line.EndsCopy(end)) ++end;
      out.push_back(uint8_t(end - at));
      out.insert(out.end(), line.new_row + at, line.new_row + end);
      x = end;
    }
    ++packets;
  }
  return packets;
}

// Appends one line's packet count and packets. Every packet but the long-skip
// ones ends at a changed pixel followed by a gap, a fill or a full copy: well
// under 256 packets in 320 pixels. A wider line that needs more is written as
// copies from its first change to its last.
void EncodeLine(const Line& line, std::vector<uint8_t>& out) {
  const size_t count_at = out.size();
  out.push_back(0);
  unsigned packets = EncodePackets(line, out);
  if (packets > kMaxPackets) {
    out.resize(count_at + 1);
    size_t last = line.width;
    while (!line.Changed(last - 1)) --last;
    const size_t first = line.FirstChange(0);
    size_t x = 0;
    packets = LongSkips(x, first, out);  // and the first copy's skip byte
    for (x = first; x < last; ++packets) {
      const size_t end = std::min(last, x + kMaxCopy);
      out.push_back(uint8_t(end - x));
      out.insert(out.end(), line.new_row + x, line.new_row + end);
      x = end;
      if (x < last) out.push_back(0);  // the next copy's skip byte
    }
  }
  out[count_at] = uint8_t(packets);
}

}  // namespace

std::vector<uint8_t> EncodeByteDelta(std::span<const uint8_t> previous,
                                     std::span<const uint8_t> next, int width) {
  const DeltaRows rows(previous, next, width);
  std::optional<size_t> first;
  size_t last = 0;
  for (size_t y = 0; y < rows.rows(); ++y) {
    if (!rows.RowChanged(y)) continue;
    if (!first) first = y;
    last = y;
  }
  if (!first) return {};

  std::vector<uint8_t> out;
  flic::PutU16(out, uint16_t(*first));
  flic::PutU16(out, uint16_t(last - *first + 1));
  for (size_t y = *first; y <= last; ++y) {
    EncodeLine({rows.old_row(y), rows.new_row(y), rows.width}, out);
  }
  return out;
}

}  // namespace palomire
