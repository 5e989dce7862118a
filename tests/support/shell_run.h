#pragma once

#include <string>

namespace palomire::testing {

struct ShellRun {
  int status = -1;  // the exit status, -1 when a signal ended it
  std::string out;  // standard output (and standard error where the command sends it there)
  std::string err;  // standard error
};

// Runs `command` with /bin/sh to its end, as a user would type it; its
// output is collected apart from the test's own.
ShellRun RunShell(const std::string& command);

// `text` in single quotes for the shell.
std::string Quoted(const std::string& text);

}  // namespace palomire::testing
