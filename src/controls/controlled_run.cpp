#include "controls/controlled_run.h"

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

// A run's machine with its tick source, which lives as long as the machine
// does: a host may still ask the tick source of the machine it shows.
struct ControlledRun::RunMachine {
  RunMachine(TimeMode time, HaltTimer::Clock& clock) : machine(time), timer(machine, clock) {}
  Machine machine;
  HaltTimer timer;
};

int ControlledRun::Run(const std::vector<std::string>& args, ProgramOptions options) {
  for (;;) {
    std::shared_ptr<RunMachine> run;
    {
      HostLock lock(host_);
      if (runs_ > 0) controls_.ReplayStarted();
      ++runs_;
      // A replay starts on virtual time, on its way to the target.
      time_ = controls_.Next() == PlaybackNext::kRunAhead ? TimeMode::kVirtual : TimeMode::kReal;
      run = std::make_shared<RunMachine>(time_, static_cast<HaltTimer::Clock&>(*this));
      run->machine.SetObserver(this);
      run->machine.dos.ShareWholeFiles(whole_files_);
      running_ = std::shared_ptr<Machine>(run, &run->machine);
      if (!shown_) shown_ = running_;
      if (quit_code_ >= 0) running_->RequestBreak(quit_code_);
      stops_ = StopCounter{};
      palette_ahead_ = false;
      ticks_base_ = kTimerNotStarted;
      timer_ = &run->timer;
      paused_ = false;
      speed_ = 1.0;
      Apply(controls_.Next());
    }
    try {
      return RunProgram(run->machine, args, this, options);
    } catch (const ReplayRun&) {
      // Given up: the next turn starts the program again.
    }
  }
}

void ControlledRun::Wake() {
  if (running_) running_->Wake();
}

void ControlledRun::Quit(int exit_code) {
  if (quit_code_ < 0) quit_code_ = exit_code;
  if (running_) running_->RequestBreak(exit_code);
}

void ControlledRun::PushKey(Keystroke key) {
  if (controls_.Busy()) {
    if (waiting_keys_.size() < Keyboard::kCapacity) waiting_keys_.push_back(key);
  } else if (running_) {
    running_->keyboard.Push(key);
  }
}

void ControlledRun::ShowRunning() {
  shown_ = running_;
  for (const Keystroke& key : waiting_keys_) running_->keyboard.Push(key);
  waiting_keys_.clear();
}

void ControlledRun::VideoModeSet(uint16_t mode) {
  observer_->VideoModeSet(mode);
}

void ControlledRun::DacLoaded() {
  palette_ahead_ = true;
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

// On the program thread, where it looks at nothing: a target set before the
// count was known may have gone, and with it the run ahead.
void ControlledRun::HeaderRead(uint16_t frame_count) {
  HostLock lock(host_);
  controls_.SetFrameCount(frame_count);
  const PlaybackNext next = controls_.Next();
  if (next != PlaybackNext::kReplay) Apply(next);  // a replay begins at the next stop or wait
}

void ControlledRun::ChunkPresented(int pass, int frame, int chunk, uint16_t type) {
  AtStop(stops_.Presented(pass, frame, chunk, type, Ticks()));
}

void ControlledRun::FrameDone(int pass, int frame) {
  AtStop(stops_.FrameEnded(pass, frame, Ticks()));
}

void ControlledRun::AtStop(const PlaybackStop& stop) {
  HostLock lock(host_);
  palette_ahead_ = false;
  PlaybackNext next = controls_.AtStop(stop);
  const auto landed = [](PlaybackNext next) {
    return next == PlaybackNext::kPlay || next == PlaybackNext::kHold;
  };
  if (landed(next)) ShowRunning();  // a replay has reached its target
  host_.Stopped(stop, next);
  for (;;) {
    next = controls_.Next();  // the host may have changed something
    if (running_->BreakRequested()) break;
    if (next == PlaybackNext::kReplay) throw ReplayRun{};
    // A verb whose target is this stop finds the program there already.
    if (landed(next)) ShowRunning();
    Apply(next);
    if (next != PlaybackNext::kHold) break;
    host_.Wait(ControlHost::kForever, *running_, running_->Wakeups());
  }
  controls_.LeftStop();
}

bool ControlledRun::Apply(PlaybackNext next) {
  bool look_again = false;
  const TimeMode time = next == PlaybackNext::kRunAhead ? TimeMode::kVirtual : TimeMode::kReal;
  if (time != time_) {
    time_ = time;
    running_->SetTimeMode(time);  // real time's schedule starts from now
    look_again = true;
  }
  const bool paused = next != PlaybackNext::kPlay;
  if (paused != paused_) {
    paused_ = paused;
    timer_->SetPaused(paused);
    look_again = true;
  }
  const double speed = controls_.SpeedFactor();
  if (speed != speed_) {
    speed_ = speed;
    timer_->SetSpeed(speed);
    look_again = true;
  }
  return look_again;
}

ControlledRun::Nanoseconds ControlledRun::Now() {
  return host_.Now();
}

void ControlledRun::SleepUntil(Nanoseconds when, uint32_t wakeups_seen) {
  HostLock lock(host_);
  PlaybackNext next = controls_.Next();
  if (running_->BreakRequested()) return;
  if (next == PlaybackNext::kReplay) throw ReplayRun{};
  // Held here, the screen would show the colours of the presentation to come
  // under the stop before: the program is carried on to it in no time, and
  // held there.
  if (next == PlaybackNext::kHold && palette_ahead_) next = PlaybackNext::kRunAhead;
  // Keys wait for a target a file with no frames has dropped.
  if (next == PlaybackNext::kPlay || next == PlaybackNext::kHold) ShowRunning();
  if (Apply(next)) {
    running_->Wake();  // the halt ends, and the next one goes by the new rule
    return;
  }
  host_.Wait(when, *running_, wakeups_seen);
}

}  // namespace palomire
