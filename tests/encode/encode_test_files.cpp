#include <png.h>
#include <zlib.h>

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

namespace {

void PutU32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  PutU32(out, uint32_t(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutU32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

}  // namespace

bool WriteRawIndexedPng(const std::string& path, int width, int height, int palette_entries,
                        const Bytes& indices, size_t extra_bytes) {
  Bytes ihdr;
  PutU32(ihdr, uint32_t(width));
  PutU32(ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, indexed, no interlace
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);  // filter: none
    rows.insert(rows.end(), indices.begin() + size_t(y) * width,
                indices.begin() + size_t(y + 1) * width);
  }
  rows.resize(rows.size() + extra_bytes, 0);
  uLongf packed_size = compressBound(uLong(rows.size()));
  Bytes packed(packed_size);
  if (compress2(packed.data(), &packed_size, rows.data(), uLong(rows.size()), 9) != Z_OK) {
    return false;
  }
  packed.resize(packed_size);
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", ihdr);
  PutChunk(file, "PLTE", Bytes(size_t(3 * palette_entries), 0x80));
  PutChunk(file, "IDAT", packed);
  PutChunk(file, "IEND", {});
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace palomire::encode_test
