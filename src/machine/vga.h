#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace palomire {

// What the monitor shows: the pixels of one scanout as palette indices, rows
// of `width` one after the other, and the DAC as it stood (6-bit registers).
// The pixels have room for the largest VGA picture from the start; a linear
// mode's larger picture makes room for itself at its first scanout.
struct ScanoutImage {
  static constexpr int kMaxVgaWidth = 360;
  static constexpr int kMaxVgaHeight = 480;
  int width = 0;
  int height = 0;
  bool graphics = false;  // false in a text mode: nothing to show
  // The VGA's modes fill a 4:3 picture whatever their pixel count (320x200
  // and 320x400 alike); a linear mode's pixels are square.
  bool square_pixels = false;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kMaxVgaWidth) * kMaxVgaHeight);
  std::array<uint8_t, 768> dac{};
};

// A 256-colour mode with a linear frame buffer, as the card's video
// extension sets it: `width` x `height` one-byte pixels, row-major, rows
// `width` bytes apart; 0 x 0 in the VGA's own modes.
struct LinearMode {
  int width = 0;
  int height = 0;
  bool on() const { return width > 0; }
  size_t bytes() const { return size_t(width) * size_t(height); }
  friend bool operator==(const LinearMode&, const LinearMode&) = default;
};

// The VGA: four 64 KiB planes, the Sequencer, CRTC and Graphics Controller
// registers, and the DAC. Planes are stored interleaved (plane p, offset o at
// 4 * o + p), so both chained mode 13h and the unchained 320x400 layout are
// linear in `memory_`. Every access takes the lock: the host's scanout runs on
// another thread and may tear, but never races.
//
// The card is one of the later VGA-compatible ones: beside the VGA's modes it
// has 256-colour modes with a linear frame buffer, one for every size that
// fits its video memory (at most kMaxLinearSide pixels each way), which its
// BIOS's video extension sets. Its video memory is backed only as far as the
// mode in use shows it.
class Vga {
 public:
  static constexpr size_t kPlaneBytes = 65536;
  static constexpr size_t kVideoMemoryBytes = size_t{4} << 20;
  static constexpr int kMaxLinearSide = 4096;
  static constexpr uint16_t kSequencerIndexPort = 0x3C4;
  static constexpr uint16_t kSequencerDataPort = 0x3C5;
  static constexpr uint16_t kCrtcIndexPort = 0x3D4;
  static constexpr uint16_t kCrtcDataPort = 0x3D5;
  static constexpr uint16_t kGraphicsIndexPort = 0x3CE;
  static constexpr uint16_t kGraphicsDataPort = 0x3CF;

  // Sequencer registers.
  static constexpr uint8_t kSeqMapMask = 0x02;     // planes a CPU write reaches
  static constexpr uint8_t kSeqMemoryMode = 0x04;  // bit 3: chain-4
  // CRTC registers.
  static constexpr uint8_t kCrtcHorizontalDisplayEnd = 0x01;  // characters per row - 1
  static constexpr uint8_t kCrtcOverflow = 0x07;  // bits 1, 6: vertical display end 8, 9
  static constexpr uint8_t kCrtcMaxScanLine =
      0x09;  // bits 0-4: scan lines per row - 1; bit 7: doubling
  static constexpr uint8_t kCrtcStartHigh = 0x0C;
  static constexpr uint8_t kCrtcStartLow = 0x0D;
  static constexpr uint8_t kCrtcVerticalDisplayEnd = 0x12;
  static constexpr uint8_t kCrtcOffset = 0x13;       // words from one row to the next
  static constexpr uint8_t kCrtcUnderline = 0x14;    // bit 6: doubleword addressing
  static constexpr uint8_t kCrtcModeControl = 0x17;  // bit 6: byte (1) or word (0) addressing

  // Port access (index and data ports of the three register files).
  void WritePort(uint16_t port, uint8_t value);
  uint8_t ReadPort(uint16_t port);

  // CPU writes to segment A000h, through chain-4 or the Map Mask.
  void WriteBytes(uint32_t offset, const uint8_t* src, size_t count);
  // `count` byte writes at consecutive addresses, taking every `stride`-th source byte.
  void WriteStrided(uint32_t offset, const uint8_t* src, size_t stride, size_t count);
  // The loop of a planar copy as one service: `groups` groups one after
  // another, group g writing `count` bytes to each of the four planes at plane
  // offset `offset` + g * `count`, plane p taking every fourth byte from
  // src + 4 * g * `count` + p. In each group plane 0 goes through the Map Mask
  // as it stands, planes 1 to 3 are each selected first (Sequencer index 02h,
  // mask 1 << p), and plane 0 is selected again after plane 3. The result is
  // that of those register and memory writes one by one.
  void WritePlaneGroups(uint32_t offset, const uint8_t* src, uint32_t groups, size_t count);
  // `count` 16-bit stores at consecutive word addresses: each puts its low
  // byte at the address and its high byte after it.
  void Write16(uint32_t offset, const uint16_t* src, size_t count);
  // `count` 32-bit stores, lowest byte first.
  void Write32(uint32_t offset, const uint32_t* src, size_t count);
  uint8_t ReadPlane(int plane, uint32_t offset);

  // The CPU stores into video memory made so far, by width, as the write
  // services above count them: two copies that leave the same bytes can still
  // be told apart by the stores they made. Mode sets and ClearMemory are not
  // CPU stores.
  struct MemoryStores {
    uint64_t bytes = 0;
    uint64_t words = 0;
    uint64_t dwords = 0;
    friend bool operator==(const MemoryStores&, const MemoryStores&) = default;
  };
  MemoryStores Stores();

  // DAC: 256 registers of three 6-bit components.
  void LoadDac(int first, int count, const uint8_t* rgb);
  std::array<uint8_t, 768> Dac();

  // Whether the card has a linear mode of `width` x `height`.
  static constexpr bool OffersLinearMode(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxLinearSide && height <= kMaxLinearSide &&
           size_t(width) * size_t(height) <= kVideoMemoryBytes;
  }
  // The mode in use when it is a linear one; 0 x 0 otherwise.
  LinearMode Linear();
  // CPU stores into the linear frame buffer of the linear mode in use, at
  // byte `offset` from its start; stores past its end are lost.
  void WriteLinear32(uint32_t offset, const uint32_t* src, size_t count);
  void WriteLinear16(uint32_t offset, const uint16_t* src, size_t count);
  void WriteLinear8(uint32_t offset, const uint8_t* src, size_t count);
  uint8_t ReadLinear(uint32_t offset);

  // What the BIOS mode sets leave behind.
  void ResetToLinear(LinearMode mode);  // for a mode OffersLinearMode has
  void ResetToMode13();
  void ResetToText();
  void ClearMemory();

  uint8_t Sequencer(uint8_t index);
  uint8_t Crtc(uint8_t index);
  uint8_t Graphics(uint8_t index);

  // The picture derived from memory and registers, as the monitor would show it.
  void Scanout(ScanoutImage& out);
  // Bumped by every change of memory, registers or DAC: a host repaints only when it moved.
  uint64_t ChangeCount() const { return changes_.load(std::memory_order_acquire); }

 private:
  void WriteByteLocked(uint32_t offset, uint8_t value);
  void WriteStores(uint32_t offset, const void* src, size_t width, size_t count);
  void WriteStridedLocked(uint32_t offset, const uint8_t* src, size_t stride, size_t count);
  void WriteLinearStores(uint32_t offset, const void* src, size_t width, size_t count);
  void ScanoutLinear(ScanoutImage& out) const;
  void LeaveLinear();
  void Touch() { changes_.fetch_add(1, std::memory_order_release); }

  std::mutex mutex_;
  bool graphics_ = false;
  std::array<uint8_t, 4 * kPlaneBytes> memory_{};
  LinearMode linear_;                   // the card's extended mode registers
  std::vector<uint8_t> linear_memory_;  // its linear frame buffer, while one is shown
  uint8_t seq_index_ = 0;
  std::array<uint8_t, 8> seq_{};
  uint8_t crtc_index_ = 0;
  std::array<uint8_t, 32> crtc_{};
  uint8_t gc_index_ = 0;
  std::array<uint8_t, 16> gc_{};
  std::array<uint8_t, 768> dac_{};
  MemoryStores stores_;
  std::atomic<uint64_t> changes_{0};
};

// The standard VGA default palette that the BIOS loads with mode 13h.
std::array<uint8_t, 768> DefaultVgaPalette();

}  // namespace palomire
