#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace palomire {

// Where a decoder stopped in its data: the bytes it used, and whether a read
// wanted more than the data held (it then stopped at the packet cut off).
struct DataEnd {
  size_t bytes_read = 0;
  bool ran_out = false;
};

// Reads a chunk's data in order without ever leaving its span. A read that
// wants more bytes than are left yields nothing (0, or an empty span) and makes
// the reader exhausted for good; decoders test `exhausted()` once per packet,
// before they write, so a packet cut off by the end of the data is never applied.
class ChunkReader {
 public:
  explicit ChunkReader(std::span<const uint8_t> data) : data_(data) {}

  bool exhausted() const { return exhausted_; }
  size_t position() const { return pos_; }
  DataEnd End() const { return {pos_, exhausted_}; }
  // Bytes not read yet.
  size_t left() const { return data_.size() - pos_; }

  // For a fast path that has checked its range once: the next `count` bytes
  // in place, or nullptr when fewer are left (the reader stays as it was);
  // then `Skip` past what was used of them.
  const uint8_t* Peek(size_t count) const {
    return !exhausted_ && count <= data_.size() - pos_ ? data_.data() + pos_ : nullptr;
  }
  void Skip(size_t count) { pos_ += count; }  // at most what Peek gave

  uint8_t U8() {
    if (!Fits(1)) return 0;
    return data_[pos_++];
  }
  int8_t S8() { return static_cast<int8_t>(U8()); }
  // Little-endian.
  uint16_t U16() {
    if (!Fits(2)) return 0;
    const uint16_t value = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return value;
  }
  // The next `count` bytes, in place.
  std::span<const uint8_t> Take(size_t count) {
    if (!Fits(count)) return {};
    const std::span<const uint8_t> bytes = data_.subspan(pos_, count);
    pos_ += count;
    return bytes;
  }

 private:
  bool Fits(size_t count) {
    if (!exhausted_ && count <= data_.size() - pos_) return true;
    exhausted_ = true;
    return false;
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool exhausted_ = false;
};

}  // namespace palomire
