#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/playback_controls.h"
#include "machine/halt_timer.h"
#include "machine/machine.h"
#include "player/player_events.h"
#include "player/program_options.h"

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
  // or until `machine`'s wake-up count is no longer `wakeups_seen` (a verb,
  // a key and a quit wake it), then takes it again. May return early.
  virtual void Wait(Nanoseconds deadline, Machine& machine, uint32_t wakeups_seen) = 0;
  // Called with the lock held at every stop, with what the controls decided.
  virtual void Stopped(const PlaybackStop& /*stop*/, PlaybackNext /*next*/) {}
};

// Runs the program under the controls, on the program's thread, with the
// machine's real-time tick source (HaltTimer) on the host's clock: playing,
// the ticks come at the speed in effect; paused, the tick source stands
// still, so a program halted in its wait stays there, and one that reaches a
// stop is held there; running ahead to a step's or a seek's target, the
// machine is on virtual time. Every switch happens on the program's thread,
// at a stop or inside a halt, where the program looks at nothing. Going back
// is a replay: the run is abandoned and the program starts again on a fresh
// machine, which runs ahead in virtual time to the target and goes on from
// there. The program cannot tell: every run is a whole run from power-on,
// and no tick or key it counts differs from a plain run's.
class ControlledRun : public MachineObserver, public PlayerEvents, private HaltTimer::Clock {
 public:
  using Nanoseconds = std::chrono::nanoseconds;

  // `observer` hears every machine's events (video mode, palette, ...).
  ControlledRun(PlaybackControls& controls, ControlHost& host, MachineObserver* observer = nullptr);

  // Runs the program, again for every replay, until it ends; returns its
  // exit status.
  int Run(const std::vector<std::string>& args, ProgramOptions options = {});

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
  // A key for the program, into the keyboard buffer of the machine that goes
  // on: while a step or a seek is under way (a replay may throw the running
  // machine away), it waits for the stop where the target is reached.
  void PushKey(Keystroke key);
  // Runs of the program so far: 1, and one more for every replay.
  uint64_t Runs() const { return runs_; }
  // After a verb: a halted program looks at the controls again.
  void Wake();
  // The pipes' bytes read whole are kept in `files`, shared with another
  // run of the same files (a list played again from an earlier file).
  void ShareWholeFiles(std::shared_ptr<WholeFiles> files) { whole_files_ = std::move(files); }

  // MachineObserver, forwarded to the host's observer.
  void VideoModeSet(uint16_t mode) override;
  void DacLoaded() override;
  void KeyboardPolled() override;
  void Irq0Raised(uint64_t count) override;
  void PitProgrammed(uint32_t period_clocks) override;
  // PlayerEvents
  void HeaderRead(uint16_t frame_count) override;
  void ChunkPresented(int pass, int frame, int chunk, uint16_t type) override;
  void FrameDone(int pass, int frame) override;

 private:
  // HaltTimer::Clock: the host's. A sleep asks the controls first.
  Nanoseconds Now() override;
  void SleepUntil(Nanoseconds when, uint32_t wakeups_seen) override;
  // With the lock held, on the program's thread: the machine's time and tick
  // source as `next` wants them. True when a halt in progress must look again.
  bool Apply(PlaybackNext next);
  void AtStop(const PlaybackStop& stop);
  // The running machine is the one shown from now on; the keys that waited
  // for it go into its keyboard buffer.
  void ShowRunning();
  uint64_t Ticks() const;
  struct RunMachine;

  PlaybackControls& controls_;
  ControlHost& host_;
  MachineObserver no_observer_;
  MachineObserver* observer_;
  std::shared_ptr<Machine> running_;
  std::shared_ptr<Machine> shown_;
  std::vector<Keystroke> waiting_keys_;  // for the machine a step or a seek lands on
  // The DAC was loaded since the last stop: the program is in the wait after
  // a palette chunk, and the screen shows the colours of the presentation
  // that ends it.
  bool palette_ahead_ = false;
  int quit_code_ = -1;
  uint64_t runs_ = 0;
  // A pipe's bytes, read by the first run, for every replay.
  std::shared_ptr<WholeFiles> whole_files_ = std::make_shared<WholeFiles>();
  StopCounter stops_;  // of the run under way
  static constexpr uint64_t kTimerNotStarted = UINT64_MAX;
  uint64_t ticks_base_ = kTimerNotStarted;
  HaltTimer* timer_ = nullptr;       // of the run under way
  TimeMode time_ = TimeMode::kReal;  // what Apply last set
  bool paused_ = false;
  double speed_ = 1.0;
};

}  // namespace palomire
