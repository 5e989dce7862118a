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

// When `word` is "--help" or "--version", prints the help text or the line
// "NAME VERSION" on stdout and returns the exit status: 0, or 1 when stdout
// could not be written. nullopt for any other word.
std::optional<int> AnswerHelpOrVersion(std::string_view word, const CommandText& command);

}  // namespace palomire
