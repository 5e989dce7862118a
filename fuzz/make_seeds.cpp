// Writes the seed corpora of the fuzz targets: DIR/<target>/<name>.
// Usage: fuzz_make_seeds DIR
//
// Decoder seeds are chunk data the encoder writes, plus hand-made data at the
// limits, each behind the selector byte of decoder_inputs.h. Player seeds are
// whole files: encoder animations of both kinds and both heights, and
// hand-made files that break the container's rules one at a time.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "encode/chunk_encoders.h"
#include "encode/flic_builder.h"
#include "encode/flic_encoder.h"
#include "fuzz/decoder_inputs.h"

namespace palomire {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

int written = 0;

void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", (dir / name).c_str());
    std::exit(1);
  }
  ++written;
}

Bytes WithSelector(uint8_t selector, const Bytes& data) {
  Bytes out{selector};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

void Put16(Bytes& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// A picture that compresses well and changes from frame to frame: diagonal
// bands and a square that moves by `step`.
std::vector<uint8_t> Picture(int height, int step, int width = 320) {
  std::vector<uint8_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t value = uint8_t(((x + y) / 16) % 8 + 1);
      if (x >= 40 + 24 * step && x < 88 + 24 * step && y >= 30 + 10 * step && y < 90 + 10 * step) {
        value = uint8_t(200 + step);
      }
      pixels[size_t(y) * size_t(width) + size_t(x)] = value;
    }
  }
  return pixels;
}

// The selector and size bytes of a decoder input on a picture of its own size.
Bytes OwnSizeInput(uint8_t selector, int width, int height, const Bytes& data) {
  Bytes out{uint8_t(selector | fuzz::kOwnSize), uint8_t(width - 1), uint8_t((width - 1) >> 8),
            uint8_t(height - 1)};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Pixels that do not compress: the first frame goes in as FLI_COPY.
std::vector<uint8_t> Noise(int height) {
  std::vector<uint8_t> pixels(size_t(320) * size_t(height));
  uint32_t state = 12345;
  for (uint8_t& p : pixels) {
    state = state * 1103515245u + 12345u;
    p = uint8_t(state >> 16);
  }
  return pixels;
}

std::array<uint8_t, 768> Ramp(int shift) {
  std::array<uint8_t, 768> palette{};
  for (size_t i = 0; i < 768; ++i) palette[i] = uint8_t((i * 7 + shift) & 0xFF);
  return palette;
}

std::vector<IndexedFrame> Animation(int height, int frame_count, int width = 320) {
  std::vector<IndexedFrame> frames;
  for (int i = 0; i < frame_count; ++i) {
    IndexedFrame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels = Picture(height, i, width);
    frame.palette = Ramp(i == frame_count - 1 ? 40 : 0);  // the last frame changes colours
    frames.push_back(std::move(frame));
  }
  return frames;
}

void DecoderSeeds(const fs::path& root) {
  const std::vector<uint8_t> short0 = Picture(200, 0), short1 = Picture(200, 1);
  const std::vector<uint8_t> tall0 = Picture(400, 0), tall1 = Picture(400, 1);

  const fs::path color = root / "color";
  const std::array<uint8_t, 768> ramp = Ramp(0), changed = Ramp(40);
  std::array<uint8_t, 768> six_bit{};
  for (size_t i = 0; i < 768; ++i) six_bit[i] = ramp[i] >> 2;
  Write(color, "full-256", WithSelector(fuzz::kColor256, EncodeColorData(ramp, nullptr)));
  Write(color, "full-64", WithSelector(0, EncodeColorData(six_bit, nullptr)));
  Write(color, "changes-256", WithSelector(fuzz::kColor256, EncodeColorData(changed, &ramp)));
  {
    // Skip 250, 10 colours: entries 250-259 run past the table's end.
    Bytes data;
    Put16(data, 2);
    data.push_back(250);
    data.push_back(10);
    for (int i = 0; i < 30; ++i) data.push_back(uint8_t(i));
    data.push_back(255);  // second packet skips past every entry
    data.push_back(1);
    data.insert(data.end(), {1, 2, 3});
    Write(color, "past-255", WithSelector(0, data));
    // More packets than the data holds.
    Bytes many;
    Put16(many, 0xFFFF);
    many.insert(many.end(), {0, 1, 9, 9, 9, 0, 0});
    Write(color, "packets-past-end", WithSelector(fuzz::kColor256, many));
  }

  const fs::path run = root / "byte_run";
  Write(run, "picture-200", WithSelector(0, EncodeByteRun(short0)));
  Write(run, "picture-400",
        WithSelector(fuzz::kHeight400 | fuzz::kFrameBuffer2, EncodeByteRun(tall0)));
  {
    // Literal packets: a few rows that do not compress.
    std::vector<uint8_t> rows = Picture(200, 2);
    const std::vector<uint8_t> noise = Noise(200);
    std::copy(noise.begin(), noise.begin() + 4 * 320, rows.begin() + 100 * 320);
    Write(run, "literal-rows-200", WithSelector(0, EncodeByteRun(rows)));
  }
  {
    // Lines whose packets run far past pixel 319, and past the buffer's end.
    Bytes data;
    for (int line = 0; line < 4; ++line) {
      data.push_back(255);
      for (int i = 0; i < 255; ++i) data.insert(data.end(), {127, uint8_t(line)});
    }
    Write(run, "long-lines-400", WithSelector(fuzz::kHeight400 | fuzz::kFrameBuffer2, data));
    Write(run, "long-lines-400-one-buffer", WithSelector(fuzz::kHeight400, data));
    Write(run, "literal-cut-off", WithSelector(0, Bytes{1, 0x80, 1, 2, 3}));
  }

  // Pictures of their own size: rows of odd width that hold their packets,
  // and lines whose packet counts say nothing (they end at the row's width).
  const std::vector<uint8_t> odd0 = Picture(61, 0, 105), odd1 = Picture(61, 1, 105);
  Write(run, "own-size-105x61", OwnSizeInput(0, 105, 61, EncodeByteRun(odd0, 105)));
  {
    Bytes unset = EncodeByteRun(Picture(3, 0, 300), 300);
    unset[0] = 0xCD;
    Write(run, "own-size-count-unset", OwnSizeInput(0, 300, 3, unset));
  }

  const fs::path byte_delta = root / "byte_delta";
  Write(byte_delta, "own-size-105x61", OwnSizeInput(0, 105, 61, EncodeByteDelta(odd0, odd1, 105)));
  Write(byte_delta, "delta-200", WithSelector(0, EncodeByteDelta(short0, short1)));
  Write(byte_delta, "delta-400",
        WithSelector(fuzz::kDeltaFrameBuffer2, EncodeByteDelta(tall0, tall1)));
  {
    // First line 199, three lines: the last two land in FrameBuffer2.
    Bytes across;
    Put16(across, 199);
    Put16(across, 3);
    for (int line = 0; line < 3; ++line) across.insert(across.end(), {1, 5, 0x80, 7});
    Write(byte_delta, "across-buffers", WithSelector(fuzz::kDeltaFrameBuffer2, across));
    Write(byte_delta, "across-one-buffer", WithSelector(0, across));
    // A last line that does not fit in 16 bits.
    Bytes top;
    Put16(top, 0xFFFF);
    Put16(top, 2);
    top.insert(top.end(), {1, 0, 0x81, 9, 1, 0, 0x81, 9});
    Write(byte_delta, "first-line-65535", WithSelector(fuzz::kDeltaFrameBuffer2, top));
    // Skips and copies past the end of the last row.
    Bytes tail;
    Put16(tail, 399);
    Put16(tail, 1);
    tail.push_back(4);
    for (int i = 0; i < 4; ++i) tail.insert(tail.end(), {255, 0x81, uint8_t(i)});
    Write(byte_delta, "past-last-row", WithSelector(fuzz::kDeltaFrameBuffer2, tail));
  }

  const fs::path word_delta = root / "word_delta";
  Write(word_delta, "own-size-105x61", OwnSizeInput(0, 105, 61, EncodeWordDelta(odd0, odd1, 105)));
  {
    // A last-pixel word and a pair that reaches past a row of width 3.
    Bytes words;
    Put16(words, 2);
    Put16(words, 0x8055);
    Put16(words, 1);
    words.insert(words.end(), {1, 1, 7, 8});
    Put16(words, 1);
    words.insert(words.end(), {0, 0xFE, 9, 9});
    Write(word_delta, "own-size-3x2-past-row", OwnSizeInput(0, 3, 2, words));
  }
  Write(word_delta, "delta-200", WithSelector(0, EncodeWordDelta(short0, short1)));
  Write(word_delta, "delta-400",
        WithSelector(fuzz::kDeltaFrameBuffer2, EncodeWordDelta(tall0, tall1)));
  {
    // Line skip to 150, skip 100 more, a last-pixel word, a packet count of
    // 0x4000 with too little data behind it.
    Bytes words;
    Put16(words, 3);
    Put16(words, uint16_t(-150));
    Put16(words, 1);
    words.insert(words.end(), {0, 0xFE, 0xAA, 0xBB});
    Put16(words, uint16_t(-100));
    Put16(words, 0x8011);
    Put16(words, 2);
    words.insert(words.end(), {10, 2, 1, 2, 3, 4, 255, 0x80, 5, 6});
    Put16(words, 0x4000);
    words.insert(words.end(), {1, 1, 7, 7});
    Write(word_delta, "skips-and-last-pixel", WithSelector(fuzz::kDeltaFrameBuffer2, words));
    Write(word_delta, "skips-one-buffer", WithSelector(0, words));
    // Skip C000h: 16384 lines, far past the picture.
    Bytes far;
    Put16(far, 1);
    Put16(far, 0xC000);
    Put16(far, 0x8001);
    Put16(far, 1);
    far.insert(far.end(), {0, 0x81, 1, 2});
    Write(word_delta, "skip-c000", WithSelector(fuzz::kDeltaFrameBuffer2, far));
  }
}

void PlayerSeeds(const fs::path& dir) {
  Write(dir, "anim-fli-200.fli", EncodeFlic(Animation(200, 3), FlicKind::kFli, 70));
  Write(dir, "anim-flc-200.flc", EncodeFlic(Animation(200, 3), FlicKind::kFlc, 20));
  Write(dir, "anim-flc-400.flc", EncodeFlic(Animation(400, 3), FlicKind::kFlc, 20));
  {
    std::vector<IndexedFrame> noisy = Animation(200, 1);
    noisy[0].pixels = Noise(200);
    Write(dir, "copy-fli-200.fli", EncodeFlic(noisy, FlicKind::kFli, 0));
  }

  // With --any-size (byte 127 odd): pictures of their own size, and one past
  // the largest.
  const auto any_size = [](Bytes file) {
    file[127] |= 1;
    return file;
  };
  Write(dir, "any-size-flc-105x61.flc",
        any_size(EncodeFlic(Animation(61, 3, 105), FlicKind::kFlc, 20)));
  Write(dir, "any-size-flc-320x200.flc",
        any_size(EncodeFlic(Animation(200, 3), FlicKind::kFlc, 20)));
  {
    FlicBuilder b(flic::kFlcMagic, 4097);
    b.Set16(flic::kHeaderWidth, 1);
    b.AddFrame().Chunk(flic::BLACK, {});
    Write(dir, "any-size-1x4097.flc", any_size(b.Build()));
  }

  const Bytes byte_run = EncodeByteRun(Picture(200, 0));
  const Bytes palette = EncodeColorData(Ramp(0), nullptr);
  {
    // Every chunk size below the header's 6 bytes, then a chunk whose data
    // are longer than any well-formed chunk, with nothing behind it.
    FlicBuilder b;
    RawFrame& f = b.AddFrame();
    for (uint32_t size = 0; size < 6; ++size) {
      f.Chunk(flic::BYTE_RUN, {});
      f.chunks.back().size = size;
    }
    f.Chunk(flic::COLOR_256, palette);
    f.Chunk(flic::DELTA_FLC, {});
    f.chunks.back().size = 0xFFFFFFFF;
    Write(dir, "small-and-huge-sizes.flc", b.Build());
  }
  {
    // A prefix frame: unknown types and a postage stamp are passed over;
    // BLACK and FLI_COPY without data in a 400-line file.
    FlicBuilder b(flic::kFlcMagic, 400);
    b.AddFrame(flic::kFrameTypePrefix).Chunk(14, {1, 2, 3}).Chunk(flic::PSTAMP, {0, 0, 0, 0});
    b.AddFrame().Chunk(flic::BLACK, {}).Chunk(flic::FLI_COPY, {9, 9, 9, 9});
    Write(dir, "prefix-black-copy-400.flc", b.Build());
  }
  {
    // The pad byte counted only in the frame size.
    FlicBuilder b(flic::kFliMagic);
    RawFrame& f = b.AddFrame();
    f.Chunk(flic::COLOR_64, EncodeColorData(Ramp(0), nullptr));
    f.Chunk(flic::BYTE_RUN, byte_run);
    f.chunks.back().pad = false;
    f.trailing = {0};
    b.AddFrame().Chunk(flic::DELTA_FLI, EncodeByteDelta(Picture(200, 0), Picture(200, 1)));
    b.Set32(flic::kHeaderFirstFrame, 0);  // as the original FLI tools leave it
    Write(dir, "padded-frame-first-frame-0.fli", b.Build());
  }
  {
    // Counts with nothing behind them.
    FlicBuilder b;
    b.AddFrame(flic::kFrameTypePrefix).chunk_count = 0xFFFF;
    b.Set16(flic::kHeaderFrameCount, 0xFFFF);
    Write(dir, "counts-65535.flc", b.Build());
  }
  {
    FlicBuilder b;
    b.AddFrame().Chunk(flic::BYTE_RUN, byte_run);
    b.Set32(flic::kHeaderFirstFrame, 0x7FFFFFF0);
    Write(dir, "first-frame-past-end.flc", b.Build());
  }
  {
    FlicBuilder b;
    b.Set16(flic::kHeaderFrameCount, 0);
    b.Speed(5);
    Write(dir, "no-frames.flc", b.Build());
  }
}

}  // namespace
}  // namespace palomire

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  palomire::DecoderSeeds(root);
  palomire::PlayerSeeds(root / "player");
  std::printf("fuzz_make_seeds: %d files in %s\n", palomire::written, root.c_str());
  return 0;
}
