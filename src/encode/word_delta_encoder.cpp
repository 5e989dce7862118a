#include <algorithm>
#include <cstddef>

#include "encode/chunk_encoders.h"
#include "encode/delta_rows.h"
#include "encode/flic_format.h"

namespace palomire {
namespace {

// The line is handled in pixel pairs at even positions, so no packet passes
// the end of a row of even width and no row needs a last-pixel word (which
// readers place differently at odd widths); in a row of odd width the last
// pair's second pixel lies past the row.
constexpr size_t kMaxSkipPairs = 127;  // 254 pixels: the largest even skip byte
constexpr size_t kMaxCopy = 127;
constexpr size_t kMaxRepeat = 128;
// A repeat packet is 4 bytes: it beats copying from 2 equal pairs on, and
// inside a copy from 3 on.
constexpr size_t kMinRepeat = 2;
constexpr size_t kMinRepeatInCopy = 3;
// An unchanged pair inside a copy costs 2 bytes, as much as a new packet.
constexpr size_t kMinGap = 2;
constexpr size_t kMaxSkipLines = 16384;

struct PairLine {
  const uint8_t* old_row;
  const uint8_t* new_row;
  size_t width;
  uint8_t past_row;  // the new value written past a row of odd width

  size_t Pairs() const { return (width + 1) / 2; }
  uint8_t New(size_t x) const { return x < width ? new_row[x] : past_row; }
  bool Changed(size_t k) const {
    const size_t x = 2 * k;
    return old_row[x] != new_row[x] || (x + 1 < width && old_row[x + 1] != new_row[x + 1]);
  }
  bool SamePair(size_t a, size_t b) const {
    return New(2 * a) == New(2 * b) && New(2 * a + 1) == New(2 * b + 1);
  }
  size_t FirstChange(size_t from) const {
    while (from < Pairs() && !Changed(from)) ++from;
    return from;
  }
  size_t Repeat(size_t from, size_t limit) const {
    size_t n = 1;
    while (from + n < Pairs() && n < limit && SamePair(from, from + n)) ++n;
    return n;
  }
  bool EndsCopy(size_t k) const {
    size_t gap = 0;
    while (k + gap < Pairs() && gap < kMinGap && !Changed(k + gap)) ++gap;
    if (gap == kMinGap || k + gap == Pairs()) return true;
    return Repeat(k, kMinRepeatInCopy) >= kMinRepeatInCopy;
  }
  void PutPairs(size_t from, size_t end, std::vector<uint8_t>& out) const {
    for (size_t x = 2 * from; x < 2 * end; ++x) out.push_back(New(x));
  }
};

// Appends one line's packet count word and packets.
void EncodeLine(const PairLine& line, std::vector<uint8_t>& out) {
  const size_t count_at = out.size();
  flic::PutU16(out, 0);
  uint16_t packets = 0;
  size_t k = 0;  // where the decoder stands, in pairs
  for (size_t at = line.FirstChange(0); at < line.Pairs(); at = line.FirstChange(k)) {
    // Farther than one even skip byte reaches: skip 254 and copy the unchanged
    // pair there, 128 pairs in all, the form real files use and every reader
    // takes. (A count byte of 0 would do it in fewer bytes, but readers
    // disagree on what it means.)
    while (at - k > kMaxSkipPairs) {
      out.insert(out.end(), {uint8_t(2 * kMaxSkipPairs), 1});
      line.PutPairs(k + kMaxSkipPairs, k + kMaxSkipPairs + 1, out);
      k += kMaxSkipPairs + 1;
      ++packets;
    }
    out.push_back(uint8_t(2 * (at - k)));
    const size_t repeat = line.Repeat(at, kMaxRepeat);
    if (repeat >= kMinRepeat) {
      out.push_back(uint8_t(-int(repeat)));
      line.PutPairs(at, at + 1, out);
      k = at + repeat;
    } else {
      size_t end = at + 1;
      while (end < line.Pairs() && end - at < kMaxCopy && !line.EndsCopy(end)) ++end;
      out.push_back(uint8_t(end - at));
      line.PutPairs(at, end, out);
      k = end;
    }
    ++packets;
  }
  flic::StoreU16(&out[count_at], packets);
}

}  // namespace

std::vector<uint8_t> EncodeWordDelta(std::span<const uint8_t> previous,
                                     std::span<const uint8_t> next, int width) {
  const DeltaRows rows(previous, next, width);
  std::vector<uint8_t> out;
  flic::PutU16(out, 0);
  uint16_t lines = 0;
  size_t skipped = 0;  // unchanged lines since the last packet line
  for (size_t y = 0; y < rows.rows(); ++y) {
    if (!rows.RowChanged(y)) {
      ++skipped;
      continue;
    }
    for (; skipped > 0; skipped -= std::min(skipped, kMaxSkipLines)) {
      flic::PutU16(out, uint16_t(0x10000 - std::min(skipped, kMaxSkipLines)));
    }
    // Past a row of odd width: what a reader that runs on into the next row
    // finds there, the next row's first pixel; on the last row, anything.
    const uint8_t past_row = y + 1 < rows.rows() ? rows.new_row(y + 1)[0] : rows.new_row(y)[0];
    EncodeLine({rows.old_row(y), rows.new_row(y), rows.width, past_row}, out);
    ++lines;
  }
  // Unchanged lines at the bottom need no words: decoding ends with the count.
  if (lines == 0) return {};
  flic::StoreU16(out.data(), lines);
  return out;
}

}  // namespace palomire
