// True-colour frames turned into palette indices for palomire-make.

#include "png/exact_palette.h"

#include <gtest/gtest.h>

#include "encode_test_util.h"

namespace palomire::encode_test {
namespace {

// A width x 1 RGBA picture of the colours 0xRRGGBB, opaque.
PngPicture Picture(const std::vector<uint32_t>& colours) {
  PngPicture picture;
  picture.width = int(colours.size());
  picture.height = 1;
  picture.kind = "RGB";
  for (const uint32_t c : colours) {
    picture.pixels.insert(picture.pixels.end(),
                          {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(255)});
  }
  return picture;
}

uint32_t EntryColour(const IndexedImage& image, int entry) {
  return uint32_t(image.palette[size_t(3 * entry)]) << 16 |
         uint32_t(image.palette[size_t(3 * entry + 1)]) << 8 | image.palette[size_t(3 * entry + 2)];
}

TEST(ExactPalette, EveryPixelKeepsItsColourExactly) {
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 600; ++i) colours.push_back((i % 256) * 0x010203u & 0xFFFFFF);
  std::string error;
  const std::optional<IndexedImage> image = ExactPalette(Picture(colours), nullptr, &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->pixels.size(), colours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    ASSERT_EQ(EntryColour(*image, image->pixels[i]), colours[i]) << "pixel " << i;
  }
}

// Colours the previous frame's palette holds keep their entry; new ones take
// entries of colours no longer used, the rest of the palette stays as it was.
TEST(ExactPalette, ColoursKeepThePreviousFramesEntries) {
  std::array<uint8_t, 768> previous{};
  const uint32_t old_colours[] = {0x112233, 0x445566, 0x778899};
  for (int i = 0; i < 3; ++i) {
    previous[size_t(3 * (10 + i))] = uint8_t(old_colours[i] >> 16);
    previous[size_t(3 * (10 + i) + 1)] = uint8_t(old_colours[i] >> 8);
    previous[size_t(3 * (10 + i) + 2)] = uint8_t(old_colours[i]);
  }
  std::string error;
  // 0x778899 stays at 12, 0x112233 at 10; 0xABCDEF is new; 0x445566 is gone.
  const std::optional<IndexedImage> image =
      ExactPalette(Picture({0x778899, 0xABCDEF, 0x112233}), &previous, &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->pixels[0], 12);
  EXPECT_EQ(image->pixels[2], 10);
  const int added = image->pixels[1];
  EXPECT_NE(added, 10);
  EXPECT_NE(added, 12);
  EXPECT_EQ(EntryColour(*image, added), 0xABCDEFu);
  // Entry 0 (black in the previous palette, unused now) took it, and every
  // other entry is as it was.
  EXPECT_EQ(added, 0);
  for (int entry = 1; entry < 256; ++entry) {
    EXPECT_EQ(EntryColour(*image, entry), uint32_t(previous[size_t(3 * entry)]) << 16 |
                                              uint32_t(previous[size_t(3 * entry + 1)]) << 8 |
                                              previous[size_t(3 * entry + 2)])
        << entry;
  }
}

TEST(ExactPalette, RefusesTooManyColoursAndPixelsThatAreNotOpaque) {
  std::vector<uint32_t> many;
  for (uint32_t i = 0; i < 257; ++i) many.push_back(i);
  std::vector<uint32_t> exactly_256(many.begin(), many.end() - 1);
  PngPicture translucent = Picture({1, 2, 3, 4});
  translucent.pixels[4 * 2 + 3] = 128;
  translucent.pixels[4 * 3 + 3] = 0;
  PngPicture transparent = Picture({1, 2});
  transparent.pixels[4 * 1 + 3] = 0;
  const struct {
    const char* name;
    PngPicture picture;
    const char* says;  // empty: taken
  } cases[] = {
      {"256 colours", Picture(exactly_256), ""},
      {"257 colours", Picture(many),
       "257 colours (RGB), more than the 256 a FLIC frame holds; reduce them first, e.g. with "
       "ffmpeg -i IN -vf \"split[a][b];[a]palettegen[p];[b][p]paletteuse\" OUT%05d.png or "
       "ImageMagick's convert IN.png -colors 256 PNG8:OUT.png"},
      {"alpha 128", translucent,
       "partly transparent pixel at (2, 0) (alpha 128 of 255) and 1 more not opaque; a FLIC "
       "frame is opaque"},
      {"alpha 0", transparent,
       "transparent pixel at (1, 0) (alpha 0 of 255); a FLIC frame is opaque"},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::optional<IndexedImage> image = ExactPalette(c.picture, nullptr, &error);
    EXPECT_EQ(image.has_value(), *c.says == '\0') << c.name;
    EXPECT_EQ(error, c.says) << c.name;
  }
}

}  // namespace
}  // namespace palomire::encode_test
