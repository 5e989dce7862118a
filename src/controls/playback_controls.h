#pragma once

#include <cstdint>
#include <string>

#include "controls/playback_stop.h"

namespace palomire {

// What the program does next, as the controls decide.
enum class PlaybackNext {
  kPlay,      // on in real time, at the speed in effect
  kRunAhead,  // on in virtual time, to the target of a step or a seek
  kHold,      // paused: stays where it is until something changes
  kReplay,    // the target lies behind: the program starts again on a fresh machine
};

// What a host shows of playback: the stop last shown.
struct PlaybackState {
  std::string file;          // the file's name, without its folder
  uint32_t frame_count = 0;  // N, the frames of a pass
  int pass = 0, frame = 0, chunk = 0;
  uint16_t chunk_type = 0;
  uint64_t ticks = 0;
  bool paused = false;
  bool busy = false;   // a step or seek is under way
  int speed_step = 0;  // -2 .. 2: x1/4 .. x4
  // The file's place in a list of several, from 1, and the list's length;
  // 0 and 0 for a file played alone.
  int list_position = 0, list_size = 0;
};

// The user's controls over playback, shared by every host: pause, step,
// seek, restart and speed. They belong to the host, never to the program: no
// key reaches the keyboard buffer for them and the program's pacing in ticks
// is untouched; only the host's clock is held, run ahead in virtual time,
// scaled, or replayed from the start. The core owns no thread and never
// blocks: a host calls the verbs, the program's side asks at every stop and
// every wait what to do next, and the host does the waiting. Not
// thread-safe: a host with threads calls it under one lock.
class PlaybackControls {
 public:
  static constexpr int kSlowestStep = -2;  // x1/4
  static constexpr int kFastestStep = 2;   // x4
  static constexpr int kSeekSeconds = 5;

  explicit PlaybackControls(std::string file);

  // The verbs. A step pauses; a seek keeps playing or paused as it was.
  // With no frames to go to (frame count 0) steps, seeks and restarts do
  // nothing; one set before the program has read the frame count waits for it.
  void TogglePause();
  void Pause();
  void Resume();
  void StepFrames(int count);  // forward when positive, back when negative
  void StepChunks(int count);
  // Frames count from the start of playback: N + 1 is the second pass's first.
  void SeekToFrame(uint64_t frame);
  // Frame 1 to N of the pass shown.
  void SeekInPass(uint32_t frame);
  void SeekSeconds(int seconds);
  // To the end of frame 1, its picture and palette, as a step there shows it.
  void Restart();
  void Faster();
  void Slower();
  void NormalSpeed();
  // Speed step `step`, held to kSlowestStep .. kFastestStep.
  void SetSpeedStep(int step);

  bool Paused() const { return paused_; }
  int SpeedStep() const { return speed_step_; }
  // Real time per tick is divided by this.
  double SpeedFactor() const;
  // The frames of a pass: 0 until the program has read the file's header.
  uint32_t FrameCount() const { return frame_count_; }
  const PlaybackStop& Shown() const { return shown_; }
  PlaybackState State() const;
  // Grows with every change a host may want to show or the program act on.
  uint64_t Changes() const { return changes_; }

  // The program's side. The program has read the file's header: its frame
  // count. A target set before it is dropped when there are no frames.
  void SetFrameCount(uint32_t frame_count);
  // At every stop: records it and says what to do next. The program stands
  // there until LeftStop.
  PlaybackNext AtStop(const PlaybackStop& stop);
  // The program goes on from its stop: a target there lies behind it now.
  void LeftStop() { at_stop_ = false; }
  // While the program waits or is held: what to do now.
  PlaybackNext Next() const;
  // A fresh run of the program has begun: its stops count from the start.
  void ReplayStarted();
  // Whether the current run is still on its way to a target.
  bool RunningAhead() const { return target_.kind != Target::kNone; }
  // A step or a seek is under way (a replay pending, or a target ahead).
  bool Busy() const { return replay_ || RunningAhead(); }

 private:
  struct Target {
    enum Kind { kNone, kPresentation, kFrameEnd, kTicks } kind = kNone;
    uint64_t value = 0;
  };
  void SetTarget(Target target);
  bool Reached(const PlaybackStop& stop) const;
  // Whether `target` lies at or before the running program's last stop.
  bool Behind(Target target) const;
  // Where relative steps count from: the target under way, or the stop shown.
  uint64_t BasePresentation() const;
  uint64_t BaseTicks() const;

  std::string file_;
  uint32_t frame_count_ = 0;
  bool frame_count_read_ = false;
  bool paused_ = false;
  int speed_step_ = 0;
  PlaybackStop shown_;    // last stop shown to the user
  PlaybackStop run_;      // last stop of the running program
  bool at_stop_ = false;  // the program stands at `run_`, between AtStop and LeftStop
  bool run_presented_ = false;
  uint64_t run_previous_ticks_ = 0;  // of the presentation before `run_`'s last one
  Target target_;
  uint64_t target_from_ = 0;  // frames the run had played when the target was set
  bool replay_ = false;
  uint64_t changes_ = 0;
};

// "x1/4", "x1/2", "x1", "x2" or "x4".
const char* SpeedName(int speed_step);

}  // namespace palomire
