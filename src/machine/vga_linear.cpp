// The card's linear modes: a frame buffer of width x height one-byte pixels,
// shown row by row from its first byte, beside the VGA's own planes.
#include <algorithm>
#include <bit>
#include <cstring>

#include "machine/vga.h"

namespace palomire {

LinearMode Vga::Linear() {
  std::lock_guard lock(mutex_);
  return linear_;
}

// The mode 13h registers stay as the base (its timing and 256-colour
// attribute settings); the extended registers choose the linear picture,
// which the scanout then shows instead of the planes.
void Vga::ResetToLinear(LinearMode mode) {
  std::lock_guard lock(mutex_);
  graphics_ = true;
  linear_ = mode;
  linear_memory_.assign(mode.bytes(), 0);  // the mode set clears what it shows
  dac_ = DefaultVgaPalette();
  Touch();
}

void Vga::LeaveLinear() {
  linear_ = {};
  linear_memory_ = {};  // a VGA mode shows none of it
}

void Vga::WriteLinearStores(uint32_t offset, const void* src, size_t width, size_t count) {
  static_assert(std::endian::native == std::endian::little);
  std::lock_guard lock(mutex_);
  const size_t total = width * count;
  const size_t size = linear_memory_.size();
  if (offset < size) {
    std::memcpy(linear_memory_.data() + offset, src, std::min(total, size - offset));
  }
  (width == 4 ? stores_.dwords : width == 2 ? stores_.words : stores_.bytes) += count;
  Touch();
}

void Vga::WriteLinear32(uint32_t offset, const uint32_t* src, size_t count) {
  WriteLinearStores(offset, src, 4, count);
}

void Vga::WriteLinear16(uint32_t offset, const uint16_t* src, size_t count) {
  WriteLinearStores(offset, src, 2, count);
}

void Vga::WriteLinear8(uint32_t offset, const uint8_t* src, size_t count) {
  WriteLinearStores(offset, src, 1, count);
}

uint8_t Vga::ReadLinear(uint32_t offset) {
  std::lock_guard lock(mutex_);
  return offset < linear_memory_.size() ? linear_memory_[offset] : 0;
}

void Vga::ScanoutLinear(ScanoutImage& out) const {
  out.width = linear_.width;
  out.height = linear_.height;
  if (out.pixels.size() < linear_.bytes()) out.pixels.resize(linear_.bytes());
  std::memcpy(out.pixels.data(), linear_memory_.data(), linear_.bytes());
}

}  // namespace palomire
