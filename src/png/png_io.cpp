#include "png/png_io.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "os/atomic_file.h"

namespace palomire {
namespace {

// Larger pictures are refused before any memory is set aside for them.
constexpr png_uint_32 kMaxSide = 8192;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors through a callback that must not return: it keeps the
// message and jumps back to the setjmp of the call in progress.
// Its warnings (a file that reads, but not as it should: data past the rows,
// an index past the palette) are kept, each once, for the caller to pass on.
struct PngErrors {
  char message[200] = "";
  char warnings[300] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  if (std::strstr(errors->warnings, message) != nullptr) return;
  const size_t used = std::strlen(errors->warnings);
  std::snprintf(errors->warnings + used, sizeof errors->warnings - used, "%s%s",
                used == 0 ? "" : "; ", message);
}

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

const char* ColourTypeName(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
      return "greyscale";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return "greyscale with alpha";
    case PNG_COLOR_TYPE_RGB:
      return "RGB";
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return "RGBA";
    default:
      return "unknown colour type";
  }
}

// The first pixel whose index is past the palette's `entries`, as a reason.
std::string IndexPastPalette(const PngPicture& picture) {
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    if (picture.pixels[i] < picture.palette_entries) continue;
    return "pixel (" + std::to_string(i % size_t(picture.width)) + ", " +
           std::to_string(i / size_t(picture.width)) + ") has index " +
           std::to_string(picture.pixels[i]) + ", past the palette's " +
           std::to_string(picture.palette_entries) + " entries";
  }
  return "";
}

// The libpng part of reading; on a libpng error it returns false with the
// message in `errors`. Everything it fills lives in the caller's frame, so
// nothing here is left half-made by the jump.
bool ReadPngData(png_structp png, png_infop info, FILE* file, const PngSizeCheck& check_size,
                 bool indexed_only, PngPicture* picture, std::string* reason) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr, nullptr);
  picture->indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
  picture->kind = picture->indexed ? "indexed" : ColourTypeName(colour_type);
  if (indexed_only && !picture->indexed) {
    *reason = std::string("not an indexed PNG (") + picture->kind + ")";
    return true;
  }
  if (check_size) {
    *reason = check_size(int(width), int(height));
    if (!reason->empty()) return true;
  }
  if (picture->indexed) {
    png_colorp entries = nullptr;
    int entry_count = 0;
    if (png_get_PLTE(png, info, &entries, &entry_count) == 0) {
      *reason = "indexed PNG without a palette";
      return true;
    }
    picture->palette_entries = entry_count;
    for (int i = 0; i < entry_count && i < 256; ++i) {
      picture->palette[3 * i] = entries[i].red;
      picture->palette[3 * i + 1] = entries[i].green;
      picture->palette[3 * i + 2] = entries[i].blue;
    }
    png_set_packing(png);  // 1, 2 and 4 bits per pixel: one index a byte
  } else {
    // Everything else as 8-bit RGBA, opaque where the file has no alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const size_t bytes_per_pixel = picture->indexed ? 1 : 4;
  picture->width = int(width);
  picture->height = int(height);
  picture->pixels.resize(size_t(width) * height * bytes_per_pixel);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, &picture->pixels[size_t(y) * width * bytes_per_pixel], nullptr);
    }
  }
  if (picture->indexed) {
    *reason = IndexPastPalette(*picture);
    if (!reason->empty()) return true;
  }
  png_read_end(png, nullptr);
  return true;
}

// libpng's output, into the AtomicFile that is its io pointer. A failed write
// is a libpng error, raised once the exception is over.
void WriteToFile(png_structp png, png_bytep bytes, png_size_t size) {
  // Nothing with a destructor may stand in this frame when libpng jumps out.
  char reason[200] = "";
  try {
    static_cast<AtomicFile*>(png_get_io_ptr(png))->Write({bytes, size});
  } catch (const std::exception& e) {
    const char* what = e.what();
    const char* colon = std::strrchr(what, ':');  // the reason, without the path
    std::snprintf(reason, sizeof reason, "%s",
                  colon != nullptr && colon[1] == ' ' ? colon + 2 : what);
  }
  if (reason[0] != '\0') png_error(png, reason);
}

void FlushNothing(png_structp) {}

// How the pixels of a picture to write are laid out.
struct PngLayout {
  const std::array<uint8_t, 768>* palette = nullptr;  // indices with 256 entries, or
  int channels = 4;                                   // RGB (3) or RGBA (4) pixels
  int transparent = -1;                               // indexed: the index of alpha 0
};

// An 8-bit picture laid out as `layout` says.
bool WritePng(png_structp png, png_infop info, AtomicFile* file, int width, int height,
              const uint8_t* pixels, const PngLayout& layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, file, WriteToFile, FlushNothing);
  const int colour_type = layout.palette         ? PNG_COLOR_TYPE_PALETTE
                          : layout.channels == 3 ? PNG_COLOR_TYPE_RGB
                                                 : PNG_COLOR_TYPE_RGB_ALPHA;
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.palette) {
    png_color entries[256];
    for (int i = 0; i < 256; ++i) {
      entries[i] = {(*layout.palette)[3 * i], (*layout.palette)[3 * i + 1],
                    (*layout.palette)[3 * i + 2]};
    }
    png_set_PLTE(png, info, entries, 256);
    if (layout.transparent >= 0) {
      // Entries after the key's are opaque without being listed.
      png_byte alpha[256];
      std::fill_n(alpha, 256, png_byte{255});
      alpha[layout.transparent] = 0;
      png_set_tRNS(png, info, alpha, layout.transparent + 1, nullptr);
    }
  }
  png_write_info(png, info);
  const size_t row_bytes = size_t(width) * (layout.palette ? 1 : size_t(layout.channels));
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels + size_t(y) * row_bytes);
  }
  png_write_end(png, nullptr);
  return true;
}

bool WritePngFile(const std::string& path, int width, int height, const uint8_t* pixels,
                  const PngLayout& layout, std::string* error) {
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    SetError(error, path + ": no picture to write");
    return false;
  }
  // Written whole: a failure or a signal leaves no half-written picture.
  std::optional<AtomicFile> file;
  try {
    file.emplace(path);
  } catch (const std::exception& e) {
    SetError(error, e.what());
    return false;
  }
  PngErrors errors;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    SetError(error, path + ": out of memory");
    return false;
  }
  const bool written = WritePng(png, info, &*file, width, height, pixels, layout);
  png_destroy_write_struct(&png, &info);
  if (!written) {
    SetError(error, path + ": " + errors.message);
    return false;
  }
  try {
    file->Commit();
  } catch (const std::exception& e) {
    SetError(error, e.what());
    return false;
  }
  return true;
}

// Reads `path`; `indexed_only` refuses any other kind before its pixels.
std::optional<PngPicture> ReadPngFile(const std::string& path, std::string* error,
                                      const PngSizeCheck& check_size, bool indexed_only) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    SetError(error, path + ": " + std::strerror(errno));
    return std::nullopt;
  }
  PngErrors errors;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    SetError(error, path + ": out of memory");
    return std::nullopt;
  }
  PngPicture picture;
  std::string reason;
  const bool read = ReadPngData(png, info, file.get(), check_size, indexed_only, &picture, &reason);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) {
    SetError(error, path + ": not a readable PNG (" + errors.message + ")");
    return std::nullopt;
  }
  if (!reason.empty()) {
    SetError(error, path + ": " + reason);
    return std::nullopt;
  }
  picture.warning = errors.warnings;
  return picture;
}

}  // namespace

std::optional<PngPicture> ReadPng(const std::string& path, std::string* error,
                                  const PngSizeCheck& check_size) {
  return ReadPngFile(path, error, check_size, false);
}

std::optional<IndexedImage> ReadIndexedPng(const std::string& path, std::string* error,
                                           const PngSizeCheck& check_size) {
  std::optional<PngPicture> picture = ReadPngFile(path, error, check_size, true);
  if (!picture) return std::nullopt;
  return IndexedImage{picture->width,   picture->height,          std::move(picture->pixels),
                      picture->palette, picture->palette_entries, std::move(picture->warning)};
}

bool WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* pixels,
                     const std::array<uint8_t, 768>& palette_rgb8, std::string* error,
                     std::optional<uint8_t> transparent) {
  return WritePngFile(path, width, height, pixels,
                      {&palette_rgb8, 1, transparent ? int{*transparent} : -1}, error);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const uint8_t* pixels,
                  std::string* error) {
  return WritePngFile(path, width, height, pixels, {nullptr, 4, -1}, error);
}

bool WriteRgbPng(const std::string& path, int width, int height, const uint8_t* pixels,
                 std::string* error) {
  return WritePngFile(path, width, height, pixels, {nullptr, 3, -1}, error);
}

}  // namespace palomire
