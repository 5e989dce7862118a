// palomire: plays a FLIC animation until a key is pressed, in a window, or
// in the terminal when there is no display.
#include <string>
#include <vector>

#include "app/command_help.h"
#include "app/screen_choice.h"
#include "desktop/player_host.h"
#include "desktop/text_output.h"

namespace {

constexpr palomire::CommandText kCommand = {
    "palomire",
    "Usage: palomire FILE [SPEED]\n"
    "       palomire [--controls] [--any-size] FILE [SPEED]\n"
    "       palomire --help | --version\n"
    "\n"
    "Plays a FLIC animation (FLI or FLC, 320x200 or 320x400, 256 colours) in a loop\n"
    "until a key is pressed: in a window when there is a display, in the terminal\n"
    "otherwise.\n"
    "\n"
    "  SPEED       delay after every chunk in milliseconds, decimal or\n"
    "              hexadecimal after '$' (for FLI files in 1/70 s); the file's\n"
    "              own speed without it\n"
    "  --controls  the keyboard controls playback instead of ending it\n"
    "  --any-size  play pictures of every size, each in a video mode of its own\n"
    "              size (square pixels); 320x200 and 320x400 play as without it\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "A file named --help, --version, --controls or --any-size is played as\n"
    "./--help and so on.\n"
    "Alt+Enter or F11 toggles full screen; any other key ends playback. In the\n"
    "window a click pauses and resumes, and moving the mouse shows a control bar.\n"
    "With --controls: Space or p pause, . and , a frame on and back, > and <\n"
    "(Shift) a chunk, Left and Right 5 s, Home restart, [ and ] half and double\n"
    "speed, Backspace normal speed, i the info line, q or Esc quit.\n"
    "See palomire(1).\n",
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty()) {
    if (auto status = palomire::AnswerHelpOrVersion(args[0], kCommand)) return *status;
  }
  // Only before FILE, as --help is only first: the program's own arguments follow.
  bool controls = false;
  palomire::ProgramOptions options;
  while (!args.empty() && (args[0] == "--controls" || args[0] == "--any-size")) {
    (args[0] == "--controls" ? controls : options.any_size) = true;
    args.erase(args.begin());
  }
  palomire::PlayerHost host(palomire::OpenScreen, controls, options);
  const int status = host.Run(args);
  if (host.played()) {
    palomire::PrintCommandLineNotice("palomire", args,
                                     {"--help", "--version", "--controls", "--any-size"});
  }
  palomire::PrintPictureSizeNotice("palomire", args, host.refused(), options.any_size);
  return status;
}
