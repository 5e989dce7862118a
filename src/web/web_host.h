#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/controlled_run.h"
#include "controls/playback_controls.h"
#include "machine/machine.h"

namespace palomire {

// The player on a web page, on the page's one thread, under the controls
// that every host shares: the program runs until it waits (a halt with no
// tick due on the page's clock, performance.now(), at the speed in effect)
// or is held (paused at a presentation or a frame's end), and then yields to
// the browser: until the page's next display refresh, where the page paints
// with `TakePicture` what the program left on the screen, or, when held,
// until the page changes something. A step or seek runs the program ahead on
// virtual time, and a step back replays it from the start, as the controls
// decide; the page sees every stop. What the program left on its text screen
// is read when the run is over.
class WebHost : public ControlHost, public MachineObserver {
 public:
  // What Run returns, running nothing, while another run is not over.
  static constexpr int kAlreadyRunning = -1;

  // Runs the whole program; returns its exit status, or kAlreadyRunning
  // while a run that yielded to the browser is not over.
  int Run(const std::vector<std::string>& args);
  void PressKey(Keystroke key);
  // Ends a run at once, as closing the desktop window does.
  void Quit();
  // The controls of the run under way, or none.
  PlaybackControls* Controls() { return running_ ? controls_.get() : nullptr; }
  // After a change to the controls: a waiting program looks at them again.
  void Wake();
  // The speed step of every run from now on (-2 .. 2: x1/4 .. x4).
  void SetSpeedStep(int step);
  int SpeedStep() const { return speed_step_; }
  // Whether runs from now on play pictures of every size (--any-size).
  void SetAnySize(bool any_size) { options_.any_size = any_size; }
  bool AnySize() const { return options_.any_size; }
  // After a run that ended in "Unsupported resolution": the line that names
  // the size of the file, called `name`, and what plays it
  // (PictureSizeNotice); "" after any other end.
  std::string SizeNotice(const std::string& name) const;
  // After such a run: --any-size was off, and plays that size.
  bool AnySizePlays() const;
  // The picture taken has square pixels: a picture of its own size.
  bool SquarePixels() const { return shown_->square_pixels; }

  // True when the picture or the palette changed since the picture last
  // taken: then `Pixels` holds it, 4 bytes R, G, B, A per pixel, row by row.
  bool TakePicture();
  const uint8_t* Pixels() const { return pixels_.data(); }
  // The palette of that picture, 8-bit R, G, B for each of the 256 entries.
  const uint8_t* Palette() const { return palette_.data(); }
  // When `track` is on, the rectangle of pixels in which that picture
  // differs from the one before (the whole picture when the palette or the
  // size changed): left, top, right, bottom, right and bottom exclusive.
  void TrackChanges(bool track) { track_changes_ = track; }
  const int* Changed() const { return changed_.data(); }
  int Width() const { return shown_->width; }
  int Height() const { return shown_->height; }
  // The text screen: the program's lines, one per line.
  std::string TextScreen() const;

  // ControlHost
  Nanoseconds Now() override;
  void Wait(Nanoseconds deadline, Machine& machine, uint32_t wakeups_seen) override;
  void Stopped(const PlaybackStop& stop, PlaybackNext next) override;
  // MachineObserver
  void VideoModeSet(uint16_t mode) override;
  void KeyboardPolled() override;

 private:
  // The longest the program keeps the page's thread without yielding.
  static constexpr Nanoseconds kLongestTurn = std::chrono::milliseconds(10);

  // The page's own clock; turns are measured on it.
  static Nanoseconds PageNow();
  // Gives the thread to the browser when the turn has lasted long enough.
  void EndLongTurn();
  void Yield(int until, Nanoseconds deadline);
  void FindChanges();
  // The last run ended in "Unsupported resolution": the header's size.
  bool RefusedSize(uint16_t& width, uint16_t& height) const;

  std::unique_ptr<PlaybackControls> controls_;
  std::unique_ptr<ControlledRun> run_;
  bool running_ = false;
  int speed_step_ = 0;
  ProgramOptions options_;
  std::vector<uint8_t> header_;  // the first bytes of the last run's file
  Nanoseconds last_yield_{0};
  // How far the program sees the page's clock: see Wait.
  Nanoseconds clock_cap_ = kForever;
  const Machine* pictured_ = nullptr;  // the machine whose picture was last taken
  uint64_t changes_seen_ = 0;
  std::unique_ptr<ScanoutImage> scanout_ = std::make_unique<ScanoutImage>();
  std::unique_ptr<ScanoutImage> shown_ = std::make_unique<ScanoutImage>();
  std::vector<uint8_t> pixels_ =
      std::vector<uint8_t>(4 * ScanoutImage::kMaxVgaWidth * ScanoutImage::kMaxVgaHeight);
  std::array<uint8_t, 768> palette_{};
  bool track_changes_ = false;
  std::array<int, 4> changed_{};
  std::vector<TextLine> lines_;
};

}  // namespace palomire
