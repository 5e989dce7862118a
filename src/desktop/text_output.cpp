#include "desktop/text_output.h"

#include <cstdio>

#include "player/command_line.h"

namespace palomire {

void PrintTextLines(const std::vector<TextLine>& lines) {
  for (const TextLine& line : lines) {
    std::FILE* stream = line.handle == Dos::kStderr ? stderr : stdout;
    std::fputs(line.text.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);  // lines of both handles in the order they were written
  }
}

void PrintCommandLineNotice(std::string_view command, const std::vector<std::string>& args,
                            const std::vector<std::string_view>& first_only_options) {
  if (const std::optional<std::string> notice = CommandLineNotice(args, first_only_options)) {
    std::fprintf(stderr, "%.*s: %s\n", int(command.size()), command.data(), notice->c_str());
  }
}

void PrintPictureSizeNotice(std::string_view command, const std::vector<std::string>& args,
                            std::optional<PictureSize> refused, bool any_size) {
  if (!refused || args.empty()) return;
  const std::string notice = PictureSizeNotice(args[0], *refused, any_size);
  std::fprintf(stderr, "%.*s: %s\n", int(command.size()), command.data(), notice.c_str());
}

}  // namespace palomire
