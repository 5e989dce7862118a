#include "host/text_output.h"

#include <unistd.h>

#include <cstdio>

namespace palomire {

void PrintTextLines(const std::vector<TextLine>& lines, bool clear_terminal) {
  if (clear_terminal && isatty(STDOUT_FILENO)) {
    std::fputs("\x1b[H\x1b[2J", stdout);
    std::fflush(stdout);  // before any line on unbuffered stderr, which would be cleared away
  }
  for (const TextLine& line : lines) {
    std::FILE* stream = line.handle == Dos::kStderr ? stderr : stdout;
    std::fputs(line.text.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);  // lines of both handles in the order they were written
  }
}

}  // namespace palomire
