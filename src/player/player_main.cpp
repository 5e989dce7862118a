#include "player/player_main.h"

#include "display/processor_class.h"
#include "machine/program_end.h"
#include "player/chunk_dispatch.h"
#include "player/command_line.h"
#include "player/display_set_up.h"
#include "player/fatal_error.h"
#include "player/flic_file.h"
#include "player/flic_rules.h"
#include "player/play_frames.h"
#include "player/program.h"
#include "timer/tick_timer.h"

namespace palomire {

namespace {

void ShowUsage(Machine& machine) {
  machine.bios.ClearTextScreen();
  machine.dos.WriteLine(Dos::kStdout, "MCGA + Tweaked mode 320x400x256 Flic player V0.95 beta");
  machine.dos.WriteLine(Dos::kStdout,
                        "PALOMIRE plays FLI and FLC animations until a key is pressed.");
  machine.dos.WriteLine(Dos::kStdout, "");
  machine.dos.WriteLine(Dos::kStdout, "Usage: PALOMIRE <filename> [speed (0-256)]");
}

// The runtime's exit procedure: a heap overflow must not leave the fast timer running.
void StopTimerOnExit(void* data) {
  auto& timer = *static_cast<TimerState*>(data);
  if (timer.running) StopTimer(timer);
}

[[noreturn]] void Play(Program& program, const std::vector<std::string>& args) {
  Machine& machine = program.machine;
  PlayerState& player = program.player;
  OpenFlic(program, args[0]);
  player.Speed = player.FLIHead.speed();
  if (const auto speed = SpeedArgument(args)) player.Speed = ParseSpeed(*speed);
  player.Speed = SpeedMs(player.Speed, player.FLIHead.magic());
  program.display.Use32BitCopy = ProcessorClass(machine.cpu, program.display) >= 3;
  SetUpDisplay(program);

  const uint32_t first_frame = FirstFramePosition(player.FLIHead);
  machine.dos.Seek(player.file, first_frame);
  for (;;) {
    ResetTicks(program.timer);
    PlayFrames(program);
    WaitTicks(program.timer, player.Speed);
    if (machine.bios.KeyWaiting()) break;
    machine.dos.Seek(player.file, first_frame);
  }
  // The key that ended playback stays in the keyboard buffer for whatever runs next.
  EndPlayback(program, 0);
}

}  // namespace

void PlayerMain(Program& program, const std::vector<std::string>& args) {
  Machine& machine = program.machine;
  if (args.empty()) {
    ShowUsage(machine);
    machine.dos.EndProgram(0);
  }
  machine.dos.SetExitProc(FarProc{&StopTimerOnExit, &program.timer});
  StartTimer(program.timer, TimerHandlerFor(program.timer), kTickRateHz);
  try {
    Play(program, args);
  } catch (const BreakRequest& stop) {
    // The host stopped the program (window closed, signal): restore and end.
    EndPlayback(program, stop.exit_code);
  }
}

namespace {

// However the program ends, vector 08h and the timer's rate are the BIOS's
// again before its records go: an exception of any kind would otherwise
// leave the vector pointing at a TimerState that no longer exists while the
// machine's tick source, or a thread raising IRQ 0, still delivers to it.
class TimerRestore {
 public:
  explicit TimerRestore(TimerState& timer) : timer_(timer) {}
  ~TimerRestore() {
    if (timer_.running) StopTimer(timer_);
  }
  TimerRestore(const TimerRestore&) = delete;
  TimerRestore& operator=(const TimerRestore&) = delete;

 private:
  TimerState& timer_;
};

}  // namespace

int RunProgram(Machine& machine, const std::vector<std::string>& args, PlayerEvents* events,
               ProgramOptions options) {
  Program program(machine, events, options);
  const TimerRestore restore(program.timer);
  try {
    PlayerMain(program, args);
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  } catch (const BreakRequest& stop) {
    return stop.exit_code;
  }
}

}  // namespace palomire
