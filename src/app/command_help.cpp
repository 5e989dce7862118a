#include "app/command_help.h"

#include <cstdio>

#include "app/version.h"

namespace palomire {

std::optional<int> AnswerHelpOrVersion(std::string_view word, const CommandText& command) {
  if (word == "--help") {
    std::fwrite(command.help.data(), 1, command.help.size(), stdout);
  } else if (word == "--version") {
    std::printf("%.*s %s\n", int(command.name.size()), command.name.data(), kVersion);
  } else {
    return std::nullopt;
  }
  // A full disk or a closed pipe must not pass for success.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace palomire
