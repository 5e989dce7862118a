#pragma once

#include <optional>
#include <string_view>

namespace palomire {

// What a command prints for --help and --version: its name ("palomire-make")
// and its help text, usage line first, ending in a newline.
struct CommandText {
  std::string_view name;
  std::string_view help;
};

// The help text's first line, the usage line, as a bad command line prints it.
constexpr std::string_view UsageLine(const CommandText& command) {
  return command.help.substr(0, command.help.find('\n'));
}

// When `word` is "--help" or "--version", prints the help text or the line
// "NAME VERSION" on stdout and returns the exit status: 0, or 1 when stdout
// could not be written. nullopt for any other word.
std::optional<int> AnswerHelpOrVersion(std::string_view word, const CommandText& command);

}  // namespace palomire
