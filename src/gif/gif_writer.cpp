#include "gif/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "gif/gif_frame_blocks.h"

namespace palomire {

namespace {

// A transparent pixel among 0xRRGGBB colours.
constexpr uint32_t kClear = 0xFF000000;

// Coded pictures waiting to be written take at most about this many bytes of
// rows, and at least two pictures are under way.
constexpr size_t kPendingRowBytes = 64 << 20;

void Colours(const std::array<uint8_t, 768>& palette, std::optional<uint8_t> key,
             uint32_t (&colours)[256]) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* rgb = &palette[3 * size_t(i)];
    colours[i] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  if (key) colours[*key] = kClear;
}

struct Box {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  void Add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  void Add(const Box& b) {
    if (b.empty()) return;
    Add(b.left, b.top);
    Add(b.right, b.bottom);
  }
};

}  // namespace

GifWriter::GifWriter(std::string path, int width, int height, std::optional<uint8_t> key)
    : path_(std::move(path)), width_(width), height_(height), key_(key) {}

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
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  global_palette_ = palette;
  const size_t count = size_t(width_) * height_;
  shown_.assign(count, kClear);  // a viewer's canvas before the first picture
  target_.resize(count);
  jobs_ = std::make_unique<OrderedJobs>(OrderedJobs::WorkersFor(8));
  // Loop forever: the NETSCAPE2.0 application extension with a count of 0.
  static constexpr uint8_t kLoopForever[3] = {1, 0, 0};
  const bool ok = map != nullptr && EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) == GIF_OK &&
                  EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                  EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
                  EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_OK &&
                  EGifPutExtensionTrailer(gif_) == GIF_OK;
  GifFreeMapObject(map);
  return ok;
}

bool GifWriter::AddFrame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette,
                         int delay_cs, std::string* error) {
  if (finished_) return Fail(error, "the file is already complete");
  if (gif_ == nullptr && !Open(palette)) return Fail(error, "cannot start the file");
  Picture picture{{pixels, pixels + size_t(width_) * height_}, palette, delay_cs};
  if (key_) {
    // How this one must be followed is known with the next.
    const bool sent = !held_ || Send(*held_, &picture);
    held_ = std::move(picture);
    if (!sent) return Fail(error, "cannot encode the picture");
  } else if (!Send(picture, nullptr)) {
    return Fail(error, "cannot encode the picture");
  }
  return true;
}

bool GifWriter::Send(const Picture& picture, const Picture* next) {
  uint32_t colours[256];
  Colours(picture.palette, key_, colours);
  const size_t count = size_t(width_) * height_;
  for (size_t i = 0; i < count; ++i) target_[i] = colours[picture.pixels[i]];

  // The rectangle around the pixels that look different now.
  Box changed;
  if (first_) {
    changed = {0, 0, width_ - 1, height_ - 1};
  } else {
    for (int y = 0; y < height_; ++y) {
      const uint32_t* now = &target_[size_t(y) * width_];
      const uint32_t* before = &shown_[size_t(y) * width_];
      if (std::memcmp(now, before, size_t(width_) * 4) == 0) continue;
      int left = 0, right = width_ - 1;
      while (now[left] == before[left]) ++left;
      while (now[right] == before[right]) --right;
      changed.Add(left, y);
      changed.Add(right, y);
    }
  }
  // Pixels the next picture makes transparent are cleared with this one's
  // rectangle when its time ends.
  Box clearing;
  if (next != nullptr) {
    for (int y = 0; y < height_; ++y) {
      const uint8_t* now = &picture.pixels[size_t(y) * width_];
      const uint8_t* then = &next->pixels[size_t(y) * width_];
      for (int x = 0; x < width_; ++x) {
        if (then[x] == *key_ && now[x] != *key_) clearing.Add(x, y);
      }
    }
  }
  Box box = changed;
  box.Add(clearing);
  // Nothing changed: one pixel as it stands carries the picture's delay.
  if (box.empty()) box = {0, 0, 0, 0};

  GifFramePicture opaque;
  opaque.left = box.left;
  opaque.top = box.top;
  opaque.width = box.right - box.left + 1;
  opaque.height = box.bottom - box.top + 1;
  opaque.delay_cs = picture.delay_cs;
  opaque.clear_after = !clearing.empty();
  opaque.transparent = key_ ? int{*key_} : NO_TRANSPARENT_COLOR;
  if (picture.palette != global_palette_) opaque.own_palette = picture.palette;
  opaque.rows.resize(size_t(opaque.width) * opaque.height);
  std::array<bool, 256> used{};
  bool any_unchanged = false;
  for (int y = 0; y < opaque.height; ++y) {
    const size_t row = size_t(opaque.top + y) * width_ + opaque.left;
    for (int x = 0; x < opaque.width; ++x) {
      const uint8_t index = picture.pixels[row + x];
      opaque.rows[size_t(y) * opaque.width + x] = index;
      if (first_ || target_[row + x] != shown_[row + x]) {
        used[index] = true;
      } else {
        any_unchanged = true;
      }
    }
  }
  // Unchanged pixels as a transparent index no changed pixel uses (the key,
  // when there is one), when the longer runs that gives code into fewer bytes.
  int free_index = 0;
  while (free_index < 256 && used[free_index]) ++free_index;
  if (key_) free_index = *key_;
  std::optional<GifFramePicture> unchanged_clear;
  if (any_unchanged && free_index < 256) {
    unchanged_clear = opaque;
    unchanged_clear->transparent = free_index;
    for (int y = 0; y < opaque.height; ++y) {
      const size_t row = size_t(opaque.top + y) * width_ + opaque.left;
      for (int x = 0; x < opaque.width; ++x) {
        if (target_[row + x] == shown_[row + x]) {
          unchanged_clear->rows[size_t(y) * opaque.width + x] = uint8_t(free_index);
        }
      }
    }
  }
  jobs_->Submit([opaque = std::move(opaque), unchanged_clear = std::move(unchanged_clear),
                 width = width_, height = height_]() {
    std::vector<uint8_t> blocks = GifFrameBlocks(opaque, width, height);
    if (!unchanged_clear || blocks.empty()) return blocks;
    std::vector<uint8_t> other = GifFrameBlocks(*unchanged_clear, width, height);
    if (other.empty()) return other;
    return other.size() < blocks.size() ? other : blocks;
  });

  // The viewer shows this picture now, then clears its rectangle if asked.
  shown_.swap(target_);
  if (!clearing.empty()) {
    for (int y = box.top; y <= box.bottom; ++y) {
      std::fill_n(&shown_[size_t(y) * width_ + box.left], box.right - box.left + 1, kClear);
    }
  }
  first_ = false;
  return WriteDone(false);
}

bool GifWriter::WriteDone(bool all) {
  const size_t row_bytes = std::max<size_t>(1, size_t(width_) * height_ * 2);
  const size_t most_pending = std::max<size_t>(2, kPendingRowBytes / row_bytes);
  for (;;) {
    const bool wait = all || jobs_->Pending() > most_pending;
    std::optional<std::vector<uint8_t>> blocks = jobs_->TakeOldest(wait);
    if (!blocks) return true;
    if (blocks->empty()) {
      encode_failed_ = true;
      return false;
    }
    if (!write_error_.empty()) return false;
    try {
      file_->Write(*blocks);
    } catch (const std::exception& e) {
      write_error_ = e.what();
      return false;
    }
  }
}

bool GifWriter::Finish(std::string* error) {
  if (gif_ == nullptr || finished_) return Fail(error, "no frame to write");
  if (held_ && !Send(*held_, nullptr)) return Fail(error, "cannot encode the picture");
  held_.reset();
  if (!WriteDone(true)) return Fail(error, "cannot encode the picture");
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
  jobs_.reset();  // waits for the pictures being coded
  if (gif_ != nullptr) {
    int code = 0;
    EGifCloseFile(gif_, &code);
    gif_ = nullptr;
  }
  file_.reset();  // an unfinished file leaves nothing behind
}

}  // namespace palomire
