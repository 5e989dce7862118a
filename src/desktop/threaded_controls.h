#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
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
//
// Several files play as a list, one run of the program for each: the next
// file's run begins when the user asks for it (the run under way is ended
// as by a quit) or when a file's run ends by itself (a file it refuses);
// the end of the last file's run is the end, with its status.
class ThreadedControls : public ControlHost, public ScreenHost {
 public:
  // `runs`: the program's arguments for each file (FILE [SPEED]), at least
  // one; `observer` hears every machine the program runs on. `command`
  // names the host in its lines about a file ("palomire: x.fli: ...");
  // `options`: what else the program runs with (--any-size).
  ThreadedControls(std::vector<std::vector<std::string>> runs, bool keyboard_controls,
                   MachineObserver* observer, std::string command = "palomire",
                   ProgramOptions options = {});

  // The program thread's entry: every run of the list; returns the exit
  // status of the last.
  int RunProgram();
  // After the end: the lines the program left on its text screen in each
  // run, each run's followed by the host's line about its file, if any.
  std::vector<TextLine> TakeLines();
  // Called, with the lock held, when the program came to a hold.
  std::function<void()> on_held;
  // Called, with the lock held, when another file's run begins.
  std::function<void()> on_next_file;
  // The file of the list whose run is under way, from 0.
  size_t FileIndex();
  const std::vector<std::vector<std::string>>& Runs() const { return runs_; }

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
  // With the lock held: the controls and the run for file `index`.
  void BeginFile(size_t index);
  // With the lock held: the run under way ends, and file `index` follows.
  void GoToFile(size_t index);

  std::mutex mutex_;
  std::vector<std::vector<std::string>> runs_;
  bool keyboard_controls_;
  MachineObserver* observer_;
  std::string command_;
  ProgramOptions options_;
  size_t index_ = 0;
  size_t next_index_ = 0;
  bool quit_ = false;
  std::unique_ptr<PlaybackControls> controls_;
  std::unique_ptr<ControlledRun> run_;
  std::vector<TextLine> lines_;
  std::shared_ptr<WholeFiles> whole_files_ = std::make_shared<WholeFiles>();
  std::shared_ptr<Machine> shown_;  // host thread: the machine Shown() returned last
};

}  // namespace palomire
