#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controls/playback_controls.h"
#include "machine/machine.h"
#include "player/player_events.h"
#include "record/recorder_options.h"
#include "record/screen_timeline.h"

namespace palomire {

// One line of the trace.
struct TraceEvent {
  enum Kind { kPresent, kPalette, kKey, kExit };
  Kind kind;
  uint64_t t;  // ticks since the timer started
  int pass = 0, frame = 0, chunk = 0;
  uint16_t type = 0;
  int status = 0;
};

// The player on virtual (or, if asked, real) time with a scripted key:
// writes the picture after every frame or chunk and a trace of what happened,
// from the start or, through the controls' seek, from a later frame on.
class Recorder : public MachineObserver, public PlayerEvents {
 public:
  explicit Recorder(RecorderOptions options);
  ~Recorder() override;

  // Runs the program once; returns its exit status.
  int Run();

  // In-process use (tests, fuzzing): every captured picture goes here too.
  std::function<void(const ScanoutImage&)> on_picture;
  // Keeps every trace event in memory for `Events()`. Off, playback allocates
  // nothing on the program thread, however long it runs.
  bool keep_events = true;

  const std::vector<TraceEvent>& Events() const { return events_; }
  Machine& GetMachine() { return *machine_; }
  // Lines the program wrote on its text screen (standard output and error).
  const std::vector<TextLine>& TextLines() const { return lines_; }

  // Whether the program got as far as playing: it set a graphics mode.
  bool played() const { return played_; }

  // MachineObserver
  void VideoModeSet(uint16_t mode) override;
  void DacLoaded() override;
  void Irq0Raised(uint64_t count) override;
  uint64_t Irq0Horizon() const override;
  void PitProgrammed(uint32_t period_clocks) override;
  // PlayerEvents
  void HeaderRead(uint16_t frame_count) override;
  void ChunkPresented(int pass, int frame, int chunk, uint16_t type) override;
  void FrameDone(int pass, int frame) override;
  void PlayFramesReturned(int pass) override;

 private:
  uint64_t Ticks() const;
  int Start();
  int Finish(int status);
  void Emit(const TraceEvent& event);
  void PressKey();
  void Capture(bool quiet);
  // Whether this stop is still before the frame where output begins.
  bool BeforeStart(const PlaybackStop& stop);
  // Once the program has read the header: --start-at past the last frame of
  // every pass is refused, the run ended with status 2.
  void RefuseStartPastTheEnd();
  void Fail(const std::string& message);

  RecorderOptions options_;
  std::unique_ptr<Machine> machine_;
  mutable std::mutex mutex_;  // trace and key
  std::vector<TraceEvent> events_;
  std::FILE* trace_ = nullptr;
  bool trace_failed_ = false;  // under `mutex_`
  int trace_errno_ = 0;
  // Irq0Count when the player started its timer: ticks count from here. One
  // value, so a thread that raises IRQ 0 sees the start whole or not at all.
  static constexpr uint64_t kTimerNotStarted = UINT64_MAX;
  std::atomic<uint64_t> ticks_base_{kTimerNotStarted};
  bool key_pressed_ = false;
  bool played_ = false;  // program thread, read after the run
  uint64_t presentations_ = 0;
  uint64_t pictures_ = 0;
  bool output_failed_ = false;  // program thread: a frame or the GIF
  std::unique_ptr<ScanoutImage> image_;
  // The GIF, WebP and video, told what the screen shows by one timeline.
  std::vector<std::unique_ptr<ShownScreens>> exports_;
  std::unique_ptr<ScreenTimeline> timeline_;
  std::optional<uint8_t> frames_key_;  // the frames' transparent index, from the first
  bool frames_key_resolved_ = false;
  // With --start-at: the seek to the frame before it, and whether output
  // still waits for it (read by the key's trace line, on whichever thread
  // raises IRQ 0).
  std::unique_ptr<PlaybackControls> controls_;
  StopCounter stops_;
  std::atomic<bool> quiet_{false};
  bool start_checked_ = false;  // RefuseStartPastTheEnd has looked
  std::vector<TextLine> lines_;
  std::vector<TextLine> own_lines_;  // the recorder's messages, after the program's
};

}  // namespace palomire
