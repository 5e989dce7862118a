#include "app/host_options.h"

#include "player/command_line.h"

namespace palomire {

HostOptions ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  for (const std::string& word : args) {
    if (options.options_ended) {
      options.words.push_back(word);
      continue;
    }
    if (word == "--") {
      options.options_ended = true;
      continue;
    }
    bool taken = false;
    for (const HostOptionWord& option : kHostOptionWords) {
      if (word != option.word) continue;
      options.*option.flag = true;
      options.given.push_back(option.word);
      taken = true;
    }
    if (!taken) options.words.push_back(word);
  }
  return options;
}

std::vector<std::vector<std::string>> ProgramRuns(const HostOptions& options) {
  const std::vector<std::string>& words = options.words;
  const bool file_and_speed =
      words.size() == 2 && ReadSpeed(words[1]).problem == SpeedProblem::kNone;
  if (!options.controls || words.size() < 2 || file_and_speed) return {words};
  std::vector<std::vector<std::string>> runs;
  for (const std::string& file : words) runs.push_back({file});
  return runs;
}

}  // namespace palomire
