// Reading and writing 8-bit indexed PNG files.

#include "png/png_io.h"

#include <png.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "encode_test_util.h"

namespace palomire::encode_test {
namespace {

// Checks the PNG reader and writer by making small files, reading them back and comparing sizes,
// palettes, pixels and messages. Indexed pictures are expected as one byte per pixel beside a
// fixed 768-byte palette, with a separate count of the entries the file holds. The general reader
// is tested on true-colour and greyscale files, which must come out as four bytes per pixel.
// Failures are judged by an empty result and by the text left in the error string, so changing the
// wording of a message can break these tests. Apart from the failed write, which needs no file,
// the tests put their files in a TempDir of their own.
TEST(IndexedPng, WrittenPictureReadsBackExactly) {
  TempDir dir;
  std::mt19937 rng(8);
  const Bytes pixels = NoisePicture(400, rng);
  std::array<uint8_t, 768> palette;
  // Drawn after the pixels from the same generator; the fixed seed makes a failing picture come
  // back on the next run.
  for (uint8_t& v : palette) v = uint8_t(rng());
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(dir.File("a.png"), 320, 400, pixels.data(), palette, &error))
      << error;

  const std::optional<IndexedImage> image = ReadIndexedPng(dir.File("a.png"), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 320);
  EXPECT_EQ(image->height, 400);
  EXPECT_EQ(image->palette_entries, 256);
  EXPECT_EQ(image->pixels, pixels);
  EXPECT_EQ(image->palette, palette);
}

TEST(IndexedPng, ShortPaletteLeavesTheOtherEntriesBlack) {
  TempDir dir;
  ASSERT_TRUE(WriteAnyPng(dir.File("p.png"), 320, 200, PNG_COLOR_TYPE_PALETTE, 8));
  const std::optional<IndexedImage> image = ReadIndexedPng(dir.File("p.png"), nullptr);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->palette_entries, 16);
  // Compares all 768 bytes, so the 16 entries from the file must be black as well as the 240 after
  // them.
  EXPECT_EQ(image->palette, (std::array<uint8_t, 768>{}));
  EXPECT_EQ(image->pixels, Bytes(64000, 1));
}

TEST(IndexedPng, PicturesOfFewerBitsPerPixelReadAsOneIndexAByte) {
  TempDir dir;
  for (int depth : {1, 2, 4, 8}) {
    SCOPED_TRACE(std::to_string(depth) + " bits per pixel");
    // At 1 bit a row of 37 pixels is 4 bytes and 5 bits, at 2 bits 9 bytes and 2 bits, at 4 bits
    // 18 and a half bytes. A reader that ignored the padding would shift the rows after the first.
    // At 8 bits nothing is packed.
    Bytes pixels(size_t(37) * 5);  // a width that ends rows inside a byte
    // The modulus keeps indices inside the palette, which has at most 16 entries even at 8 bits.
    // Pixel 38, the second of row 1, gives 266 + 1 = 267: index 1 at 1 bit, 3 at 2 bits, 11 at 4
    // and 8 bits.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = uint8_t((i * 7 + i / 37) % std::min(16, 1 << depth));
    ASSERT_TRUE(WriteAnyPng(dir.File("p.png"), 37, 5, PNG_COLOR_TYPE_PALETTE, depth, pixels));
    std::string error;
    const std::optional<IndexedImage> image = ReadIndexedPng(dir.File("p.png"), &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 37);
    EXPECT_EQ(image->height, 5);
    EXPECT_EQ(image->palette_entries, std::min(16, 1 << depth));
    EXPECT_EQ(image->pixels, pixels);
  }
}

// The size is judged from the header: a file that ends where its pixel data
// starts is refused for its size, not for the missing data, so no pixel was
// read.
TEST(IndexedPng, SizeCheckRunsBeforeAnyPixelIsRead) {
  TempDir dir;
  ASSERT_TRUE(WriteHeaderOnlyPng(dir.File("header-only.png"), 4000, 3000));

  std::vector<std::pair<int, int>> asked;
  // Any text returned refuses the picture and becomes the reason after the file name; an empty
  // string accepts it.
  const PngSizeCheck refuse_all = [&](int width, int height) {
    asked.push_back({width, height});
    return std::string("too big");
  };
  std::string error;
  EXPECT_FALSE(ReadIndexedPng(dir.File("header-only.png"), &error, refuse_all));
  EXPECT_EQ(error, dir.File("header-only.png") + ": too big");
  // One entry shows that the check ran exactly once, with the width before the height.
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{4000, 3000}}));

  // Accepted, the same file fails on its missing pixels.
  EXPECT_FALSE(
      ReadIndexedPng(dir.File("header-only.png"), &error, [](int, int) { return std::string(); }));
  EXPECT_NE(error.find("not a readable PNG"), std::string::npos) << error;
}

TEST(IndexedPng, RefusesEverythingElseWithAReason) {
  TempDir dir;
  ASSERT_TRUE(WriteAnyPng(dir.File("rgb.png"), 8, 8, PNG_COLOR_TYPE_RGB, 8));
  ASSERT_TRUE(WriteAnyPng(dir.File("grey.png"), 8, 8, PNG_COLOR_TYPE_GRAY, 8));
  ASSERT_TRUE(WriteAnyPng(dir.File("rgba.png"), 8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8));
  ASSERT_TRUE(WriteAnyPng(dir.File("good.png"), 320, 200, PNG_COLOR_TYPE_PALETTE, 8));
  std::ifstream good(dir.File("good.png"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(good)), {});
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read below.
  std::ofstream(dir.File("cut.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(dir.File("text.png")) << "not a picture\n";
  std::string flipped = bytes;
  // The signature takes 8 bytes and the header chunk 25, then the palette chunk's length and type
  // take 8 more, so its data starts at offset 41. Byte 45 is the green of entry 1.
  flipped[45] ^= 0xFF;  // inside the palette data: its CRC fails
  std::ofstream(dir.File("crc.png"), std::ios::binary) << flipped;

  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"rgb.png", "not an indexed PNG (RGB)"},   {"grey.png", "not an indexed PNG (greyscale)"},
      {"rgba.png", "not an indexed PNG (RGBA)"}, {"cut.png", "not a readable PNG"},
      {"text.png", "not a readable PNG"},        {"crc.png", "not a readable PNG"},
      {"missing.png", "No such file"},
  };
  // Nothing writes missing.png, so its reason is the system's own text for a file that is not
  // there.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadIndexedPng(dir.File(c.file), &error)) << c.file;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    // The message must stay on one line, whatever the cause.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.file;
  }
}

// Indices past the file's palette are refused, where the pixel is; a file
// whose pixel data goes on past its rows reads, with libpng's warning kept.
TEST(IndexedPng, IndexPastThePaletteIsRefusedAndExtraDataWarned) {
  TempDir dir;
  // With two entries, index 1 is the highest allowed, so this picture sits right at the limit.
  Bytes indices(size_t(320) * 200, 1);
  ASSERT_TRUE(WriteRawIndexedPng(dir.File("fits.png"), 320, 200, 2, indices));
  // Offset 7 * 320 + 12 = 2252 is column 12 of row 7, both counted from 0, as the message reports
  // them.
  indices[size_t(7) * 320 + 12] = 2;
  ASSERT_TRUE(WriteRawIndexedPng(dir.File("past.png"), 320, 200, 2, indices));
  std::string error;
  const std::optional<IndexedImage> fits = ReadIndexedPng(dir.File("fits.png"), &error);
  ASSERT_TRUE(fits) << error;
  EXPECT_EQ(fits->warning, "");
  EXPECT_FALSE(ReadIndexedPng(dir.File("past.png"), &error));
  EXPECT_EQ(error,
            dir.File("past.png") + ": pixel (12, 7) has index 2, past the palette's 2 entries");

  // Puts the valid index back, so that the surplus data is the only thing unusual about the next
  // file.
  indices[size_t(7) * 320 + 12] = 1;
  ASSERT_TRUE(WriteRawIndexedPng(dir.File("long.png"), 320, 200, 2, indices, 4 << 20));
  const std::optional<IndexedImage> long_data = ReadIndexedPng(dir.File("long.png"), &error);
  ASSERT_TRUE(long_data) << error;
  EXPECT_EQ(long_data->pixels, indices);
  EXPECT_NE(long_data->warning.find("Too much image data"), std::string::npos)
      << long_data->warning;
}

// Every kind of PNG reads, the true-colour ones as 8-bit RGBA: greyscale
// spread to three channels, 16-bit samples cut to their high byte, no alpha
// read as opaque.
TEST(AnyPng, TrueColourReadsAsRgba) {
  TempDir dir;
  const struct {
    const char* name;
    int colour_type, depth;
    // 16-bit samples are stored high byte first: 1, 2, 3, 4, 5, 6 are three samples, and keeping
    // the high bytes gives 1, 3, 5.
    Bytes samples;  // one pixel's, in the file
    const char* kind;
    Bytes rgba;
  } cases[] = {
      {"rgb", PNG_COLOR_TYPE_RGB, 8, {10, 20, 30}, "RGB", {10, 20, 30, 255}},
      {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 40}, "RGBA", {10, 20, 30, 40}},
      {"grey", PNG_COLOR_TYPE_GRAY, 8, {77}, "greyscale", {77, 77, 77, 255}},
      {"grey-alpha",
       PNG_COLOR_TYPE_GRAY_ALPHA,
       8,
       {77, 0},
       "greyscale with alpha",
       {77, 77, 77, 0}},
      {"rgb16", PNG_COLOR_TYPE_RGB, 16, {1, 2, 3, 4, 5, 6}, "RGB", {1, 3, 5, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes samples;
    // Repeats the one pixel for all six of the 3 by 2 picture; for rgb16 that makes 36 bytes in
    // the file and 24 expected back.
    for (int i = 0; i < 3 * 2; ++i)
      samples.insert(samples.end(), c.samples.begin(), c.samples.end());
    const std::string path = dir.File(std::string(c.name) + ".png");
    ASSERT_TRUE(WriteAnyPng(path, 3, 2, c.colour_type, c.depth, samples));
    std::string error;
    const std::optional<PngPicture> picture = ReadPng(path, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_FALSE(picture->indexed);
    EXPECT_STREQ(picture->kind, c.kind);
    Bytes expected;
    for (int i = 0; i < 3 * 2; ++i) expected.insert(expected.end(), c.rgba.begin(), c.rgba.end());
    EXPECT_EQ(picture->pixels, expected);
  }
}

TEST(IndexedPng, WriteFailureIsReported) {
  std::string error;
  const std::array<uint8_t, 768> palette{};
  // 320 * 200 zero bytes, enough for the size passed, so that the missing directory is what makes
  // the write fail.
  const Bytes pixels(64000);
  EXPECT_FALSE(WriteIndexedPng("/nonexistent-dir/a.png", 320, 200, pixels.data(), palette, &error));
  EXPECT_NE(error.find("/nonexistent-dir/a.png"), std::string::npos);
}

}  // namespace
}  // namespace palomire::encode_test
