/*
 * Runs the player twice, each time on a fresh machine with virtual time, and keeps one picture
 * from the second run. The first run has no threshold and only measures the tick at which it
 * ended; a tenth of that is the second run's threshold. The player's and machine's callbacks do
 * the work in both: they count chunks and ticks, copy the screen and request the break that ends a
 * run early.
 */
#include "thumbnail/thumbnail_frame.h"

#include <memory>

#include "machine/machine.h"
#include "machine/screen_shape.h"
#include "machine/vga_rgba.h"
#include "player/player_events.h"
#include "player/player_main.h"

namespace palomire {

namespace {

// One plain run of the first pass on virtual time: to its end, or (with a
// threshold) to the first whole frame from that tick on.
class FirstPass : public MachineObserver, public PlayerEvents {
 public:
  FirstPass(std::optional<uint64_t> threshold, uint64_t chunk_budget, ProgramOptions options)
      : threshold_(threshold), budget_(chunk_budget), options_(options) {
    machine_.SetObserver(this);
  }

  void Run(const std::vector<std::string>& args) {
    RunProgram(machine_, args, this, options_);
    end_tick_ = Ticks();
  }

  uint64_t end_tick() const { return end_tick_; }
  std::optional<IndexedPicture>& picture() { return picture_; }

  void PitProgrammed(uint32_t) override {
    // Only the first programming sets tick zero; a later change of the timer's rate leaves the
    // count running from there.
    if (base_ == kNotStarted) base_ = machine_.Irq0Count();
  }
  void ChunkPresented(int, int, int, uint16_t) override {
    if (++chunks_ >= budget_) machine_.RequestBreak(0);
  }
  void FrameDone(int /*pass*/, int /*frame*/) override {
    // The measuring run has no threshold and leaves here at every frame, so it goes on to the end
    // of the pass or the budget.
    if (!threshold_ || Ticks() < *threshold_) return;
    machine_.vga.Scanout(screen_);
    // Outside a graphics mode the picture stays empty, yet the run still ends.
    if (screen_.graphics) picture_ = Picture(screen_);
    machine_.RequestBreak(0);
  }
  void PlayFramesReturned(int /*pass*/) override { machine_.RequestBreak(0); }

 private:
  static constexpr uint64_t kNotStarted = UINT64_MAX;

  // Zero until the timer is programmed; subtracting the kNotStarted marker would wrap to a
  // meaningless count.
  uint64_t Ticks() const { return base_ == kNotStarted ? 0 : machine_.Irq0Count() - base_; }

  static IndexedPicture Picture(const ScanoutImage& screen) {
    IndexedPicture picture;
    picture.width = screen.width;
    picture.height = screen.height;
    picture.pixels.assign(screen.pixels.begin(),
                          screen.pixels.begin() + ptrdiff_t(screen.width) * screen.height);
    picture.palette = DacToRgb8(screen.dac);
    const PictureShape shape = ShapeOnScreen(screen.width, screen.height, screen.square_pixels);
    picture.shape_width = shape.width;
    picture.shape_height = shape.height;
    return picture;
  }

  Machine machine_{TimeMode::kVirtual};
  std::optional<uint64_t> threshold_;
  uint64_t budget_;
  ProgramOptions options_;
  uint64_t chunks_ = 0;
  uint64_t base_ = kNotStarted;  // Irq0Count when the player started its timer
  uint64_t end_tick_ = 0;
  ScanoutImage screen_;
  std::optional<IndexedPicture> picture_;
};

}  // namespace

std::optional<IndexedPicture> ThumbnailFrame(const std::vector<std::string>& args,
                                             uint64_t chunk_budget, ProgramOptions options) {
  // Each run has a machine of its own, too large for the stack.
  auto measure = std::make_unique<FirstPass>(std::nullopt, chunk_budget, options);
  measure->Run(args);
  // Whole ticks: a pass of 705 gives a threshold of 70, and one under 10 gives 0, which the first
  // whole frame meets.
  auto pick = std::make_unique<FirstPass>(measure->end_tick() / 10, chunk_budget, options);
  pick->Run(args);
  return std::move(pick->picture());
}

}  // namespace palomire
