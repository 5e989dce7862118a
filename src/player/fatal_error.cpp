#include "player/fatal_error.h"

#include "player/program.h"
#include "timer/tick_timer.h"

namespace palomire {

void EndPlayback(Program& program, int exit_code) {
  if (program.timer.running) StopTimer(program.timer);
  program.machine.bios.SetVideoMode(Bios::kTextMode3);  // also clears the text screen
  program.machine.dos.EndProgram(exit_code);
}

void FatalError(Program& program, std::string_view message) {
  if (program.timer.running) StopTimer(program.timer);
  program.machine.bios.SetVideoMode(Bios::kTextMode3);
  program.machine.dos.WriteLine(Dos::kStderr, message);
  program.machine.dos.EndProgram(kFatalErrorExit);
}

}  // namespace palomire
