#pragma once

#include <string>

#include "support/temp_dir.h"

namespace palomire::testing {

struct ShellRun {
  int status = -1;  // the exit status, -1 when a signal ended it
  std::string out;  // standard output (and standard error where the command sends it there)
  std::string err;  // standard error
};

// Runs `command` with /bin/sh to its end, as a user would type it; its
// output is collected apart from the test's own.
ShellRun RunShell(const std::string& command);

// Runs `program` with `args` as shell words (quotes, $(...) and all) in the
// directory `dir`, which holds afterwards only what the program left.
ShellRun RunInDir(const TempDir& dir, const std::string& program, const std::string& args);

// `text` in single quotes for the shell.
std::string Quoted(const std::string& text);

}  // namespace palomire::testing
