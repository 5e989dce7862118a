#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "machine/bios.h"
#include "machine/vga_rgba.h"
#include "player/player_main.h"

namespace palomire {

namespace {

// clang-format off
// The page's handlers, looked up on the module object when the event comes.
EM_JS(void, NotifyVideoMode, (int graphics), {
  if (Module["onVideoMode"]) Module["onVideoMode"](graphics !== 0);
});
// The page answers true to hold the program there.
EM_JS(int, NotifyPresent, (int pass, int frame, int chunk, int type, double ticks), {
  return Module["onPresent"] && Module["onPresent"](pass, frame, chunk, type, ticks) ? 1 : 0;
});
EM_JS(int, NotifyFrameDone, (int pass, int frame, double ticks), {
  return Module["onFrameDone"] && Module["onFrameDone"](pass, frame, ticks) ? 1 : 0;
});

// Gives the page's thread back to the browser until the page wakes the
// program again: at its next display refresh, after painting what changed.
EM_ASYNC_JS(void, YieldToBrowser, (), {
  await Module["yieldToBrowser"]();
});
// clang-format on

}  // namespace

int WebHost::Run(const std::vector<std::string>& args, bool replay) {
  machine_ = std::make_unique<Machine>(TimeMode::kReal);
  clock_.Restart(PageNow(), replay);
  machine_->SetObserver(this);
  timer_started_ = false;
  changes_seen_ = machine_->vga.ChangeCount() - 1;  // the first picture is always new
  shown_->width = shown_->height = 0;
  lines_.clear();
  running_ = true;
  last_yield_ = PageNow();
  int status = 0;
  {
    HaltTimer timer(*machine_, *this);
    status = RunProgram(*machine_, args, this);
  }
  running_ = false;
  lines_ = machine_->dos.TakeLines();
  return status;
}

void WebHost::PressKey(Keystroke key) {
  if (running_) machine_->keyboard.Push(key);
}

void WebHost::Quit() {
  if (running_) machine_->RequestBreak(0);
}

void WebHost::SetPaused(bool paused) {
  clock_.SetPaused(PageNow(), paused);
}

void WebHost::SetRate(double rate) {
  clock_.SetRate(PageNow(), rate);
}

void WebHost::StartReplay() {
  clock_.StartReplay(PageNow());
}

bool WebHost::TakePicture() {
  if (!machine_) return false;
  const uint64_t changes = machine_->vga.ChangeCount();
  if (changes == changes_seen_) return false;
  changes_seen_ = changes;
  machine_->vga.Scanout(*scanout_);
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

uint64_t WebHost::Ticks() const {
  if (!machine_ || !timer_started_) return 0;
  return machine_->Irq0Count() - ticks_base_;
}

HaltTimer::Nanoseconds WebHost::PageNow() {
  return Nanoseconds(int64_t(emscripten_get_now() * 1e6));
}

HaltTimer::Nanoseconds WebHost::Now() {
  return clock_.Now(PageNow());
}

// The page shows the picture only at its display refreshes, so the program
// sleeps until the next one, whenever its next tick is due: woken there, it
// catches up every tick due by then before the page paints. In a replay the
// tick is due at once.
void WebHost::SleepUntil(Nanoseconds when) {
  if (clock_.Replaying()) {
    clock_.AdvanceTo(when);
    EndLongTurn();
    return;
  }
  YieldToBrowser();
  last_yield_ = PageNow();
}

void WebHost::EndLongTurn() {
  if (PageNow() - last_yield_ < kLongestTurn) return;
  YieldToBrowser();
  last_yield_ = PageNow();
}

// Paused where the page wanted: the page resumes or replays from here.
void WebHost::HoldForPage() {
  clock_.Hold(PageNow());
  YieldToBrowser();
  last_yield_ = PageNow();
}

// A program that never halts (speed 0) still lets the page paint and take keys.
void WebHost::KeyboardPolled() {
  EndLongTurn();
}

void WebHost::VideoModeSet(uint8_t mode) {
  NotifyVideoMode(mode != Bios::kTextMode3);
}

void WebHost::PitProgrammed(uint32_t /*period_clocks*/) {
  if (timer_started_) return;
  timer_started_ = true;
  ticks_base_ = machine_->Irq0Count();
}

// A frame of many chunks at speed 0 never polls the keyboard between them:
// its presentations end long turns too.
void WebHost::ChunkPresented(int pass, int frame, int chunk, uint16_t type) {
  if (NotifyPresent(pass, frame, chunk, type, double(Ticks()))) {
    HoldForPage();
  } else {
    EndLongTurn();
  }
}

void WebHost::FrameDone(int pass, int frame) {
  if (NotifyFrameDone(pass, frame, double(Ticks()))) HoldForPage();
}

}  // namespace palomire
