#include "machine/twk256_driver.h"

#include <cstring>
#include <numeric>

#include "machine/vga.h"

namespace palomire {

namespace {

constexpr uint8_t kSignature[7] = {'T', 'W', 'K', 'B', 'G', 'I', 0x1A};
constexpr size_t kNameBytes = 8;
constexpr size_t kHeaderBytes = 20;

class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Has(size_t n) const { return bytes_.size() - pos_ >= n; }
  uint8_t U8() { return bytes_[pos_++]; }
  uint16_t U16() {
    const uint16_t v = uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  std::string Text(size_t n) {
    std::string s(reinterpret_cast<const char*>(&bytes_[pos_]), n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<DriverImage> DriverImage::Parse(std::span<const uint8_t> bytes, Error* error) {
  auto fail = [error](Error e) -> std::optional<DriverImage> {
    if (error != nullptr) *error = e;
    return std::nullopt;
  };
  if (bytes.size() < kHeaderBytes + 1 || std::memcmp(bytes.data(), kSignature, 7) != 0) {
    return fail(Error::kBadHeader);
  }
  if (bytes[7] != kMajorVersion || bytes[8] != kMinorVersion) return fail(Error::kBadVersion);
  const size_t size = size_t(bytes[17] | bytes[18] << 8);
  if (size < kHeaderBytes + 1 || size > bytes.size()) return fail(Error::kBadHeader);
  const auto image = bytes.first(size);
  if (std::accumulate(image.begin(), image.end(), 0u) % 256 != 0) return fail(Error::kBadHeader);

  DriverImage out;
  Cursor c(image.first(size - 1));
  c.Text(9);
  const std::string raw_name = c.Text(kNameBytes);
  out.name = raw_name.substr(0, raw_name.find('\0'));
  c.U16();
  const int mode_count = c.U8();
  for (int m = 0; m < mode_count; ++m) {
    if (!c.Has(1)) return fail(Error::kBadHeader);
    const size_t name_length = c.U8();
    if (!c.Has(name_length + 2)) return fail(Error::kBadHeader);
    DriverMode mode{c.Text(name_length), c.U8(), {}};
    const int operations = c.U8();
    for (int i = 0; i < operations; ++i) {
      if (!c.Has(1)) return fail(Error::kBadHeader);
      const auto kind = DriverOperation::Kind(c.U8());
      if (kind == DriverOperation::kIndexedPortWrite) {
        if (!c.Has(4)) return fail(Error::kBadHeader);
        DriverOperation op{kind};
        op.port = c.U16();
        op.index = c.U8();
        op.value = c.U8();
        mode.operations.push_back(op);
      } else if (kind == DriverOperation::kClearPlanes) {
        mode.operations.push_back({kind});
      } else {
        return fail(Error::kBadHeader);
      }
    }
    out.modes.push_back(std::move(mode));
  }
  if (error != nullptr) *error = Error::kNone;
  return out;
}

std::vector<uint8_t> DriverImage::Serialise() const {
  std::vector<uint8_t> b(kSignature, kSignature + 7);
  b.push_back(kMajorVersion);
  b.push_back(kMinorVersion);
  for (size_t i = 0; i < kNameBytes; ++i) b.push_back(i < name.size() ? uint8_t(name[i]) : 0);
  b.push_back(0);  // size, filled in below
  b.push_back(0);
  b.push_back(uint8_t(modes.size()));
  for (const DriverMode& mode : modes) {
    b.push_back(uint8_t(mode.name.size()));
    b.insert(b.end(), mode.name.begin(), mode.name.end());
    b.push_back(mode.base_bios_mode);
    b.push_back(uint8_t(mode.operations.size()));
    for (const DriverOperation& op : mode.operations) {
      b.push_back(op.kind);
      if (op.kind == DriverOperation::kIndexedPortWrite) {
        b.push_back(uint8_t(op.port));
        b.push_back(uint8_t(op.port >> 8));
        b.push_back(op.index);
        b.push_back(op.value);
      }
    }
  }
  const size_t size = b.size() + 1;
  b[17] = uint8_t(size);
  b[18] = uint8_t(size >> 8);
  const unsigned sum = std::accumulate(b.begin(), b.end(), 0u);
  b.push_back(uint8_t(256 - sum % 256));
  return b;
}

std::span<const uint8_t> Twk256DriverImage() {
  static const std::vector<uint8_t> image = [] {
    auto seq = [](uint8_t index, uint8_t value) {
      return DriverOperation{DriverOperation::kIndexedPortWrite, Vga::kSequencerIndexPort, index,
                             value};
    };
    auto crtc = [](uint8_t index, uint8_t value) {
      return DriverOperation{DriverOperation::kIndexedPortWrite, Vga::kCrtcIndexPort, index, value};
    };
    DriverImage twk;
    twk.name = "TWK256";
    twk.modes.push_back(
        DriverMode{"VGA Tweaked 320x400x256",
                   0x13,  // mode 13h timing and attribute settings as the base
                   {
                       seq(Vga::kSeqMemoryMode, 0x06),     // chain-4 off
                       crtc(Vga::kCrtcMaxScanLine, 0x40),  // no line doubling: 400 rows
                       crtc(Vga::kCrtcUnderline, 0x00),    // doubleword addressing off
                       crtc(Vga::kCrtcModeControl, 0xE3),  // byte addressing
                       crtc(Vga::kCrtcOffset, 0x28),       // 80 bytes a row in each plane
                       crtc(Vga::kCrtcStartHigh, 0x00),
                       crtc(Vga::kCrtcStartLow, 0x00),
                       seq(Vga::kSeqMapMask, 0x0F),
                       {DriverOperation::kClearPlanes},
                   }});
    return twk.Serialise();
  }();
  return image;
}

}  // namespace palomire
