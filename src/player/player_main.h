#pragma once

#include <string>
#include <vector>

#include "player/program_options.h"

namespace palomire {

class Machine;
class PlayerEvents;
struct Program;

// The whole run, from the command line's arguments to the end of the program.
// Ends through the DOS end-of-program service; never returns.
[[noreturn]] void PlayerMain(Program& program, const std::vector<std::string>& args);

// Runs the program on `machine` and returns its exit status: the entry of the
// program thread.
int RunProgram(Machine& machine, const std::vector<std::string>& args,
               PlayerEvents* events = nullptr, ProgramOptions options = {});

}  // namespace palomire
