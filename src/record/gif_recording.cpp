#include "record/gif_recording.h"

#include <cstring>

#include "machine/vga_rgba.h"

namespace palomire {

namespace {

// Whether two scanouts show the same colours at every pixel.
bool LooksSame(const ScanoutImage& a, const ScanoutImage& b) {
  if (a.width != b.width || a.height != b.height) return false;
  const size_t count = size_t(a.width) * a.height;
  if (a.dac == b.dac) return std::memcmp(a.pixels.data(), b.pixels.data(), count) == 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* x = &a.dac[3 * size_t{a.pixels[i]}];
    const uint8_t* y = &b.dac[3 * size_t{b.pixels[i]}];
    if (x[0] != y[0] || x[1] != y[1] || x[2] != y[2]) return false;
  }
  return true;
}

// Copies only the rows the scanout holds.
void CopyScreen(ScanoutImage& to, const ScanoutImage& from) {
  to.width = from.width;
  to.height = from.height;
  to.graphics = from.graphics;
  to.dac = from.dac;
  std::memcpy(to.pixels.data(), from.pixels.data(), size_t(from.width) * from.height);
}

// Milliseconds to hundredths of a second, to the nearest.
uint64_t Centiseconds(uint64_t ms) {
  return (ms + 5) / 10;
}

}  // namespace

GifRecording::GifRecording(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

GifRecording::~GifRecording() = default;

bool GifRecording::Present(uint64_t tick, const ScanoutImage& screen, bool draws,
                           std::string* error) {
  if (!started_ && !draws) {
    if (lead_in_.empty()) CopyScreen(seam_, screen);  // the cleared screen
    if (!lead_in_.empty() && tick < lead_in_.back().tick + kShortestFrameMs) {
      lead_in_.back().dac = screen.dac;
    } else {
      lead_in_.push_back({tick, screen.dac});
    }
    return true;
  }
  return Show(tick, screen, error);
}

bool GifRecording::Show(uint64_t tick, const ScanoutImage& screen, std::string* error) {
  if (!started_) {
    started_ = true;
    first_tick_ = group_start_ = tick;
    CopyScreen(latest_, screen);
    return true;
  }
  if (LooksSame(screen, latest_)) return true;
  if (tick < group_start_ + kShortestFrameMs) {
    CopyScreen(latest_, screen);
    return true;
  }
  if (!CloseGroup(tick, error)) return false;
  group_start_ = tick;
  CopyScreen(latest_, screen);
  return true;
}

bool GifRecording::CloseGroup(uint64_t end, std::string* error) {
  if (has_pending_ && LooksSame(pending_, latest_)) {
    pending_end_ = end;
    return true;
  }
  if (has_pending_ && !Write(pending_, pending_end_, error)) return false;
  CopyScreen(pending_, latest_);
  has_pending_ = true;
  pending_start_ = group_start_;
  pending_end_ = end;
  return true;
}

bool GifRecording::Finish(uint64_t end_tick, std::string* error) {
  if (!started_ && lead_in_.empty()) {
    if (error != nullptr) *error = "cannot write " + path_ + ": no picture was shown";
    return false;
  }
  if (!started_) {
    // Nothing ever drawn: every pass shows the cleared screen in its palettes.
    for (const LeadIn& lead : lead_in_) {
      seam_.dac = lead.dac;
      if (!Show(lead.tick, seam_, error)) return false;
    }
    return End(end_tick + lead_in_.front().tick, error);
  }
  // The next pass: its palettes over the last picture, then the first frame.
  for (const LeadIn& lead : lead_in_) {
    CopyScreen(seam_, latest_);
    seam_.dac = lead.dac;
    if (!Show(end_tick + lead.tick, seam_, error)) return false;
  }
  return End(end_tick + first_tick_, error);
}

bool GifRecording::End(uint64_t end_tick, std::string* error) {
  const uint64_t end = std::max(end_tick, group_start_);
  if (has_pending_ && end - group_start_ < kShortestFrameMs) {
    // Too short a last frame: it starts earlier, taken from the one before
    // while that keeps its own shortest length, or it replaces that one.
    if (end - pending_start_ >= 2 * kShortestFrameMs) {
      pending_end_ = group_start_ = end - kShortestFrameMs;
    } else {
      CopyScreen(pending_, latest_);
      pending_end_ = end;
      return Write(pending_, pending_end_, error) && writer_->Finish(error);
    }
  }
  if (!CloseGroup(end, error) || !Write(pending_, pending_end_, error)) return false;
  return writer_->Finish(error);
}

bool GifRecording::Write(const ScanoutImage& screen, uint64_t end, std::string* error) {
  if (!writer_) {
    if (width_ == 0) {
      width_ = screen.width;
      height_ = screen.height;
    }
    writer_ = std::make_unique<GifWriter>(path_, width_, height_);
    scaled_.resize(size_t(width_) * height_);
  }
  if (columns_.size() != size_t(width_)) {
    columns_.resize(width_);
    for (int x = 0; x < width_; ++x) columns_[x] = x * screen.width / width_;
  }
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = &screen.pixels[size_t(y * screen.height / height_) * screen.width];
    uint8_t* out = &scaled_[size_t(y) * width_];
    if (width_ == screen.width) {
      std::memcpy(out, row, size_t(width_));
    } else {
      for (int x = 0; x < width_; ++x) out[x] = row[columns_[x]];
    }
  }
  const std::array<uint8_t, 768> palette = DacToRgb8(screen.dac);

  const uint64_t end_cs = Centiseconds(end - first_tick_);
  uint64_t delay = end_cs - written_cs_;
  // Longer than one delay can say: the same picture again for the rest.
  while (delay > uint64_t{GifWriter::kMaxDelay}) {
    if (!writer_->AddFrame(scaled_.data(), palette, GifWriter::kMaxDelay, error)) return false;
    delay -= GifWriter::kMaxDelay;
  }
  if (!writer_->AddFrame(scaled_.data(), palette, int(delay), error)) return false;
  written_cs_ = end_cs;
  return true;
}

}  // namespace palomire
