#pragma once

namespace palomire {

// Thrown by the DOS "end the program" service; caught at the entry of the
// program thread, which hands the exit code to the host.
struct ProgramEnd {
  int exit_code;
};

// Thrown by a machine service when the host asks the program to stop at once
// (window closed, signal, time limit). The program's break handler catches it,
// restores what it changed and ends with `exit_code`.
struct BreakRequest {
  int exit_code;
};

}  // namespace palomire
