#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "encode_test_util.h"

namespace palomire::encode_test {

bool WriteAnyPng(const std::string& path, int width, int height, int colour_type, int bit_depth) {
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
      png_set_PLTE(png, info, palette, 16);
    }
    png_write_info(png, info);
    png_set_packing(png);  // one byte per sample in the rows below, whatever the depth
    const int channels = png_get_channels(png, info);
    std::vector<png_byte> row(size_t(width) * channels * (bit_depth == 16 ? 2 : 1), 1);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

}  // namespace palomire::encode_test
