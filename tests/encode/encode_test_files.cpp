#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "encode_test_util.h"

namespace palomire::encode_test {

namespace {

// Header and palette, then the rows, or when `header_only` the first bytes of
// the pixel data only.
bool WritePng(const std::string& path, int width, int height, int colour_type, int bit_depth,
              const Bytes& samples, bool header_only) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, bit_depth, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
      png_color palette[16] = {};
      png_set_PLTE(png, info, palette, std::min(16, 1 << bit_depth));
    }
    png_write_info(png, info);
    if (header_only) {
      png_write_flush(png);
      // The start of the pixel data, whose length promises more than follows.
      const unsigned char idat[8] = {0, 0, 0x10, 0, 'I', 'D', 'A', 'T'};
      ok = std::fwrite(idat, 1, sizeof idat, file) == sizeof idat;
    } else {
      png_set_packing(png);  // one byte per sample in the rows below, whatever the depth
      const size_t row_bytes =
          size_t(width) * png_get_channels(png, info) * (bit_depth == 16 ? 2 : 1);
      std::vector<png_byte> row(row_bytes, 1);
      for (int y = 0; y < height; ++y) {
        if (!samples.empty()) std::copy_n(samples.begin() + y * row_bytes, row_bytes, row.begin());
        png_write_row(png, row.data());
      }
      png_write_end(png, nullptr);
      ok = true;
    }
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

bool WriteAnyPng(const std::string& path, int width, int height, int colour_type, int bit_depth,
                 const Bytes& samples) {
  return WritePng(path, width, height, colour_type, bit_depth, samples, false);
}

bool WriteHeaderOnlyPng(const std::string& path, int width, int height) {
  return WritePng(path, width, height, PNG_COLOR_TYPE_PALETTE, 8, {}, true);
}

}  // namespace palomire::encode_test
