// palomire-record: the player on virtual time, writing frames and a trace.
#include <cstdio>
#include <string>
#include <vector>

#include "host/recorder.h"
#include "host/recorder_options.h"
#include "host/text_output.h"

int main(int argc, char** argv) {
  using namespace palomire;
  const std::vector<std::string> words(argv + 1, argv + argc);
  auto parsed = ParseRecorderOptions(words);
  if (auto* usage = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "%s\n", usage->c_str());
    return 2;
  }
  Recorder recorder(std::get<RecorderOptions>(std::move(parsed)));
  recorder.keep_events = false;  // the trace file has them
  const int status = recorder.Run();
  PrintTextLines(recorder.TextLines());
  return status;
}
