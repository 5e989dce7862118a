#include "host/controlled_run.h"

#include <algorithm>
#include <cmath>

#include "player/player_main.h"

namespace palomire {

namespace {

// Thrown at a stop or a wait of a run that is given up for a replay; caught
// where the run began. Nothing of the program catches it.
struct ReplayRun {};

// The host's lock for one scope.
class HostLock {
 public:
  explicit HostLock(ControlHost& host) : host_(host) { host_.Lock(); }
  ~HostLock() { host_.Unlock(); }
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;

 private:
  ControlHost& host_;
};

}  // namespace

ControlledRun::ControlledRun(PlaybackControls& controls, ControlHost& host,
                             MachineObserver* observer)
    : controls_(controls), host_(host), observer_(observer ? observer : &no_observer_) {}

int ControlledRun::Run(const std::vector<std::string>& args) {
  for (;;) {
    auto machine = std::make_shared<Machine>(TimeMode::kReal);
    machine->SetObserver(this);
    {
      HostLock lock(host_);
      if (runs_ > 0) controls_.ReplayStarted();
      ++runs_;
      running_ = machine;
      if (!shown_) shown_ = machine;
      if (quit_code_ >= 0) machine->RequestBreak(quit_code_);
      stops_ = StopCounter{};
      ticks_base_ = kTimerNotStarted;
      playback_ = Nanoseconds{0};
      host_then_ = host_.Now();
      counting_ = false;
    }
    HaltTimer timer(*machine, *this);
    try {
      return RunProgram(*machine, args, this);
    } catch (const ReplayRun&) {
      // Given up: the next turn starts the program again.
    }
  }
}

void ControlledRun::Quit(int exit_code) {
  if (quit_code_ < 0) quit_code_ = exit_code;
  if (running_) running_->RequestBreak(exit_code);
}

void ControlledRun::PushKey(Keystroke key) {
  if (running_) running_->keyboard.Push(key);
}

void ControlledRun::VideoModeSet(uint8_t mode) {
  observer_->VideoModeSet(mode);
}

void ControlledRun::DacLoaded() {
  observer_->DacLoaded();
}

void ControlledRun::KeyboardPolled() {
  observer_->KeyboardPolled();
}

void ControlledRun::Irq0Raised(uint64_t count) {
  observer_->Irq0Raised(count);
}

// On the program thread, when the player programs the PIT: its ticks count
// from the first time.
void ControlledRun::PitProgrammed(uint32_t period_clocks) {
  if (ticks_base_ == kTimerNotStarted) ticks_base_ = running_->Irq0Count();
  observer_->PitProgrammed(period_clocks);
}

uint64_t ControlledRun::Ticks() const {
  return ticks_base_ == kTimerNotStarted ? 0 : running_->Irq0Count() - ticks_base_;
}

void ControlledRun::ChunkPresented(int pass, int frame, int chunk, uint16_t type) {
  AtStop(stops_.Presented(pass, frame, chunk, type, Ticks()));
}

void ControlledRun::FrameDone(int pass, int frame) {
  AtStop(stops_.FrameEnded(pass, frame, Ticks()));
}

void ControlledRun::AtStop(const PlaybackStop& stop) {
  HostLock lock(host_);
  Settle();
  PlaybackNext next = controls_.AtStop(stop);
  if (next != PlaybackNext::kRunAhead) shown_ = running_;  // a replay has reached its target
  host_.Stopped(stop, next);
  next = controls_.Next();  // the host may have changed something
  while (!running_->BreakRequested()) {
    if (next == PlaybackNext::kReplay) throw ReplayRun{};
    if (next != PlaybackNext::kHold) break;
    host_.Wait(ControlHost::kForever);
    next = controls_.Next();
  }
  // The time held here is nobody's: the clock goes on from now.
  host_then_ = host_.Now();
  counting_ = next == PlaybackNext::kPlay;
  factor_ = controls_.SpeedFactor();
}

void ControlledRun::Settle() {
  const Nanoseconds now = host_.Now();
  if (counting_ && now > host_then_) {
    playback_ += Nanoseconds(int64_t(double((now - host_then_).count()) * factor_));
  }
  host_then_ = now;
  counting_ = controls_.Next() == PlaybackNext::kPlay;
  factor_ = controls_.SpeedFactor();
}

ControlledRun::Nanoseconds ControlledRun::Now() {
  HostLock lock(host_);
  Settle();
  return playback_;
}

void ControlledRun::SleepUntil(Nanoseconds when) {
  HostLock lock(host_);
  Settle();
  if (running_->BreakRequested()) return;
  switch (controls_.Next()) {
    case PlaybackNext::kReplay:
      throw ReplayRun{};
    case PlaybackNext::kRunAhead:
      playback_ = std::max(playback_, when);  // virtual time: the edge is due now
      break;
    case PlaybackNext::kHold:
      host_.Wait(ControlHost::kForever);  // paused in the wait: the clock stands still
      break;
    case PlaybackNext::kPlay:
      if (when > playback_) {
        // Rounded up: a deadline a nanosecond short would come back with nothing due.
        const double host_ns = std::ceil(double((when - playback_).count()) / factor_);
        host_.Wait(host_then_ + Nanoseconds(std::max<int64_t>(int64_t(host_ns), 1)));
      }
      break;
  }
}

}  // namespace palomire
