// palomire-record: the player on virtual time, writing frames, a GIF and a trace.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_help.h"
#include "desktop/text_output.h"
#include "record/recorder.h"
#include "record/recorder_options.h"

int main(int argc, char** argv) {
  using namespace palomire;
  const std::vector<std::string> words(argv + 1, argv + argc);
  auto parsed = ParseRecorderOptions(words);
  if (auto* wrong = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "palomire-record: %s\n", wrong->c_str());
    return 2;
  }
  RecorderOptions& options = std::get<RecorderOptions>(parsed);
  if (options.help || options.version) {
    return *AnswerHelpOrVersion(options.help ? "--help" : "--version",
                                {"palomire-record", kRecorderHelp});
  }
  const std::vector<std::string> args = options.args;
  Recorder recorder(std::move(options));
  recorder.keep_events = false;  // the trace file has them
  const int status = recorder.Run();
  PrintTextLines(recorder.TextLines());
  if (recorder.played()) PrintCommandLineNotice("palomire-record", args);
  return status;
}
