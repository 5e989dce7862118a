#include "web/web_host.h"

#include <algorithm>
#include <cstring>

#include "flic/flic_records.h"
#include "flic/picture_sizes.h"
#include "machine/bios.h"
#include "machine/tick_schedule.h"
#include "machine/vga_rgba.h"
#include "player/command_line.h"
#include "web/page_calls.h"

namespace palomire {

int WebHost::Run(const std::vector<std::string>& args) {
  // A run suspended in its wait still owns the machine: a second one would
  // destroy it under the first.
  if (running_) return kAlreadyRunning;
  controls_ = std::make_unique<PlaybackControls>(args.empty() ? "" : args[0]);
  controls_->SetSpeedStep(speed_step_);
  run_ = std::make_unique<ControlledRun>(*controls_, *this, this);
  pictured_ = nullptr;
  shown_->width = shown_->height = 0;
  palette_.fill(0);  // a file refused before its first picture shows no colours of the last one
  lines_.clear();
  running_ = true;
  clock_cap_ = kForever;
  last_yield_ = PageNow();
  const int status = run_->Run(args, options_);
  running_ = false;
  header_ = run_->Running()->dos.FirstBytesOfLastFile(FLIHeadRecord::kBytes);
  lines_ = run_->Running()->dos.TakeLines();
  return status;
}

bool WebHost::RefusedSize(uint16_t& width, uint16_t& height) const {
  const TextLine* last = nullptr;
  for (const TextLine& line : lines_) {
    if (line.handle == Dos::kStderr) last = &line;
  }
  if (last == nullptr || last->text != "Unsupported resolution") return false;
  if (header_.size() < kHeaderHeight + 2) return false;
  width = ReadU16(&header_[kHeaderWidth]);
  height = ReadU16(&header_[kHeaderHeight]);
  return true;
}

std::string WebHost::SizeNotice(const std::string& name) const {
  uint16_t width = 0, height = 0;
  if (!RefusedSize(width, height)) return "";
  return PictureSizeNotice(name, width, height, options_.any_size);
}

bool WebHost::AnySizePlays() const {
  uint16_t width = 0, height = 0;
  return RefusedSize(width, height) && !options_.any_size && FitsOwnSize(width, height);
}

void WebHost::PressKey(Keystroke key) {
  if (running_) run_->PushKey(key);
}

void WebHost::Quit() {
  if (running_) run_->Quit(0);
}

void WebHost::Wake() {
  if (running_) run_->Wake();
}

void WebHost::SetSpeedStep(int step) {
  speed_step_ = std::clamp(step, PlaybackControls::kSlowestStep, PlaybackControls::kFastestStep);
  if (running_) controls_->SetSpeedStep(speed_step_);
}

bool WebHost::TakePicture() {
  if (!run_) return false;
  // While a replay runs ahead, the picture is still the last run's.
  const std::shared_ptr<Machine> machine = run_->Shown();
  const uint64_t changes = machine->vga.ChangeCount();
  if (machine.get() == pictured_ && changes == changes_seen_) return false;
  pictured_ = machine.get();
  changes_seen_ = changes;
  machine->vga.Scanout(*scanout_);
  if (!scanout_->graphics) return false;
  const size_t count = size_t(scanout_->width) * size_t(scanout_->height);
  if (scanout_->width == shown_->width && scanout_->height == shown_->height &&
      scanout_->dac == shown_->dac &&
      std::memcmp(scanout_->pixels.data(), shown_->pixels.data(), count) == 0) {
    return false;  // presented again, unchanged
  }
  if (track_changes_) FindChanges();
  std::swap(scanout_, shown_);
  palette_ = DacToRgb8(shown_->dac);
  std::array<uint32_t, 256> colours;  // each R, G, B, A in memory order
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint8_t rgba[4] = {palette_[3 * i], palette_[3 * i + 1], palette_[3 * i + 2], 0xFF};
    std::memcpy(&colours[i], rgba, 4);
  }
  if (pixels_.size() < 4 * count) pixels_.resize(4 * count);
  uint8_t* out = pixels_.data();
  for (size_t i = 0; i < count; ++i, out += 4) std::memcpy(out, &colours[shown_->pixels[i]], 4);
  return true;
}

// Compares the new scanout with the picture shown, before they swap.
void WebHost::FindChanges() {
  const int width = scanout_->width;
  const int height = scanout_->height;
  if (width != shown_->width || height != shown_->height || scanout_->dac != shown_->dac) {
    changed_ = {0, 0, width, height};
    return;
  }
  std::array<int, 4> box = {width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    const uint8_t* now = scanout_->pixels.data() + size_t(y) * size_t(width);
    const uint8_t* before = shown_->pixels.data() + size_t(y) * size_t(width);
    if (std::memcmp(now, before, size_t(width)) == 0) continue;
    int left = 0;
    while (now[left] == before[left]) ++left;
    int right = width;
    while (now[right - 1] == before[right - 1]) --right;
    box = {std::min(box[0], left), std::min(box[1], y), std::max(box[2], right), y + 1};
  }
  changed_ = box[2] > box[0] ? box : std::array<int, 4>{0, 0, 0, 0};
}

std::string WebHost::TextScreen() const {
  std::string text;
  for (const TextLine& line : lines_) text += line.text + "\n";
  return text;
}

ControlHost::Nanoseconds WebHost::PageNow() {
  return Nanoseconds(int64_t(page::NowMs() * 1e6));
}

ControlHost::Nanoseconds WebHost::Now() {
  return std::min(PageNow(), clock_cap_);
}

void WebHost::Yield(int until, Nanoseconds deadline) {
  const Nanoseconds now = PageNow();
  const double delay_ms = deadline > now ? double((deadline - now).count()) / 1e6 : 0.0;
  page::YieldToBrowser(page::YieldUntil(until), delay_ms);
  last_yield_ = PageNow();
}

// The page shows the picture only at its display refreshes, so a program
// that waits for ticks sleeps until the first refresh at or after the one
// its wait ends on: woken there, it takes the ticks due by then before the
// page paints. A key or a quit wakes it at once. Held, or halted while
// paused, it sleeps until the page changes something (the page wakes it for
// every change; the machine's wake-ups need no look).
//
// Woken late (the page was busy, up to the schedule's stall limit), the turn
// that follows runs as if it had woken on time: until the program waits
// again, the clock it sees stands at the deadline. The ticks that came due
// meanwhile are raised in its next wait, never at its keyboard test between
// frames, so a late page never moves a presentation off its tick; after a
// longer stall it sees the clock as it is, and the schedule starts again.
void WebHost::Wait(Nanoseconds deadline, Machine& /*machine*/, uint32_t /*wakeups_seen*/) {
  clock_cap_ = kForever;
  Yield(deadline == kForever ? page::kWoken : page::kNextRefresh, deadline);
  if (PageNow() - deadline <= TickSchedule::kStallLimit) clock_cap_ = deadline;
}

// A turn this long is the program's own running time: the clock it sees
// goes on with the page's again.
void WebHost::EndLongTurn() {
  if (PageNow() - last_yield_ < kLongestTurn) return;
  clock_cap_ = kForever;
  Yield(controls_->Next() == PlaybackNext::kRunAhead ? page::kSoon : page::kNextRefresh, PageNow());
}

// A frame of many chunks at speed 0 never polls the keyboard between them,
// and a run ahead never waits: their stops end long turns too.
void WebHost::Stopped(const PlaybackStop& stop, PlaybackNext next) {
  page::Stopped(stop.frame_end, stop.pass, stop.frame, stop.chunk, stop.type, double(stop.ticks),
                double(stop.presentation), int(next));
  if (next == PlaybackNext::kPlay || next == PlaybackNext::kRunAhead) EndLongTurn();
}

// A program that never halts (speed 0) still lets the page paint and take keys.
void WebHost::KeyboardPolled() {
  EndLongTurn();
}

void WebHost::VideoModeSet(uint16_t mode) {
  page::VideoModeSet(mode != Bios::kTextMode3);
}

}  // namespace palomire
