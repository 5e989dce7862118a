#include "support/shell_command.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/file_text.h"

namespace palomire::testing {

ShellCommandRun RunInDir(const TempDir& dir, const std::string& program, const std::string& args) {
  const TempDir output;
  const std::string out = output.File("stdout.txt");
  const std::string err = output.File("stderr.txt");
  const std::string command =
      "cd '" + dir.path() + "' && '" + program + "' " + args + " > '" + out + "' 2> '" + err + "'";
  const int raw = std::system(command.c_str());
  ShellCommandRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

}  // namespace palomire::testing
