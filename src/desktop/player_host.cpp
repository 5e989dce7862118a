#include "desktop/player_host.h"

#include <poll.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "desktop/host_signals.h"
#include "desktop/screen.h"
#include "desktop/text_output.h"
#include "desktop/threaded_controls.h"
#include "machine/bios.h"
#include "machine/machine.h"

namespace palomire {

void PlayerHost::VideoModeSet(uint16_t mode) {
  graphics_wanted_.store(mode != Bios::kTextMode3, std::memory_order_release);
  if (mode != Bios::kTextMode3) played_.store(true, std::memory_order_release);
}

void PlayerHost::WakeScreen() {
  std::lock_guard lock(screen_mutex_);
  if (awake_ != nullptr) awake_->Wake();
}

namespace {

// The window's title for a run: its file's name without the folder.
std::string TitleOf(const std::vector<std::string>& args) {
  return args.empty() ? "PALOMIRE" : std::filesystem::path(args[0]).filename().string();
}

}  // namespace

int PlayerHost::Run(const std::vector<std::vector<std::string>>& runs) {
  CatchDeadlySignals();  // first: once the host signals are caught, so are these
  CatchHostSignals();
  ThreadedControls controls(runs, keyboard_controls_, this, "palomire", options_);
  controls.on_held = [this] { WakeScreen(); };
  controls.on_next_file = [this] { WakeScreen(); };
  // With a list the screen stays from one file to the next: the text mode
  // between them is no reason to close the window.
  const bool keep_screen = controls.Runs().size() > 1;
  size_t shown_file = 0;
  std::atomic<bool> done{false};
  int status = 0;
  std::thread program;
  {
    HostSignalBlock block;  // the program's thread leaves the signals to this one
    program = std::thread([&] {
      status = controls.RunProgram();
      done.store(true, std::memory_order_release);
      WakeScreen();
    });
  }

  std::unique_ptr<Screen> screen;
  bool nowhere = false;
  std::string error;
  auto close_screen = [&] {
    {
      std::lock_guard lock(screen_mutex_);
      awake_ = nullptr;
    }
    screen.reset();
  };
  while (!done.load(std::memory_order_acquire)) {
    if (const int signal = TakeQuitSignal()) controls.Quit(128 + signal);
    if (TakeSignal(SIGTSTP)) {
      if (screen) screen->Leave();
      StopProcess();
      TakeSignal(SIGCONT);
      // `kill %1` continues the stopped job to take its signal: it ends
      // playback without the terminal being taken again.
      if (const int signal = TakeQuitSignal()) {
        controls.Quit(128 + signal);
      } else if (screen) {
        screen->Enter();
      }
    } else if (TakeSignal(SIGCONT) && screen) {
      screen->Enter();  // continued without our own stop: the terminal may have been changed
    }
    const bool wanted = graphics_wanted_.load(std::memory_order_acquire);
    if (wanted && !screen && !nowhere) {
      shown_file = controls.FileIndex();
      screen = open_screen_(controls, TitleOf(controls.Runs()[shown_file]), &error);
      if (!screen) {
        nowhere = true;
        played_.store(false, std::memory_order_release);  // nothing was shown
        controls.Quit(1);
      } else {
        std::lock_guard lock(screen_mutex_);
        awake_ = screen.get();
      }
    } else if (!wanted && screen && !keep_screen) {
      close_screen();  // text mode again: the window closes, the terminal is given back
    }
    if (const size_t file = controls.FileIndex(); screen && file != shown_file) {
      shown_file = file;
      screen->Retitle(TitleOf(controls.Runs()[file]));
    }
    if (screen) {
      screen->Step();
    } else {
      poll(nullptr, 0, 5);  // a signal cuts it short
    }
  }
  program.join();
  close_screen();
  std::vector<TextLine> lines = controls.TakeLines();
  if (nowhere) lines.push_back({Dos::kStderr, error});
  PrintTextLines(lines);
  return status;
}

}  // namespace palomire
