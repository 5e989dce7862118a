#include "machine/vga.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace palomire {

namespace {

constexpr std::array<uint8_t, 5> kMode13Sequencer = {0x03, 0x01, 0x0F, 0x00, 0x0E};
constexpr std::array<uint8_t, 25> kMode13Crtc = {
    0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
constexpr std::array<uint8_t, 9> kMode13Graphics = {0x00, 0x00, 0x00, 0x00, 0x00,
                                                    0x40, 0x05, 0x0F, 0xFF};

constexpr uint32_t kSegmentMask = 0xFFFF;

}  // namespace

void Vga::WritePort(uint16_t port, uint8_t value) {
  std::lock_guard lock(mutex_);
  switch (port) {
    case kSequencerIndexPort:
      seq_index_ = value;
      return;
    case kSequencerDataPort:
      seq_[seq_index_ & 7] = value;
      break;
    case kCrtcIndexPort:
      crtc_index_ = value;
      return;
    case kCrtcDataPort:
      crtc_[crtc_index_ & 31] = value;
      break;
    case kGraphicsIndexPort:
      gc_index_ = value;
      return;
    case kGraphicsDataPort:
      gc_[gc_index_ & 15] = value;
      break;
    default:
      return;
  }
  Touch();
}

uint8_t Vga::ReadPort(uint16_t port) {
  std::lock_guard lock(mutex_);
  switch (port) {
    case kSequencerIndexPort:
      return seq_index_;
    case kSequencerDataPort:
      return seq_[seq_index_ & 7];
    case kCrtcIndexPort:
      return crtc_index_;
    case kCrtcDataPort:
      return crtc_[crtc_index_ & 31];
    case kGraphicsIndexPort:
      return gc_index_;
    case kGraphicsDataPort:
      return gc_[gc_index_ & 15];
    default:
      return 0xFF;
  }
}

// Chain-4 sends CPU byte A to plane A mod 4 at plane offset A div 4, which is
// index A of the interleaved store; without it the byte goes to offset A of
// every plane enabled in the Map Mask.
void Vga::WriteByteLocked(uint32_t offset, uint8_t value) {
  offset &= kSegmentMask;
  const uint8_t mask = seq_[kSeqMapMask];
  if (seq_[kSeqMemoryMode] & 0x08) {
    if (mask & (1u << (offset & 3))) memory_[offset] = value;
    return;
  }
  uint8_t* cell = &memory_[4 * size_t{offset}];
  for (int p = 0; p < 4; ++p) {
    if (mask & (1u << p)) cell[p] = value;
  }
}

// `count` stores of `width` bytes each (1, 2 or 4). The VGA takes a wider
// store as its bytes, lowest address first, which is the order of the
// little-endian host's memory.
void Vga::WriteStores(uint32_t offset, const void* src, size_t width, size_t count) {
  static_assert(std::endian::native == std::endian::little);
  const auto* bytes = static_cast<const uint8_t*>(src);
  const size_t total = width * count;
  std::lock_guard lock(mutex_);
  offset &= kSegmentMask;
  const bool chained_all = (seq_[kSeqMemoryMode] & 0x08) && (seq_[kSeqMapMask] & 0x0F) == 0x0F;
  if (chained_all && offset + total <= kPlaneBytes) {
    std::memcpy(&memory_[offset], bytes, total);
  } else {
    for (size_t i = 0; i < total; ++i) WriteByteLocked(offset + uint32_t(i), bytes[i]);
  }
  (width == 4 ? stores_.dwords : width == 2 ? stores_.words : stores_.bytes) += count;
  Touch();
}

void Vga::WriteBytes(uint32_t offset, const uint8_t* src, size_t count) {
  WriteStores(offset, src, 1, count);
}

void Vga::Write16(uint32_t offset, const uint16_t* src, size_t count) {
  WriteStores(offset, src, 2, count);
}

void Vga::Write32(uint32_t offset, const uint32_t* src, size_t count) {
  WriteStores(offset, src, 4, count);
}

void Vga::WriteStrided(uint32_t offset, const uint8_t* src, size_t stride, size_t count) {
  std::lock_guard lock(mutex_);
  WriteStridedLocked(offset, src, stride, count);
  stores_.bytes += count;
  Touch();
}

void Vga::WriteStridedLocked(uint32_t offset, const uint8_t* src, size_t stride, size_t count) {
  offset &= kSegmentMask;
  const uint8_t mask = seq_[kSeqMapMask] & 0x0F;
  const bool unchained = !(seq_[kSeqMemoryMode] & 0x08);
  if (unchained && (mask == 1 || mask == 2 || mask == 4 || mask == 8) &&
      offset + count <= kPlaneBytes) {
    const int plane = mask == 1 ? 0 : mask == 2 ? 1 : mask == 4 ? 2 : 3;
    uint8_t* dst = &memory_[4 * size_t{offset} + plane];
    for (size_t i = 0; i < count; ++i) dst[4 * i] = src[stride * i];
  } else {
    for (size_t i = 0; i < count; ++i) WriteByteLocked(offset + uint32_t(i), src[stride * i]);
  }
}

// Unchained with plane 0 selected, the four plane writes of a group put
// source byte k at plane k mod 4, offset + k div 4: index 4 * offset + k of the
// interleaved store. Consecutive groups continue where the last one ended, so
// all of them together are one block copy.
void Vga::WritePlaneGroups(uint32_t offset, const uint8_t* src, uint32_t groups, size_t count) {
  std::lock_guard lock(mutex_);
  offset &= kSegmentMask;
  const bool unchained = !(seq_[kSeqMemoryMode] & 0x08);
  const size_t plane_bytes = size_t{groups} * count;
  if (unchained && (seq_[kSeqMapMask] & 0x0F) == 0x01 && offset + plane_bytes <= kPlaneBytes) {
    std::memcpy(&memory_[4 * size_t{offset}], src, 4 * plane_bytes);
  } else {
    for (uint32_t g = 0; g < groups; ++g) {
      const uint32_t group_offset = offset + uint32_t(g * count);
      const uint8_t* group_src = src + 4 * g * count;
      for (int plane = 0; plane < 4; ++plane) {
        if (plane > 0) seq_[kSeqMapMask] = uint8_t(1u << plane);
        WriteStridedLocked(group_offset, group_src + plane, 4, count);
      }
      seq_[kSeqMapMask] = 0x01;
    }
  }
  if (groups > 0) {
    seq_index_ = kSeqMapMask;
    seq_[kSeqMapMask] = 0x01;
  }
  stores_.bytes += 4 * plane_bytes;
  Touch();
}

Vga::MemoryStores Vga::Stores() {
  std::lock_guard lock(mutex_);
  return stores_;
}

uint8_t Vga::ReadPlane(int plane, uint32_t offset) {
  std::lock_guard lock(mutex_);
  return memory_[4 * size_t{offset & kSegmentMask} + (plane & 3)];
}

void Vga::LoadDac(int first, int count, const uint8_t* rgb) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i) {
    const int reg = (first + i) & 0xFF;
    for (int c = 0; c < 3; ++c) dac_[3 * reg + c] = rgb[3 * i + c] & 0x3F;  // 6-bit registers
  }
  Touch();
}

std::array<uint8_t, 768> Vga::Dac() {
  std::lock_guard lock(mutex_);
  return dac_;
}

void Vga::ResetToMode13() {
  std::lock_guard lock(mutex_);
  LeaveLinear();
  graphics_ = true;
  seq_.fill(0);
  crtc_.fill(0);
  gc_.fill(0);
  std::copy(kMode13Sequencer.begin(), kMode13Sequencer.end(), seq_.begin());
  std::copy(kMode13Crtc.begin(), kMode13Crtc.end(), crtc_.begin());
  std::copy(kMode13Graphics.begin(), kMode13Graphics.end(), gc_.begin());
  dac_ = DefaultVgaPalette();
  memory_.fill(0);
  Touch();
}

void Vga::ResetToText() {
  std::lock_guard lock(mutex_);
  LeaveLinear();
  graphics_ = false;
  seq_ = {0x03, 0x00, 0x03, 0x00, 0x02};
  crtc_[kCrtcMaxScanLine] = 0x4F;
  crtc_[kCrtcUnderline] = 0x1F;
  crtc_[kCrtcModeControl] = 0xA3;
  crtc_[kCrtcStartHigh] = crtc_[kCrtcStartLow] = 0;
  Touch();
}

void Vga::ClearMemory() {
  std::lock_guard lock(mutex_);
  memory_.fill(0);
  Touch();
}

uint8_t Vga::Sequencer(uint8_t index) {
  std::lock_guard lock(mutex_);
  return seq_[index & 7];
}

uint8_t Vga::Crtc(uint8_t index) {
  std::lock_guard lock(mutex_);
  return crtc_[index & 31];
}

uint8_t Vga::Graphics(uint8_t index) {
  std::lock_guard lock(mutex_);
  return gc_[index & 15];
}

// The CRTC walks memory addresses: `Offset` words per row, 4 pixels (one byte
// of each plane) per character clock. Doubleword and byte addressing scale the
// address as the hardware does; chain-4 storage divides it by four again, so
// mode 13h and the unchained 320x400 layout both read rows of 80 plane bytes.
void Vga::Scanout(ScanoutImage& out) {
  std::lock_guard lock(mutex_);
  out.dac = dac_;
  out.graphics = graphics_;
  out.square_pixels = linear_.on();
  if (!graphics_) {
    out.width = out.height = 0;
    return;
  }
  if (linear_.on()) {
    ScanoutLinear(out);
    return;
  }
  const int chars = crtc_[kCrtcHorizontalDisplayEnd] + 1;
  const int width = std::min(4 * chars, ScanoutImage::kMaxVgaWidth);
  const int overflow = crtc_[kCrtcOverflow];
  const int scan_lines =
      (crtc_[kCrtcVerticalDisplayEnd] | ((overflow >> 1) & 1) << 8 | ((overflow >> 6) & 1) << 9) +
      1;
  int lines_per_row = (crtc_[kCrtcMaxScanLine] & 0x1F) + 1;
  if (crtc_[kCrtcMaxScanLine] & 0x80) lines_per_row *= 2;
  const int height = std::min(scan_lines / lines_per_row, ScanoutImage::kMaxVgaHeight);
  const uint32_t start = uint32_t{crtc_[kCrtcStartHigh]} << 8 | crtc_[kCrtcStartLow];
  const uint32_t row_words = crtc_[kCrtcOffset];
  const int shift = (crtc_[kCrtcUnderline] & 0x40) ? 2 : (crtc_[kCrtcModeControl] & 0x40) ? 0 : 1;
  const int chain_shift = (seq_[kSeqMemoryMode] & 0x08) ? 2 : 0;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y) {
    const uint32_t row_address = start + uint32_t(y) * row_words * 2;
    uint8_t* dst = &out.pixels[size_t(y) * width];
    if (shift == chain_shift) {
      const uint32_t first = row_address & kSegmentMask;
      if (first + uint32_t(chars) <= kPlaneBytes) {
        std::memcpy(dst, &memory_[4 * size_t{first}], size_t(width));
        continue;
      }
    }
    for (int x = 0; x < width; ++x) {
      const uint32_t address = row_address + uint32_t(x / 4);
      const uint32_t plane_offset = ((address << shift) >> chain_shift) & kSegmentMask;
      dst[x] = memory_[4 * size_t{plane_offset} + (x & 3)];
    }
  }
}

std::array<uint8_t, 768> DefaultVgaPalette() {
  std::array<uint8_t, 768> p{};
  auto set = [&p](int i, int r, int g, int b) {
    p[3 * i] = uint8_t(r);
    p[3 * i + 1] = uint8_t(g);
    p[3 * i + 2] = uint8_t(b);
  };
  // 0-15: the sixteen text colours.
  constexpr int kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                               {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                               {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                               {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) set(i, kEga[i][0], kEga[i][1], kEga[i][2]);
  // 16-31: a grey ramp.
  constexpr int kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, kGrey[i], kGrey[i], kGrey[i]);
  // 32-247: nine hue wheels of 24 colours (three intensities, three saturations),
  // each level set running from the low to the high component value.
  constexpr int kLevels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                 {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                 {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  int i = 32;
  for (const auto& l : kLevels) {
    const int lo = l[0], hi = l[4];
    for (int k = 0; k <= 4; ++k) set(i++, l[k], lo, hi);  // blue to magenta
    for (int k = 3; k >= 1; --k) set(i++, hi, lo, l[k]);  // magenta to red
    for (int k = 0; k <= 4; ++k) set(i++, hi, l[k], lo);  // red to yellow
    for (int k = 3; k >= 1; --k) set(i++, l[k], hi, lo);  // yellow to green
    for (int k = 0; k <= 4; ++k) set(i++, lo, hi, l[k]);  // green to cyan
    for (int k = 3; k >= 1; --k) set(i++, lo, l[k], hi);  // cyan to blue
  }
  // 248-255 stay black.
  return p;
}

}  // namespace palomire
