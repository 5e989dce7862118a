/*
 * Sends collected lines to the stream their handle names, and the argument notice to stderr.
 */
#include "desktop/text_output.h"

#include <cstdio>

#include "player/command_line.h"

namespace palomire {

void PrintTextLines(const std::vector<TextLine>& lines) {
  for (const TextLine& line : lines) {
    // Every handle other than kStderr goes to stdout.
    std::FILE* stream = line.handle == Dos::kStderr ? stderr : stdout;
    std::fputs(line.text.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);  // lines of both handles in the order they were written
  }
}

void PrintCommandLineNotice(std::string_view command, const std::vector<std::string>& args) {
  if (const std::optional<std::string> notice = CommandLineNotice(args)) {
    // A string_view need not end in a null, so the precision limits what is read.
    std::fprintf(stderr, "%.*s: %s\n", int(command.size()), command.data(), notice->c_str());
  }
}

}  // namespace palomire
