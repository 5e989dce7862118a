#include "support/shell_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace palomire::testing {

ShellRun RunShell(const std::string& command) {
  const TempDir dir;
  const std::string out = dir.File("stdout"), err = dir.File("stderr");
  // In a subshell of its own, so that the command's own redirections
  // (2>&1, > file) act inside the collected output.
  const int raw =
      std::system(("(\n" + command + "\n) >" + Quoted(out) + " 2>" + Quoted(err)).c_str());
  ShellRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

ShellRun RunInDir(const TempDir& dir, const std::string& program, const std::string& args) {
  return RunShell("cd " + Quoted(dir.path()) + " && " + Quoted(program) + " " + args);
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace palomire::testing
