#include "host/text_output.h"

#include <cstdio>

namespace palomire {

void PrintTextLines(const std::vector<TextLine>& lines) {
  for (const TextLine& line : lines) {
    std::FILE* stream = line.handle == Dos::kStderr ? stderr : stdout;
    std::fputs(line.text.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);  // lines of both handles in the order they were written
  }
}

}  // namespace palomire
