#pragma once

#include <string>

namespace palomire::testing {

struct ShellRun {
  int status = -1;  // the exit status, -1 when a signal ended it
  std::string out;  // standard output (and standard error where the command sends it there)
};

// Runs `command` with /bin/sh and collects its standard output.
ShellRun RunShell(const std::string& command);

// `text` in single quotes for the shell.
std::string Quoted(const std::string& text);

}  // namespace palomire::testing
