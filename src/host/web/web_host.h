#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/web/page_clock.h"
#include "machine/halt_timer.h"
#include "machine/machine.h"
#include "player/player_events.h"

namespace palomire {

// The player on a web page, on the page's one thread: the program runs until
// it halts with no tick due on the page's clock (performance.now()), then
// yields to the browser until the page's next display refresh, where the page
// paints with `TakePicture` what the program left on the screen. What the
// program left on its text screen is read when the run is over.
//
// The page's controls never reach the program: they stop, scale or replay
// the clock its timer follows (PageClock), and the page may hold the program
// at a presentation or at the end of a frame, where it waits for the page.
class WebHost : public MachineObserver, public PlayerEvents, public HaltTimer::Clock {
 public:
  using Nanoseconds = HaltTimer::Nanoseconds;

  // Runs the whole program on a fresh machine; returns its exit status. In a
  // replay it runs on virtual time until the page holds it.
  int Run(const std::vector<std::string>& args, bool replay = false);
  void PressKey(Keystroke key);
  // Ends a run at once, as closing the desktop window does.
  void Quit();

  // Playback controls.
  void SetPaused(bool paused);
  void SetRate(double rate);
  // Virtual time from here until the page holds the program.
  void StartReplay();

  // True when the picture or the palette changed since the picture last
  // taken: then `Pixels` holds it, 4 bytes R, G, B, A per pixel, row by row.
  bool TakePicture();
  const uint8_t* Pixels() const { return pixels_.data(); }
  // The palette of that picture, 8-bit R, G, B for each of the 256 entries.
  const uint8_t* Palette() const { return palette_.data(); }
  // When `track` is on, the rectangle of pixels in which that picture
  // differs from the one before (the whole picture when the palette
  // changed): left, top, right, bottom, right and bottom exclusive.
  void TrackChanges(bool track) { track_changes_ = track; }
  const int* Changed() const { return changed_.data(); }
  int Width() const { return shown_->width; }
  int Height() const { return shown_->height; }
  // The text screen: the program's lines, one per line.
  std::string TextScreen() const;
  uint64_t Ticks() const;

  // HaltTimer::Clock
  Nanoseconds Now() override;
  void SleepUntil(Nanoseconds when) override;
  // MachineObserver
  void VideoModeSet(uint8_t mode) override;
  void KeyboardPolled() override;
  void PitProgrammed(uint32_t period_clocks) override;
  // PlayerEvents
  void ChunkPresented(int pass, int frame, int chunk, uint16_t type) override;
  void FrameDone(int pass, int frame) override;

 private:
  // The longest the program keeps the page's thread without halting.
  static constexpr Nanoseconds kLongestTurn = std::chrono::milliseconds(10);

  static Nanoseconds PageNow();
  // Gives the thread to the browser when the turn has lasted long enough.
  void EndLongTurn();
  void HoldForPage();
  void FindChanges();

  std::unique_ptr<Machine> machine_;
  PageClock clock_;
  bool running_ = false;
  Nanoseconds last_yield_{0};
  bool timer_started_ = false;
  uint64_t ticks_base_ = 0;
  uint64_t changes_seen_ = 0;
  std::unique_ptr<ScanoutImage> scanout_ = std::make_unique<ScanoutImage>();
  std::unique_ptr<ScanoutImage> shown_ = std::make_unique<ScanoutImage>();
  std::vector<uint8_t> pixels_ =
      std::vector<uint8_t>(4 * ScanoutImage::kMaxWidth * ScanoutImage::kMaxHeight);
  std::array<uint8_t, 768> palette_{};
  bool track_changes_ = false;
  std::array<int, 4> changed_{};
  std::vector<TextLine> lines_;
};

}  // namespace palomire
