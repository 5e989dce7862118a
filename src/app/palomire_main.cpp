// palomire: plays a FLIC animation until a key is pressed, in a window, or
// in the terminal when there is no display.
#include <string>
#include <vector>

#include "app/command_help.h"
#include "app/host_options.h"
#include "app/screen_choice.h"
#include "desktop/player_host.h"
#include "desktop/text_output.h"

namespace {

constexpr palomire::CommandText kCommand = {
    "palomire",
    "Usage: palomire [--controls] [--any-size] FILE [SPEED]\n"
    "       palomire --controls [--any-size] FILE...\n"
    "       palomire --help | --version\n"
    "\n"
    "Plays a FLIC animation (FLI or FLC, 320x200 or 320x400, 256 colours) in a loop\n"
    "until a key is pressed: in a window when there is a display, in the terminal\n"
    "otherwise.\n"
    "\n"
    "  SPEED       delay after every chunk in milliseconds, decimal or\n"
    "              hexadecimal after '$' (for FLI files in 1/70 s); the file's\n"
    "              own speed without it\n"
    "  --controls  the keyboard controls playback instead of ending it; several\n"
    "              files play as a list\n"
    "  --any-size  pictures of every size play, each in a video mode of its own\n"
    "              size (square pixels); 320x200 and 320x400 play as without it\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "The options count anywhere before \"--\"; a file named --controls is played\n"
    "as ./--controls or after \"--\".\n"
    "Alt+Enter or F11 toggles full screen; any other key ends playback. In the\n"
    "window a click pauses and resumes, and moving the mouse shows a control bar.\n"
    "With --controls: Space or p pause, . and , a frame on and back, > and <\n"
    "(Shift) a chunk, Left and Right 5 s, Home restart, [ and ] half and double\n"
    "speed, Backspace normal speed, Enter or Page Down the next file, Page Up the\n"
    "one before, i the info line, q or Esc quit; each key's answer shows for a\n"
    "second over the picture.\n"
    "See palomire(1).\n",
};

}  // namespace

int main(int argc, char** argv) {
  const palomire::HostOptions options =
      palomire::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  for (const std::string_view word : options.given) {
    if (auto status = palomire::AnswerHelpOrVersion(word, kCommand)) return *status;
  }
  const std::vector<std::vector<std::string>> runs = palomire::ProgramRuns(options);
  palomire::PlayerHost host(palomire::OpenScreen, options.controls,
                            palomire::ProgramOptions{options.any_size});
  const int status = host.Run(runs);
  if (host.played() && runs.size() == 1) palomire::PrintCommandLineNotice("palomire", runs[0]);
  return status;
}
