#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/playback_controls.h"
#include "machine/halt_timer.h"
#include "machine/machine.h"
#include "player/player_events.h"

namespace palomire {

// What a host lends the program's side of the controls: its lock, its clock
// and its way of waiting. A host with one thread (a web page, a test) needs
// no lock, and waits by yielding or by moving its own clock on.
class ControlHost {
 public:
  using Nanoseconds = std::chrono::nanoseconds;
  static constexpr Nanoseconds kForever = Nanoseconds::max();

  virtual ~ControlHost() = default;
  // The lock under which the controls are changed and asked.
  virtual void Lock() {}
  virtual void Unlock() {}
  // The host's monotonic clock.
  virtual Nanoseconds Now() = 0;
  // Called with the lock held: gives it up until `deadline` (kForever: none)
  // or until the host wakes the program (a verb, a quit), then takes it
  // again. May return early.
  virtual void Wait(Nanoseconds deadline) = 0;
  // Called with the lock held at every stop, with what the controls decided.
  virtual void Stopped(const PlaybackStop& /*stop*/, PlaybackNext /*next*/) {}
};

// Runs the program under the controls, on the program's thread. The clock is
// the host's: each halt of the program delivers the timer's next edge when it
// is due at the speed in effect (real time), at once (running ahead to a
// step's or a seek's target: virtual time), or not while paused; the program
// is held at a stop while the controls say so. Going back is a replay: the
// run is abandoned and the program starts again on a fresh machine, which
// runs ahead in virtual time to the target and goes on from there. The
// program cannot tell: every run is a whole run from power-on, and no tick
// or key it counts differs from a plain run's.
class ControlledRun : public MachineObserver, public PlayerEvents, private HaltTimer::Clock {
 public:
  using Nanoseconds = std::chrono::nanoseconds;

  // `observer` hears every machine's events (video mode, palette, ...).
  ControlledRun(PlaybackControls& controls, ControlHost& host, MachineObserver* observer = nullptr);

  // Runs the program, again for every replay, until it ends; returns its
  // exit status.
  int Run(const std::vector<std::string>& args);

  // With the host's lock held:
  // The machine whose picture is shown: the one that runs, except while a
  // replay runs ahead to its target, when the picture is still the last run's.
  std::shared_ptr<Machine> Shown() const { return shown_; }
  // The machine of the latest run: after the end, the one whose text
  // screen holds the program's last words.
  std::shared_ptr<Machine> Running() const { return running_; }
  // Ends the run with `exit_code` at once, as closing the window does; no
  // replay begins after it.
  void Quit(int exit_code);
  // A key for the program, into the keyboard buffer of the machine that runs.
  void PushKey(Keystroke key);
  // Runs of the program so far: 1, and one more for every replay.
  uint64_t Runs() const { return runs_; }

  // MachineObserver, forwarded to the host's observer.
  void VideoModeSet(uint8_t mode) override;
  void DacLoaded() override;
  void KeyboardPolled() override;
  void Irq0Raised(uint64_t count) override;
  void PitProgrammed(uint32_t period_clocks) override;
  // PlayerEvents
  void ChunkPresented(int pass, int frame, int chunk, uint16_t type) override;
  void FrameDone(int pass, int frame) override;

 private:
  // HaltTimer::Clock: the playback clock, which the host's clock drives.
  Nanoseconds Now() override;
  void SleepUntil(Nanoseconds when) override;
  // Brings the playback clock up to the host's `now`, counting the time
  // since the last call at the speed then in effect when it was playing.
  void Settle();
  void AtStop(const PlaybackStop& stop);
  uint64_t Ticks() const;

  PlaybackControls& controls_;
  ControlHost& host_;
  MachineObserver no_observer_;
  MachineObserver* observer_;
  std::shared_ptr<Machine> running_;
  std::shared_ptr<Machine> shown_;
  int quit_code_ = -1;
  uint64_t runs_ = 0;
  StopCounter stops_;  // of the run under way
  static constexpr uint64_t kTimerNotStarted = UINT64_MAX;
  uint64_t ticks_base_ = kTimerNotStarted;
  // The playback clock: time as the program's timer sees it.
  Nanoseconds playback_{0};
  Nanoseconds host_then_{0};
  bool counting_ = false;  // the time since `host_then_` is playback time
  double factor_ = 1.0;
};

}  // namespace palomire
