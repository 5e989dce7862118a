/*
 * Turns the presentations of one run into a loop that can be repeated without a visible break.
 * Palette-only presentations before the first drawing are held back; from that drawing on, each
 * screen goes straight to the outputs. Finish then replays the held palettes at the loop's end, so
 * it must come after the last Present.
 */
#include "record/screen_timeline.h"

#include <cstring>

namespace palomire {

void CopyScreen(ScanoutImage& to, const ScanoutImage& from) {
  to.width = from.width;
  to.height = from.height;
  to.graphics = from.graphics;
  to.square_pixels = from.square_pixels;
  to.dac = from.dac;
  // The buffer grows but never shrinks, so width and height, not pixels.size(), tell how much of
  // it is picture.
  const size_t count = size_t(from.width) * size_t(from.height);
  // A picture of its own size larger than the VGA's makes room once.
  if (to.pixels.size() < count) to.pixels.resize(count);
  std::memcpy(to.pixels.data(), from.pixels.data(), count);
}

ScreenTimeline::ScreenTimeline(std::vector<ShownScreens*> outputs) : outputs_(std::move(outputs)) {}

bool ScreenTimeline::Present(uint64_t tick, const ScanoutImage& screen, bool draws,
                             std::string* error) {
  if (!started_ && !draws) {
    if (lead_in_.empty()) CopyScreen(seam_, screen);  // the cleared screen
    if (!lead_in_.empty() && lead_in_.back().tick == tick) {
      // A second palette at the same tick replaces the first, which would have been shown for no
      // time.
      lead_in_.back().dac = screen.dac;
    } else {
      lead_in_.push_back({tick, screen.dac});
    }
    return true;
  }
  if (!started_) {
    started_ = true;
    first_tick_ = tick;
  }
  CopyScreen(latest_, screen);
  return Show(tick, screen, error);
}

bool ScreenTimeline::Finish(uint64_t end_tick, std::string* error) {
  if (!started_ && lead_in_.empty()) {
    if (error != nullptr) *error = "no picture was shown";
    return false;
  }
  if (!started_) {
    for (const LeadIn& lead : lead_in_) {
      seam_.dac = lead.dac;
      if (!Show(lead.tick, seam_, error)) return false;
    }
    // The first screen went out at the front entry's tick, so adding that tick makes the loop
    // exactly end_tick long.
    return End(end_tick + lead_in_.front().tick, error);
  }
  // The next pass: its palettes over the last picture, then the first frame.
  for (const LeadIn& lead : lead_in_) {
    CopyScreen(seam_, latest_);
    seam_.dac = lead.dac;
    if (!Show(end_tick + lead.tick, seam_, error)) return false;
  }
  // With the first drawing at tick 30 and the run's end at 1000, the loop runs from 30 to 1030 and
  // lasts 1000 ticks.
  return End(end_tick + first_tick_, error);
}

bool ScreenTimeline::Show(uint64_t tick, const ScanoutImage& screen, std::string* error) {
  for (ShownScreens* output : outputs_) {
    if (!output->Show(tick, screen, error)) return false;
  }
  return true;
}

bool ScreenTimeline::End(uint64_t tick, std::string* error) {
  for (ShownScreens* output : outputs_) {
    if (!output->End(tick, error)) return false;
  }
  return true;
}

}  // namespace palomire
