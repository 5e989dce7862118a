#include "host/player_host.h"

#include <SDL.h>
#include <poll.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "host/host_signals.h"
#include "host/screen_choice.h"
#include "host/text_output.h"
#include "machine/bios.h"
#include "machine/machine.h"
#include "machine/realtime_timer.h"
#include "player/player_main.h"

namespace palomire {

void PlayerHost::VideoModeSet(uint8_t mode) {
  graphics_wanted_.store(mode != Bios::kTextMode3, std::memory_order_release);
  if (mode != Bios::kTextMode3) played_.store(true, std::memory_order_release);
}

int PlayerHost::Run(const std::vector<std::string>& args) {
  // Ctrl+C is ours, not an SDL quit event (unless the user's environment says otherwise).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  CatchDeadlySignals();  // first: once the host signals are caught, so are these
  CatchHostSignals();
  Machine machine(TimeMode::kReal);
  machine.SetObserver(this);
  std::atomic<bool> done{false};
  int status = 0;
  std::optional<RealtimeTimer> timer;
  std::thread program;
  {
    HostSignalBlock block;  // the timer and program threads leave the signals to this one
    timer.emplace(machine);
    program = std::thread([&] {
      status = RunProgram(machine, args);
      done.store(true, std::memory_order_release);
    });
  }

  const std::string title =
      args.empty() ? "PALOMIRE" : std::filesystem::path(args[0]).filename().string();
  std::unique_ptr<Screen> screen;
  bool nowhere = false;
  std::string error;
  while (!done.load(std::memory_order_acquire)) {
    if (const int signal = TakeQuitSignal()) machine.RequestBreak(128 + signal);
    if (TakeSignal(SIGTSTP)) {
      if (screen) screen->Leave();
      StopProcess();
      TakeSignal(SIGCONT);
      if (screen) screen->Enter();
    } else if (TakeSignal(SIGCONT) && screen) {
      screen->Enter();  // continued without our own stop: the terminal may have been changed
    }
    const bool wanted = graphics_wanted_.load(std::memory_order_acquire);
    if (wanted && !screen && !nowhere) {
      screen = OpenScreen(machine, title, &error);
      if (!screen) {
        nowhere = true;
        played_.store(false, std::memory_order_release);  // nothing was shown
        machine.RequestBreak(1);
      }
    } else if (!wanted && screen) {
      screen.reset();  // text mode again: the window closes, the terminal is given back
    }
    if (screen) {
      screen->Step();
    } else {
      poll(nullptr, 0, 5);  // a signal cuts it short
    }
  }
  program.join();
  timer->Stop();
  screen.reset();
  std::vector<TextLine> lines = machine.dos.TakeLines();
  if (nowhere) lines.push_back({Dos::kStderr, error});
  PrintTextLines(lines);
  return status;
}

}  // namespace palomire
