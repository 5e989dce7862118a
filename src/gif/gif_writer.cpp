#include "gif/gif_writer.h"

#include <gif_lib.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace palomire {

namespace {

struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapFree>;

ColorMap MakeMap(const std::array<uint8_t, 768>& palette) {
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
  return ColorMap(GifMakeMapObject(256, colours));
}

uint32_t Colour(const std::array<uint8_t, 768>& palette, uint8_t index) {
  const uint8_t* rgb = &palette[3 * size_t{index}];
  return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

int CountBytes(GifFileType* gif, const GifByteType* /*bytes*/, int count) {
  *static_cast<size_t*>(gif->UserData) += size_t(count);
  return count;
}

// Bytes the LZW-coded rows take (plus a constant for the headers around them).
size_t EncodedSize(int width, int height, std::vector<uint8_t>& rows) {
  size_t count = 0;
  int error = 0;
  GifFileType* gif = EGifOpen(&count, CountBytes, &error);
  if (gif == nullptr) return std::numeric_limits<size_t>::max();
  const ColorMap map(GifMakeMapObject(256, nullptr));
  bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map.get()) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < height; ++y) {
    ok = EGifPutLine(gif, &rows[size_t(y) * width], width) == GIF_OK;
  }
  EGifCloseFile(gif, &error);
  return ok ? count : std::numeric_limits<size_t>::max();
}

}  // namespace

GifWriter::GifWriter(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

GifWriter::~GifWriter() {
  Discard();
}

int GifWriter::Output(GifFileType* gif, const uint8_t* bytes, int count) {
  auto& self = *static_cast<GifWriter*>(gif->UserData);
  if (!self.write_error_.empty()) return 0;
  try {
    self.file_->Write({bytes, size_t(count)});
  } catch (const std::exception& e) {  // giflib is C: nothing may be thrown through it
    self.write_error_ = e.what();
    return 0;
  }
  return count;
}

bool GifWriter::Open(const std::array<uint8_t, 768>& palette) {
  try {
    file_ = std::make_unique<AtomicFile>(path_);
  } catch (const std::exception& e) {
    write_error_ = e.what();
    return false;
  }
  int error = 0;
  gif_ = EGifOpen(this, Output, &error);
  if (gif_ == nullptr) return false;
  EGifSetGifVersion(gif_, true);
  const ColorMap map = MakeMap(palette);
  global_palette_ = palette;
  // Loop forever: the NETSCAPE2.0 application extension with a count of 0.
  static constexpr uint8_t kLoopForever[3] = {1, 0, 0};
  return map && EGifPutScreenDesc(gif_, width_, height_, 8, 0, map.get()) == GIF_OK &&
         EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif_) == GIF_OK;
}

GifWriter::Rect GifWriter::ChangedRect(const uint8_t* pixels,
                                       const std::array<uint8_t, 768>& palette) const {
  int left = width_, right = -1, top = height_, bottom = -1;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* now = pixels + size_t(y) * width_;
    const uint8_t* before = &canvas_[size_t(y) * width_];
    for (int x = 0; x < width_; ++x) {
      if (Colour(palette, now[x]) == Colour(canvas_palette_, before[x])) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  // Nothing changed: one pixel as it stands carries the frame's delay.
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

bool GifWriter::AddFrame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette,
                         int delay_cs, std::string* error) {
  if (finished_) return Fail(error, "the file is already complete");
  const bool first = gif_ == nullptr;
  if (first && !Open(palette)) return Fail(error, "cannot start the file");
  const Rect r = first ? Rect{0, 0, width_, height_} : ChangedRect(pixels, palette);

  const size_t area = size_t(r.width) * r.height;
  opaque_.resize(area);
  std::array<bool, 256> used{};
  bool any_unchanged = false;
  for (int y = 0; y < r.height; ++y) {
    const size_t row = size_t(r.top + y) * width_ + r.left;
    for (int x = 0; x < r.width; ++x) {
      const uint8_t index = pixels[row + x];
      opaque_[size_t(y) * r.width + x] = index;
      if (first || Colour(palette, index) != Colour(canvas_palette_, canvas_[row + x])) {
        used[index] = true;
      } else {
        any_unchanged = true;
      }
    }
  }
  // Unchanged pixels as a transparent index no changed pixel uses, when the
  // longer runs that gives code into fewer bytes.
  std::vector<uint8_t>* rows = &opaque_;
  int transparent = NO_TRANSPARENT_COLOR;
  int free_index = 0;
  while (free_index < 256 && used[free_index]) ++free_index;
  if (any_unchanged && free_index < 256) {
    transparent_ = opaque_;
    for (int y = 0; y < r.height; ++y) {
      const size_t row = size_t(r.top + y) * width_ + r.left;
      for (int x = 0; x < r.width; ++x) {
        if (Colour(palette, pixels[row + x]) == Colour(canvas_palette_, canvas_[row + x])) {
          transparent_[size_t(y) * r.width + x] = uint8_t(free_index);
        }
      }
    }
    if (EncodedSize(r.width, r.height, transparent_) < EncodedSize(r.width, r.height, opaque_)) {
      rows = &transparent_;
      transparent = free_index;
    }
  }

  GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_cs, transparent};
  uint8_t extension[4];
  EGifGCBToExtension(&control, extension);
  const ColorMap local = palette != global_palette_ ? MakeMap(palette) : nullptr;
  // giflib drops the last frame's own table unfreed when the next has none.
  if (!local && gif_->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
            EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, local.get()) == GIF_OK;
  for (int y = 0; ok && y < r.height; ++y) {
    ok = EGifPutLine(gif_, &(*rows)[size_t(y) * r.width], r.width) == GIF_OK;
  }
  if (!ok) return Fail(error, "cannot encode the picture");
  canvas_.assign(pixels, pixels + size_t(width_) * height_);
  canvas_palette_ = palette;
  return true;
}

bool GifWriter::Finish(std::string* error) {
  if (gif_ == nullptr || finished_) return Fail(error, "no frame to write");
  int code = 0;
  const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
  gif_ = nullptr;
  if (!closed || !write_error_.empty()) return Fail(error, "cannot end the file");
  try {
    std::unique_ptr<AtomicFile> file = std::move(file_);
    file->Commit();
  } catch (const std::exception& e) {
    write_error_ = e.what();
    return Fail(error, "cannot close the file");
  }
  finished_ = true;
  return true;
}

bool GifWriter::Fail(std::string* error, const char* reason) {
  if (error != nullptr) {
    *error = "cannot write " + (write_error_.empty() ? path_ + ": " + reason : write_error_);
  }
  Discard();
  finished_ = true;
  return false;
}

void GifWriter::Discard() {
  if (gif_ != nullptr) {
    int code = 0;
    EGifCloseFile(gif_, &code);
    gif_ = nullptr;
  }
  file_.reset();  // an unfinished file leaves nothing behind
}

}  // namespace palomire
