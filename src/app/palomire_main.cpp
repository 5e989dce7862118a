// palomire: plays a FLIC animation until a key is pressed, in a window, or
// in the terminal when there is no display.
#include <string>
#include <vector>

#include "app/command_help.h"
#include "host/player_host.h"
#include "host/text_output.h"

namespace {

constexpr palomire::CommandText kCommand = {
    "palomire",
    "Usage: palomire FILE [SPEED]\n"
    "       palomire --help | --version\n"
    "\n"
    "Plays a FLIC animation (FLI or FLC, 320x200 or 320x400, 256 colours) in a loop\n"
    "until a key is pressed: in a window when there is a display, in the terminal\n"
    "otherwise.\n"
    "\n"
    "  SPEED      delay after every chunk in milliseconds, decimal or hexadecimal\n"
    "             after '$' (for FLI files in 1/70 s); the file's own speed without it\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "A file named --help or --version is played as ./--help or ./--version.\n"
    "Alt+Enter or F11 toggles full screen; any other key ends playback.\n"
    "See palomire(1).\n",
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    if (auto status = palomire::AnswerHelpOrVersion(args[0], kCommand)) return *status;
  }
  palomire::PlayerHost host;
  const int status = host.Run(args);
  if (host.played()) palomire::PrintCommandLineNotice("palomire", args);
  return status;
}
