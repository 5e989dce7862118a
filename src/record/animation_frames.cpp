/*
 * Merges timed screens into frames and hands them to the sink in order. Show gathers screens into
 * an open group; CloseGroup makes that group the pending one and first writes the group pending
 * before it. One group is held back because its end can still move: later when the next group
 * looks the same, earlier when the last frame needs time from it. End settles these two and
 * finishes the sink.
 */
#include "record/animation_frames.h"

#include <algorithm>
#include <cstring>

namespace palomire {

namespace {

// Whether two scanouts show the same colours at every pixel.
bool LooksSame(const ScanoutImage& a, const ScanoutImage& b) {
  if (a.width != b.width || a.height != b.height) return false;
  const size_t count = size_t(a.width) * a.height;
  if (a.dac == b.dac) return std::memcmp(a.pixels.data(), b.pixels.data(), count) == 0;
  // Different palettes can still give the same colours, so each index is looked up in its own
  // palette: index 5 starts at byte 15.
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* x = &a.dac[3 * size_t{a.pixels[i]}];
    const uint8_t* y = &b.dac[3 * size_t{b.pixels[i]}];
    if (x[0] != y[0] || x[1] != y[1] || x[2] != y[2]) return false;
  }
  return true;
}

}  // namespace

AnimationFrames::AnimationFrames(std::unique_ptr<AnimationSink> sink) : sink_(std::move(sink)) {}

AnimationFrames::~AnimationFrames() = default;

bool AnimationFrames::Show(uint64_t tick, const ScanoutImage& screen, std::string* error) {
  if (!started_) {
    started_ = true;
    first_tick_ = group_start_ = tick;
    CopyScreen(latest_, screen);
    return true;
  }
  if (LooksSame(screen, latest_)) return true;
  // A group begun at tick 100 takes in a screen at 119, which replaces the latest; one at 120
  // closes the group.
  if (tick < group_start_ + kShortestFrameMs) {
    CopyScreen(latest_, screen);
    return true;
  }
  if (!CloseGroup(tick, error)) return false;
  group_start_ = tick;
  CopyScreen(latest_, screen);
  return true;
}

bool AnimationFrames::CloseGroup(uint64_t end, std::string* error) {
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

bool AnimationFrames::End(uint64_t end_tick, std::string* error) {
  const uint64_t end = std::max(end_tick, group_start_);
  if (has_pending_ && end - group_start_ < kShortestFrameMs) {
    // Too short a last frame: it starts earlier, taken from the one before
    // while that keeps its own shortest length, or it replaces that one.
    if (end - pending_start_ >= 2 * kShortestFrameMs) {
      // Pending from 0, group from 90, end at 100: both meet at 80, so the last frame gets its 20
      // ms.
      pending_end_ = group_start_ = end - kShortestFrameMs;
    } else {
      // Pending from 70, group from 90, end at 100: 30 ms cannot hold two frames, so the latest
      // screen takes all of it.
      CopyScreen(pending_, latest_);
      pending_end_ = end;
      return Write(pending_, pending_end_, error) && sink_->Finish(error);
    }
  }
  if (!CloseGroup(end, error) || !Write(pending_, pending_end_, error)) return false;
  return sink_->Finish(error);
}

bool AnimationFrames::Write(const ScanoutImage& screen, uint64_t end, std::string* error) {
  return sink_->AddFrame(screen, end - first_tick_, error);
}

}  // namespace palomire
