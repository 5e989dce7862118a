/*
 * Runs a list of files one after another on the program's thread while the host's thread steers
 * and watches. Both sides meet at one mutex, which guards the current controls, the run, the list
 * position and the collected lines. A host verb changes the controls or ends the run, then wakes
 * the program; RunProgram sees a run end, gathers its text and either begins the next file or
 * returns.
 */
#include "desktop/threaded_controls.h"

#include "controls/control_keys.h"
#include "desktop/file_notice.h"
#include "desktop/realtime_timer.h"

namespace palomire {

ThreadedControls::ThreadedControls(std::vector<std::vector<std::string>> runs,
                                   bool keyboard_controls, MachineObserver* observer,
                                   std::string command, ProgramOptions options)
    : runs_(std::move(runs)),
      keyboard_controls_(keyboard_controls),
      observer_(observer),
      command_(std::move(command)),
      options_(options) {
  // The other methods index runs_ without checking, so an empty list becomes one run with no
  // arguments.
  if (runs_.empty()) runs_.emplace_back();
  BeginFile(0);
}

void ThreadedControls::BeginFile(size_t index) {
  index_ = index;
  next_index_ = index + 1;
  const std::vector<std::string>& args = runs_[index];
  const std::string file = args.empty() ? std::string() : args[0];
  // The old run goes first, because it was built on the controls replaced next.
  run_.reset();
  controls_ = std::make_unique<PlaybackControls>(file);
  run_ = std::make_unique<ControlledRun>(*controls_, *this, observer_);
  run_->ShareWholeFiles(whole_files_);  // a pipe of the list plays again when it comes back
}

// Only asks the run to end; the switch happens in RunProgram once Run has returned. quit_ stays
// false, which tells this from a real quit.
void ThreadedControls::GoToFile(size_t index) {
  next_index_ = index;
  run_->Quit(0);
}

int ThreadedControls::RunProgram() {
  for (;;) {
    const std::vector<std::string>& args = runs_[index_];
    const int status = run_->Run(args, options_);
    std::lock_guard lock(mutex_);
    if (std::shared_ptr<Machine> ended = run_->Running()) {
      std::vector<TextLine> lines = ended->dos.TakeLines();
      std::optional<std::string> notice;
      if (!args.empty()) {
        notice = FileNotice(command_, args[0], lines, FactsOf(ended->dos), options_.any_size);
      }
      lines_.insert(lines_.end(), lines.begin(), lines.end());
      if (notice) lines_.push_back({Dos::kStderr, *notice});
    }
    // With three files, the last has index_ 2 and next_index_ 3, so the loop ends here. quit_ wins
    // over a file change already asked for.
    if (quit_ || next_index_ >= runs_.size()) return status;
    BeginFile(next_index_);
    if (on_next_file) on_next_file();
  }
}

std::vector<TextLine> ThreadedControls::TakeLines() {
  std::lock_guard lock(mutex_);
  return std::move(lines_);
}

size_t ThreadedControls::FileIndex() {
  std::lock_guard lock(mutex_);
  return index_;
}

Machine& ThreadedControls::Shown() {
  std::lock_guard lock(mutex_);
  // The last run's machine stays shown until the next file's run has one.
  if (std::shared_ptr<Machine> shown = run_->Shown()) shown_ = std::move(shown);
  // shown_ shares ownership, so this machine outlives its run when BeginFile replaces it.
  return *shown_;
}

void ThreadedControls::ProgramKey(Keystroke key) {
  // A key while paused goes on playing, so that the program sees it as it
  // always does and ends after the frame.
  Change([&](PlaybackControls& controls) {
    run_->PushKey(key);
    if (controls.Paused()) controls.Resume();
  });
}

void ThreadedControls::Quit(int status) {
  Change([&](PlaybackControls&) {
    quit_ = true;
    run_->Quit(status);
  });
}

void ThreadedControls::Control(ControlAction action) {
  Change([&](PlaybackControls& controls) {
    if (action == ControlAction::kNextFile) {
      if (index_ + 1 < runs_.size()) {
        GoToFile(index_ + 1);
      } else {
        quit_ = true;  // after the last file: the end
        run_->Quit(0);
      }
    } else if (action == ControlAction::kPreviousFile) {
      // On the first file this does nothing.
      if (index_ > 0) GoToFile(index_ - 1);
    } else {
      ApplyAction(action, controls);
    }
  });
}

void ThreadedControls::SeekInPass(uint32_t frame) {
  Change([&](PlaybackControls& controls) { controls.SeekInPass(frame); });
}

PlaybackState ThreadedControls::State() {
  std::lock_guard lock(mutex_);
  PlaybackState state = controls_->State();
  if (runs_.size() > 1) {
    // Counted from 1: index_ 0 of three files gives position 1, size 3.
    state.list_position = int(index_) + 1;
    state.list_size = int(runs_.size());
  }
  return state;
}

bool ThreadedControls::Held() {
  std::lock_guard lock(mutex_);
  // A step or seek still under way while paused does not count as held.
  return controls_->Paused() && !controls_->Busy();
}

bool ThreadedControls::Busy() {
  std::lock_guard lock(mutex_);
  return controls_->Busy();
}

void ThreadedControls::Change(const std::function<void(PlaybackControls&)>& verb) {
  std::lock_guard lock(mutex_);
  verb(*controls_);
  run_->Wake();
}

ControlHost::Nanoseconds ThreadedControls::Now() {
  return RealtimeTimer::Now();
}

// Entered and left with the lock held, but sleeps without it so that host verbs can get in. A verb
// arriving between the unlock and the sleep is not lost: its wake changes the count from
// wakeups_seen, and the sleep ends at once.
void ThreadedControls::Wait(Nanoseconds deadline, Machine& machine, uint32_t wakeups_seen) {
  mutex_.unlock();
  RealtimeTimer::SleepUntil(machine, deadline, wakeups_seen);
  mutex_.lock();
}

void ThreadedControls::Stopped(const PlaybackStop& /*stop*/, PlaybackNext next) {
  // The callback must not call methods that take the lock, as the mutex is not recursive.
  if (next == PlaybackNext::kHold && on_held) on_held();
}

}  // namespace palomire
