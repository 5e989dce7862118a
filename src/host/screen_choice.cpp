#include "host/screen_choice.h"

#include <cstdlib>

#include "host/sdl_window.h"
#include "host/terminal_screen.h"

namespace palomire {

namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Screen> OpenScreen(Machine& machine, const std::string& title, std::string* error) {
  std::string no_window = "no display";
  if (Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("SDL_VIDEODRIVER")) {
    std::string reason;
    if (auto window = WindowScreen::Open(machine, title, &reason)) return window;
    no_window = "the display cannot be opened (" + reason + ")";
  }
  std::string no_terminal;
  if (auto terminal = TerminalScreen::Open(machine, &no_terminal)) return terminal;
  *error = "palomire: nowhere to show the picture: " + no_window + ", and " + no_terminal;
  return nullptr;
}

}  // namespace palomire
