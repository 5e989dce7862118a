#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controls/controlled_run.h"
#include "controls/playback_controls.h"
#include "desktop/screen.h"

namespace palomire {

// The controls for a host with threads: the program runs under them on its
// own thread (RunProgram) and sleeps on its machine's wake-up word when it
// waits or is held; the host's thread shows the picture and turns what the
// user does into verbs, each under one lock and waking the program.
class ThreadedControls : public ControlHost, public ScreenHost {
 public:
  // `file` for the controls; `observer` hears every machine the program runs on.
  ThreadedControls(const std::string& file, bool keyboard_controls, MachineObserver* observer);

  // The program thread's entry; returns the exit status.
  int RunProgram(const std::vector<std::string>& args, ProgramOptions options = {});
  // After the end: the picture size the program refused, if it did.
  std::optional<PictureSize> Refused() const { return run_.Refused(); }
  // After the end: the lines the program left on its text screen.
  std::vector<TextLine> TakeLines();
  // Called, with the lock held, when the program came to a hold.
  std::function<void()> on_held;

  // ScreenHost, on the host's thread.
  Machine& Shown() override;
  void ProgramKey(Keystroke key) override;
  void Quit(int status) override;
  bool KeyboardControls() const override { return keyboard_controls_; }
  void Control(ControlAction action) override;
  void SeekInPass(uint32_t frame) override;
  PlaybackState State() override;
  bool Held() override;
  bool Busy() override;

  // ControlHost, on the program's thread.
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }
  Nanoseconds Now() override;
  void Wait(Nanoseconds deadline, Machine& machine, uint32_t wakeups_seen) override;
  void Stopped(const PlaybackStop& stop, PlaybackNext next) override;

 private:
  // A verb under the lock; the program looks at it at once.
  void Change(const std::function<void(PlaybackControls&)>& verb);

  std::mutex mutex_;
  PlaybackControls controls_;
  ControlledRun run_;
  bool keyboard_controls_;
  std::shared_ptr<Machine> shown_;  // host thread: the machine Shown() returned last
};

}  // namespace palomire
