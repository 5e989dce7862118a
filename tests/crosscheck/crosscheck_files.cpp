#include "crosscheck_files.h"

#include <cassert>
#include <random>

#include "encode/chunk_encoders.h"

namespace palomire::crosscheck {

constexpr int kWidth = flic::kWidth;

Bytes GradientPicture(int height, int width) {
  Bytes pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t((x / 4 + y) % 240);
    }
  }
  return pixels;
}

Bytes NoisePicture(int height, uint32_t seed, int width) {
  std::mt19937 rng(seed);
  Bytes pixels(size_t(width) * size_t(height));
  for (uint8_t& p : pixels) p = uint8_t(rng());
  return pixels;
}

Bytes RightEdgePicture(int height, int frame, int first_line) {
  Bytes pixels = GradientPicture(height);
  auto set = [&](int x, int y, int value) {
    pixels[size_t(y * kWidth + x)] = uint8_t(240 + (value % 16));
  };
  // A 20x20 block down the right edge: lines where only pixels 300-319 change.
  const int top = first_line + 6 * frame;
  for (int y = top; y < top + 20 && y < height; ++y) {
    for (int x = 300; x < kWidth; ++x) set(x, y, frame + (x & 1));
  }
  // Lone pixels: skips of exactly 255, of 256, past a packet at the left end.
  const int lines = first_line + 150 < height ? first_line + 150 : height - 8;
  set(255, lines, frame);
  set(256, lines + 1, frame);
  set(300, lines + 2, frame);
  set(319, lines + 3, frame);
  set(0, lines + 4, frame);
  set(1, lines + 4, frame);
  set(318, lines + 4, frame);
  return pixels;
}

std::array<uint8_t, 768> SmoothPalette(int rotation) {
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 256; ++i) {
    int c = i;
    if (i >= 240) c = 240 + (i - 240 + rotation) % 16;
    palette[size_t(3 * i)] = uint8_t(c);
    palette[size_t(3 * i + 1)] = uint8_t(255 - c);
    palette[size_t(3 * i + 2)] = uint8_t(c * 5);
  }
  return palette;
}

void PacketLine::StartPacket() {
  assert(packet_count_at_ != 0);
  for (; skip_ > 255; skip_ -= 255) {
    data_.insert(data_.end(), {255, 0});
    ++data_[packet_count_at_];
  }
  data_.push_back(uint8_t(skip_));
  ++data_[packet_count_at_];
  skip_ = 0;
}

ByteDeltaData::ByteDeltaData(uint16_t first_line, uint16_t line_count) {
  flic::PutU16(data_, first_line);
  flic::PutU16(data_, line_count);
}

ByteDeltaData& ByteDeltaData::Line() {
  Begin(data_.size());
  data_.push_back(0);
  return *this;
}

ByteDeltaData& ByteDeltaData::Skip(size_t pixels) {
  AddSkip(pixels);
  return *this;
}

ByteDeltaData& ByteDeltaData::Copy(const Bytes& pixels) {
  assert(!pixels.empty() && pixels.size() <= 127);
  StartPacket();
  data_.push_back(uint8_t(pixels.size()));
  data_.insert(data_.end(), pixels.begin(), pixels.end());
  return *this;
}

ByteDeltaData& ByteDeltaData::Fill(size_t count, uint8_t value) {
  assert(count >= 1 && count <= 128);
  StartPacket();
  data_.push_back(uint8_t(-int(count)));
  data_.push_back(value);
  return *this;
}

WordDeltaData::WordDeltaData() {
  flic::PutU16(data_, 0);
}

WordDeltaData& WordDeltaData::SkipLines(uint16_t lines) {
  assert(lines >= 1 && lines <= 0x4000);
  flic::PutU16(data_, uint16_t(0x10000 - lines));
  return *this;
}

WordDeltaData& WordDeltaData::LastPixel(uint8_t value) {
  data_.insert(data_.end(), {value, 0x80});
  return *this;
}

WordDeltaData& WordDeltaData::Line() {
  flic::StoreU16(data_.data(), uint16_t(data_[0] + (data_[1] << 8) + 1));
  Begin(data_.size());
  flic::PutU16(data_, 0);
  return *this;
}

WordDeltaData& WordDeltaData::Skip(size_t pixels) {
  AddSkip(pixels);
  return *this;
}

WordDeltaData& WordDeltaData::Copy(const Bytes& pixels) {
  assert(!pixels.empty() && pixels.size() % 2 == 0 && pixels.size() <= 254);
  StartPacket();
  data_.push_back(uint8_t(pixels.size() / 2));
  data_.insert(data_.end(), pixels.begin(), pixels.end());
  return *this;
}

WordDeltaData& WordDeltaData::Fill(size_t pairs, uint8_t first, uint8_t second) {
  assert(pairs >= 1 && pairs <= 128);
  StartPacket();
  data_.insert(data_.end(), {uint8_t(-int(pairs)), first, second});
  return *this;
}

Bytes ColorData(const std::vector<std::pair<uint8_t, Bytes>>& packets) {
  Bytes data;
  flic::PutU16(data, uint16_t(packets.size()));
  for (const auto& [skip, values] : packets) {
    assert(values.size() % 3 == 0 && values.size() <= 768);
    data.push_back(skip);
    data.push_back(uint8_t(values.size() / 3));  // 256 colours are written as 0
    data.insert(data.end(), values.begin(), values.end());
  }
  return data;
}

HandBuiltFile::HandBuiltFile(uint16_t magic, int height, int width)
    : builder_(magic, uint16_t(height)) {
  builder_.Set16(flic::kHeaderWidth, uint16_t(width));
  std::array<uint8_t, 768> palette = SmoothPalette(0);
  if (magic == flic::kFliMagic) {
    for (uint8_t& v : palette) v >>= 2;
  }
  first_.Chunk(magic == flic::kFliMagic ? flic::COLOR_64 : flic::COLOR_256,
               EncodeColorData(palette, nullptr));
  first_.Chunk(flic::BYTE_RUN, EncodeByteRun(GradientPicture(height, width), width));
  builder_.frames().push_back(first_);
  builder_.Speed(magic == flic::kFliMagic ? 5 : 70);
}

Bytes HandBuiltFile::Finish() {
  builder_.Set16(flic::kHeaderFrameCount, uint16_t(builder_.frames().size()));
  builder_.frames().push_back(first_);
  return builder_.Build();
}

}  // namespace palomire::crosscheck
