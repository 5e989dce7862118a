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
EM_JS(void, NotifyPresent, (int pass, int frame, int chunk, int type, double ticks), {
  if (Module["onPresent"]) Module["onPresent"](pass, frame, chunk, type, ticks);
});
EM_JS(void, NotifyFrameDone, (int pass, int frame, double ticks), {
  if (Module["onFrameDone"]) Module["onFrameDone"](pass, frame, ticks);
});

// Gives the page's thread back to the browser until the page wakes the
// program again: at the display refresh `delay_ms` from now or after it
// (below 0: only when woken), after painting what changed.
EM_ASYNC_JS(void, YieldToBrowser, (double delay_ms), {
  await Module["yieldToBrowser"](delay_ms);
});
// A key or a quit: the program, yielded in a halt, runs again at once.
EM_JS(void, WakeFromYield, (), {
  Module["wakeProgram"]();
});
// clang-format on

}  // namespace

int WebHost::Run(const std::vector<std::string>& args) {
  // A run suspended in its halt still owns the machine: a second one would
  // destroy it under the first.
  if (running_) return kAlreadyRunning;
  machine_ = std::make_unique<Machine>(TimeMode::kReal);
  machine_->SetObserver(this);
  timer_started_ = false;
  changes_seen_ = machine_->vga.ChangeCount() - 1;  // the first picture is always new
  shown_->width = shown_->height = 0;
  lines_.clear();
  running_ = true;
  last_yield_ = Now();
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
  if (!running_) return;
  machine_->keyboard.Push(key);
  WakeFromYield();
}

void WebHost::Quit() {
  if (!running_) return;
  machine_->RequestBreak(0);
  WakeFromYield();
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
  std::swap(scanout_, shown_);
  const std::array<uint8_t, 768> rgb = DacToRgb8(shown_->dac);
  std::array<uint32_t, 256> colours;  // each R, G, B, A in memory order
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint8_t rgba[4] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0xFF};
    std::memcpy(&colours[i], rgba, 4);
  }
  uint8_t* out = pixels_.data();
  for (size_t i = 0; i < count; ++i, out += 4) std::memcpy(out, &colours[shown_->pixels[i]], 4);
  return true;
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

HaltTimer::Nanoseconds WebHost::Now() {
  return Nanoseconds(int64_t(emscripten_get_now() * 1e6));
}

// The page shows the picture only at its display refreshes, so the program
// sleeps until the first one at or after the edge its wait ends on (woken
// there, it catches up every tick due by then before the page paints), or
// until a key or a quit wakes it.
void WebHost::SleepUntil(Nanoseconds when, uint32_t /*wakeups_seen*/) {
  const double delay_ms =
      when == HaltTimer::kNever ? -1.0 : std::max(0.0, double((when - Now()).count()) / 1e6);
  YieldToBrowser(delay_ms);
  last_yield_ = Now();
}

// A program that never halts (speed 0) still lets the page paint and take keys.
void WebHost::KeyboardPolled() {
  if (Now() - last_yield_ >= kLongestTurn) SleepUntil(Now(), 0);
}

void WebHost::VideoModeSet(uint8_t mode) {
  NotifyVideoMode(mode != Bios::kTextMode3);
}

void WebHost::PitProgrammed(uint32_t /*period_clocks*/) {
  if (timer_started_) return;
  timer_started_ = true;
  ticks_base_ = machine_->Irq0Count();
}

void WebHost::ChunkPresented(int pass, int frame, int chunk, uint16_t type) {
  NotifyPresent(pass, frame, chunk, type, double(Ticks()));
}

void WebHost::FrameDone(int pass, int frame) {
  NotifyFrameDone(pass, frame, double(Ticks()));
}

}  // namespace palomire
