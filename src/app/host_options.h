#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace palomire {

// The option words of `palomire` itself, which count wherever they stand
// before "--"; every other word is the program's (FILE [SPEED]).
struct HostOptions {
  bool controls = false;  // the keyboard controls playback
  bool any_size = false;  // pictures of every size, each in a mode of its own size
  bool help = false;
  bool version = false;
  std::vector<std::string_view> given;  // the option words in the order they came
  std::vector<std::string> words;       // the words left for the program
  bool options_ended = false;           // "--" stood among the words
};

// One option word and the flag it sets.
struct HostOptionWord {
  std::string_view word;
  bool HostOptions::*flag;
};

// Every option word of the command: a new option is one more row.
inline constexpr HostOptionWord kHostOptionWords[] = {
    {"--controls", &HostOptions::controls},
    {"--any-size", &HostOptions::any_size},
    {"--help", &HostOptions::help},
    {"--version", &HostOptions::version},
};

// Takes the option words out of `args` up to the first "--" (which goes
// too); a file of such a name is given as ./--controls or after "--".
HostOptions ParseHostOptions(const std::vector<std::string>& args);

// The program's arguments for each run: with the keyboard controls, every
// word is a file of a list, played one after another, except FILE SPEED
// (exactly two words, the second a number), one file at that speed; without
// them, one run of all the words, as the program takes them.
std::vector<std::vector<std::string>> ProgramRuns(const HostOptions& options);

}  // namespace palomire
