/*
 * Decides whether the program plays on, holds, runs ahead or starts again, from the user's verbs
 * and the stops the program reports. Steps, seeks and restarts go through SetTarget, which judges
 * whether the target lies ahead of the running program or needs a replay. AtStop tests each stop
 * against the target; until it is reached, run_ follows the program while shown_ keeps the stop
 * the user sees. Once replay_ is set, AtStop and Next answer kReplay until ReplayStarted is
 * called.
 */
#include "controls/playback_controls.h"

#include <algorithm>
#include <utility>

namespace palomire {

namespace {

constexpr uint64_t kTicksPerSecond = 1000;

}  // namespace

const char* SpeedName(int speed_step) {
  static constexpr const char* kNames[] = {"x1/4", "x1/2", "x1", "x2", "x4"};
  // Step -2 gives index 0 and step 1 gives index 3, "x2"; a step out of range takes the nearest
  // end's name.
  return kNames[std::clamp(speed_step, PlaybackControls::kSlowestStep,
                           PlaybackControls::kFastestStep) -
                PlaybackControls::kSlowestStep];
}

PlaybackControls::PlaybackControls(std::string file) : file_(std::move(file)) {}

void PlaybackControls::SetFrameCount(uint32_t frame_count) {
  frame_count_ = frame_count;
  frame_count_read_ = true;
  // SetTarget accepts targets while the count is still unknown, so one may be waiting here.
  if (frame_count_ == 0 && target_.kind != Target::kNone) {
    target_ = Target{};  // no stop to go to
    ++changes_;
  }
}

void PlaybackControls::TogglePause() {
  paused_ ? Resume() : Pause();
}

void PlaybackControls::Pause() {
  paused_ = true;
  ++changes_;
}

void PlaybackControls::Resume() {
  paused_ = false;
  ++changes_;
}

void PlaybackControls::StepFrames(int count) {
  paused_ = true;
  // From the frame shown: the one whose end is shown, or the one under way.
  int64_t frame = 0;
  // A frame step still under way is the base for the next, so quick presses add up although shown_
  // has not moved yet.
  if (target_.kind == Target::kFrameEnd) {
    frame = int64_t(target_.value);
  } else {
    // With 3 frames done and a chunk of the fourth shown, the base is 4: a step forward goes to
    // the end of frame 5, a step back to the end of frame 3.
    const bool within = !shown_.frame_end && shown_.presentation > 0;
    frame = int64_t(shown_.frames_done) + (within ? 1 : 0);
  }
  frame += count;
  // Back from the end of frame 1 there is no earlier frame end, so the step lands on the first
  // presentation.
  if (frame < 1) {
    SetTarget({Target::kPresentation, 1});
  } else {
    SetTarget({Target::kFrameEnd, uint64_t(frame)});
  }
}

void PlaybackControls::StepChunks(int count) {
  paused_ = true;
  const int64_t presentation = int64_t(BasePresentation()) + count;
  SetTarget({Target::kPresentation, uint64_t(std::max<int64_t>(presentation, 1))});
}

void PlaybackControls::SeekToFrame(uint64_t frame) {
  if (frame < 1) {
    SetTarget({Target::kPresentation, 1});
  } else {
    SetTarget({Target::kFrameEnd, frame});
  }
}

void PlaybackControls::SeekInPass(uint32_t frame) {
  if (frame_count_ == 0) return;
  const uint64_t pass = uint64_t(std::max(shown_.pass, 1));
  // Targets count frames over all passes: frame 12 of pass 2 with 100 frames a pass is frame 112.
  SeekToFrame((pass - 1) * frame_count_ + std::clamp<uint32_t>(frame, 1, frame_count_));
}

void PlaybackControls::SeekSeconds(int seconds) {
  // Signed arithmetic lets a seek back pass zero: 3000 ticks less 5 seconds is -2000, held to 0
  // below.
  const int64_t ticks = int64_t(BaseTicks()) + int64_t(seconds) * int64_t(kTicksPerSecond);
  SetTarget({Target::kTicks, uint64_t(std::max<int64_t>(ticks, 0))});
}

void PlaybackControls::Restart() {
  SetTarget({Target::kFrameEnd, 1});
}

void PlaybackControls::Faster() {
  SetSpeedStep(speed_step_ + 1);
}

void PlaybackControls::Slower() {
  SetSpeedStep(speed_step_ - 1);
}

void PlaybackControls::NormalSpeed() {
  SetSpeedStep(0);
}

void PlaybackControls::SetSpeedStep(int step) {
  speed_step_ = std::clamp(step, kSlowestStep, kFastestStep);
  ++changes_;
}

double PlaybackControls::SpeedFactor() const {
  // Step -2 gives 1 / (1 << 2) = 0.25; the step is negated because a shift by a negative count is
  // undefined.
  return speed_step_ >= 0 ? double(1 << speed_step_) : 1.0 / double(1 << -speed_step_);
}

PlaybackState PlaybackControls::State() const {
  PlaybackState state;
  const size_t slash = file_.find_last_of('/');
  state.file = slash == std::string::npos ? file_ : file_.substr(slash + 1);
  state.frame_count = frame_count_;
  // The position comes from shown_, not run_, so the labels match the picture while the program
  // runs ahead.
  state.pass = shown_.pass;
  state.frame = shown_.frame;
  state.chunk = shown_.chunk;
  state.chunk_type = shown_.type;
  state.ticks = shown_.ticks;
  state.paused = paused_;
  state.busy = Busy();
  state.speed_step = speed_step_;
  return state;
}

PlaybackNext PlaybackControls::AtStop(const PlaybackStop& stop) {
  // The clock stood still since the presentation before: a file played
  // without a delay, where a seek by time has nowhere further to go.
  const bool clock_still = run_presented_ && !stop.frame_end && stop.ticks == run_previous_ticks_;
  run_ = stop;
  at_stop_ = true;
  // Updated only after clock_still was worked out, which needs the previous presentation's ticks.
  if (!stop.frame_end) {
    run_presented_ = true;
    run_previous_ticks_ = stop.ticks;
  }
  // The target belongs to the fresh run, so stops of the run being given up are not tested against
  // it.
  if (replay_) return PlaybackNext::kReplay;
  if (target_.kind != Target::kNone) {
    // A whole pass without a presentation: a file that presents nothing,
    // where a chunk or a time has nowhere to be.
    const bool nothing_presented = target_.kind != Target::kFrameEnd && stop.frame_end &&
                                   !run_presented_ &&
                                   stop.frames_done >= target_from_ + frame_count_;
    const bool reached =
        Reached(stop) || nothing_presented || (target_.kind == Target::kTicks && clock_still);
    // Leaves before shown_ changes: stops passed on the way are not shown.
    if (!reached) return PlaybackNext::kRunAhead;
    target_ = Target{};
  }
  shown_ = stop;
  ++changes_;
  return paused_ ? PlaybackNext::kHold : PlaybackNext::kPlay;
}

PlaybackNext PlaybackControls::Next() const {
  if (replay_) return PlaybackNext::kReplay;
  if (target_.kind != Target::kNone) return PlaybackNext::kRunAhead;
  return paused_ ? PlaybackNext::kHold : PlaybackNext::kPlay;
}

// target_ and shown_ are kept: the fresh run heads for the target while the user still sees the
// old stop.
void PlaybackControls::ReplayStarted() {
  replay_ = false;
  run_ = PlaybackStop{};
  at_stop_ = false;
  run_presented_ = false;
  run_previous_ticks_ = 0;
}

void PlaybackControls::SetTarget(Target target) {
  // No stop to go to: the program would run ahead for ever.
  if (frame_count_read_ && frame_count_ == 0) return;
  ++changes_;
  // Set before Reached is called below, which reads target_ and not the argument.
  target_ = target;
  target_from_ = replay_ ? 0 : run_.frames_done;
  if (replay_) return;  // the fresh run starts from the beginning: anything lies ahead
  // A program that has gone on from its last stop (it decodes, or waits) can
  // no longer be held there: a target at that stop lies behind it too.
  const bool at_run = (run_.presentation > 0 || run_.frame_end) && Reached(run_);
  // Paused at the end of frame 5, a seek to frame 5 needs no replay; once the program has left
  // that stop, it does.
  if (Behind(target) || (at_run && !at_stop_)) {
    replay_ = true;
    target_from_ = 0;
    return;
  }
  if (at_run) {
    target_ = Target{};  // the program stands there already
    shown_ = run_;
  }
}

bool PlaybackControls::Reached(const PlaybackStop& stop) const {
  switch (target_.kind) {
    case Target::kNone:
      return true;
    case Target::kPresentation:
      return !stop.frame_end && stop.presentation == target_.value;
    case Target::kFrameEnd:
      return stop.frame_end && stop.frames_done == target_.value;
    // Ticks jump between presentations, so the first one at or past the target counts: a target of
    // 5000 with presentations at 4970 and 5040 stops at 5040.
    case Target::kTicks:
      return !stop.frame_end && stop.presentation > 0 && stop.ticks >= target_.value;
  }
  return true;
}

bool PlaybackControls::Behind(Target target) const {
  switch (target.kind) {
    case Target::kNone:
      return false;
    // At a frame end the frame's last presentation is already past, though its number still equals
    // the run's count.
    case Target::kPresentation:
      return target.value < run_.presentation ||
             (target.value == run_.presentation && run_.frame_end);
    // With 5 frames done and the last stop a presentation, the program is already in frame 6, so
    // the end of frame 5 is behind.
    case Target::kFrameEnd:
      return target.value < run_.frames_done ||
             (target.value == run_.frames_done && !run_.frame_end && run_.presentation > 0);
    // Before the run's first presentation no time is behind, as a time target can only be met at a
    // presentation.
    case Target::kTicks:
      return run_presented_ &&
             (target.value < run_.ticks || (target.value == run_.ticks && run_.frame_end));
  }
  return false;
}

uint64_t PlaybackControls::BasePresentation() const {
  return target_.kind == Target::kPresentation ? target_.value : shown_.presentation;
}

uint64_t PlaybackControls::BaseTicks() const {
  return target_.kind == Target::kTicks ? target_.value : shown_.ticks;
}

}  // namespace palomire
