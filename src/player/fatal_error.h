#pragma once

#include <string_view>

namespace palomire {

struct Program;

// The exit status after a fatal error: the run failed.
constexpr int kFatalErrorExit = 1;

// Stops the timer, returns to text mode 3 and ends the program with one line
// on the error handle.
[[noreturn]] void FatalError(Program& program, std::string_view message);
// Stops the timer if it runs, text mode 3, and ends with `exit_code`.
[[noreturn]] void EndPlayback(Program& program, int exit_code);

}  // namespace palomire
