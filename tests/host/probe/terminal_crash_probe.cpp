// Takes the terminal as the player's terminal host does, then fails the way
// its argument names, to show that a real crash or an escaping exception
// gives the terminal back too: "segv" (a write to an unmapped page),
// "abort", "throw" (from the main thread), "throw-in-thread".
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "desktop/host_signals.h"
#include "machine/machine.h"
#include "terminal/terminal_screen.h"

namespace {

// The screen's host: one machine, and controls that do nothing.
class MachineHost : public palomire::ScreenHost {
 public:
  palomire::Machine& Shown() override { return machine; }
  void ProgramKey(palomire::Keystroke key) override { machine.keyboard.Push(key); }
  void Quit(int status) override { machine.RequestBreak(status); }
  bool KeyboardControls() const override { return false; }
  void Control(palomire::ControlAction /*action*/) override {}
  void SeekInPass(uint32_t /*frame*/) override {}
  palomire::PlaybackState State() override { return {}; }
  bool Held() override { return false; }
  bool Busy() override { return false; }
  palomire::Machine machine;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace palomire;
  if (argc != 2) return 2;
  const std::string how = argv[1];
  CatchDeadlySignals();
  MachineHost host;
  std::string error;
  const auto screen = TerminalScreen::Open(host, &error);
  if (!screen) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (how == "segv") {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
  } else if (how == "abort") {
    std::abort();
  } else if (how == "throw") {
    throw std::runtime_error("thrown on the host thread");
  } else if (how == "throw-in-thread") {
    std::thread([] { throw std::runtime_error("thrown on another thread"); }).join();
  }
  return 2;
}
