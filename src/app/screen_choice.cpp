#include "app/screen_choice.h"

#include <cstdlib>

#include "terminal/terminal_screen.h"
#include "window/sdl_window.h"

namespace palomire {

namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<Screen> OpenScreen(ScreenHost& host, const std::string& title, std::string* error) {
  std::string no_window = "no display";
  // Only the display that is named: SDL would otherwise go on to drivers of
  // its own (the console's, say) when that one cannot be opened. Its own
  // variable SDL_VIDEODRIVER chooses for itself.
  std::string drivers;
  if (!Named("SDL_VIDEODRIVER")) {
    if (Named("DISPLAY")) drivers = "x11";
    if (Named("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  }
  if (Named("SDL_VIDEODRIVER") || !drivers.empty()) {
    std::string reason;
    if (auto window = WindowScreen::Open(host, title, drivers, &reason)) return window;
    no_window = "the display cannot be opened (" + reason + ")";
  }
  std::string no_terminal;
  if (auto terminal = TerminalScreen::Open(host, &no_terminal)) return terminal;
  *error = "palomire: nowhere to show the picture: " + no_window + ", and " + no_terminal;
  return nullptr;
}

}  // namespace palomire
