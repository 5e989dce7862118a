#include "desktop/threaded_controls.h"

#include "desktop/realtime_timer.h"

namespace palomire {

ThreadedControls::ThreadedControls(const std::string& file, bool keyboard_controls,
                                   MachineObserver* observer)
    : controls_(file), run_(controls_, *this, observer), keyboard_controls_(keyboard_controls) {}

int ThreadedControls::RunProgram(const std::vector<std::string>& args, ProgramOptions options) {
  return run_.Run(args, options);
}

std::vector<TextLine> ThreadedControls::TakeLines() {
  std::lock_guard lock(mutex_);
  return run_.Running() ? run_.Running()->dos.TakeLines() : std::vector<TextLine>{};
}

Machine& ThreadedControls::Shown() {
  std::lock_guard lock(mutex_);
  shown_ = run_.Shown();  // keeps the last run's machine alive while it is shown
  return *shown_;
}

void ThreadedControls::ProgramKey(Keystroke key) {
  // A key while paused goes on playing, so that the program sees it as it
  // always does and ends after the frame.
  Change([&](PlaybackControls& controls) {
    run_.PushKey(key);
    if (controls.Paused()) controls.Resume();
  });
}

void ThreadedControls::Quit(int status) {
  Change([&](PlaybackControls&) { run_.Quit(status); });
}

void ThreadedControls::Control(ControlAction action) {
  Change([&](PlaybackControls& controls) { ApplyAction(action, controls); });
}

void ThreadedControls::SeekInPass(uint32_t frame) {
  Change([&](PlaybackControls& controls) { controls.SeekInPass(frame); });
}

PlaybackState ThreadedControls::State() {
  std::lock_guard lock(mutex_);
  return controls_.State();
}

bool ThreadedControls::Held() {
  std::lock_guard lock(mutex_);
  return controls_.Paused() && !controls_.Busy();
}

bool ThreadedControls::Busy() {
  std::lock_guard lock(mutex_);
  return controls_.Busy();
}

void ThreadedControls::Change(const std::function<void(PlaybackControls&)>& verb) {
  std::lock_guard lock(mutex_);
  verb(controls_);
  run_.Wake();
}

ControlHost::Nanoseconds ThreadedControls::Now() {
  return RealtimeTimer::Now();
}

void ThreadedControls::Wait(Nanoseconds deadline, Machine& machine, uint32_t wakeups_seen) {
  mutex_.unlock();
  RealtimeTimer::SleepUntil(machine, deadline, wakeups_seen);
  mutex_.lock();
}

void ThreadedControls::Stopped(const PlaybackStop& /*stop*/, PlaybackNext next) {
  if (next == PlaybackNext::kHold && on_held) on_held();
}

}  // namespace palomire
