#pragma once

#include <string>

#include "support/temp_dir.h"

namespace palomire::testing {

// How a program run through the shell ended, and what it printed.
struct ShellCommandRun {
  int status = -1;  // the exit status; -1 when a signal ended it
  std::string out;
  std::string err;
};

// Runs `program` with `args` as shell words (quotes, $(...) and all), in the
// directory `dir`, to its end. Standard output and error are taken through
// files outside `dir`, which holds afterwards only what the program left.
ShellCommandRun RunInDir(const TempDir& dir, const std::string& program, const std::string& args);

}  // namespace palomire::testing
